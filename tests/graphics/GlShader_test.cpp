#include "GlTestSupport.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/PixelShader.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureManager.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;

namespace {

constexpr int kShaderWidth = 64;
constexpr int kShaderHeight = 48;

// Red and blue change places, in what the texture and the diffuse colour give together.
const char* const kSwap = "uniform sampler2D picture;\n"
                          "void Swap()\n"
                          "{\n"
                          "    gl_FragColor = (texture2D(picture, gl_TexCoord[0].xy) * gl_Color).bgra;\n"
                          "}\n";
// One colour from a constant with a default; the text names its own version.
const char* const kTint = "#version 120\n"
                          "uniform vec4 tint = vec4(0.0, 0.0, 1.0, 1.0);\n"
                          "void main() { gl_FragColor = tint; }\n";
// An error on the third line.
const char* const kBroken = "void main()\n"
                            "{\n"
                            "    gl_FragColor = undeclared;\n"
                            "}\n";

// Shaders on a hidden 64 x 48 OpenGL window, drawn as the renderer draws: a 128 x 96 design picture
// through the render state, the top shader's device object to the device layer.
class GlShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string error = m_Window.Open(kShaderWidth, kShaderHeight, L"shaders");
        ASSERT_TRUE(error.empty()) << error;
        m_Pack = std::make_unique<zqtest::ScopedPack>(
            zqtest::ScopedPack::Files{{"swap.psh", kSwap}, {"tint.psh", kTint}, {"broken.psh", kBroken}});
        m_Render = std::make_unique<CRenderDevice>();
        ASSERT_TRUE(m_Render->SetupDevice());
        m_State = std::make_unique<CRenderState>();
        m_State->SetAspect({0.5f, 0.5f}, {0, 0});
        m_State->Reset();
    }

    void TearDown() override
    {
        m_Render.reset();
        m_Swap.Release();
        m_Tint.Release();
        m_Pack.reset();
        m_Window.Close();
    }

    void Rect(float x, float y, float w, float h, uint32_t color, CSurface* surface = nullptr)
    {
        zqtest::DrawStateRect(*m_State, *m_Render, x, y, w, h, color, surface);
    }

    // One frame of the scene; the back buffer as it was before presenting.
    std::vector<uint32_t> Frame(CSurface* picture)
    {
        std::vector<uint32_t> px;
        EXPECT_TRUE(m_Render->BeginScene());
        m_State->Reset();
        // Left: the 2 x 2 picture over 40 x 40 design units; right: red, then the tint over it.
        m_State->PushState();
        m_State->SetPixelShader(&m_Swap);
        Rect(0, 0, 40, 40, 0xFFFFFFFF, picture);
        // Untextured: stage 0 samples white, so the diffuse colour alone is swapped.
        Rect(0, 60, 20, 20, 0xFFFF0000);
        m_State->PopState();
        Rect(80, 0, 40, 40, 0xFFFF0000);
        m_State->PushState();
        m_State->SetPixelShader(&m_Tint);
        Rect(80, 0, 20, 20, 0xFFFFFFFF);
        m_State->PopState();
        // With the shaders popped, the fixed-function stages again.
        Rect(80, 60, 20, 20, 0xFFFF0000);
        Rect(40, 60, 20, 20, 0xFFFFFFFF, picture);
        m_Render->Flush();
        EXPECT_TRUE(m_Window.ReadBackBuffer(px));
        m_Render->EndScene();
        return px;
    }

    struct Probe
    {
        int x, y;
        uint32_t color;
    };
    static void Expect(const std::vector<uint32_t>& px, const std::vector<Probe>& probes, const char* what)
    {
        ASSERT_EQ(px.size(), static_cast<size_t>(kShaderWidth * kShaderHeight)) << what;
        for (const Probe& p : probes)
            EXPECT_EQ(px[p.y * kShaderWidth + p.x], p.color) << what << " at " << p.x << "," << p.y;
    }

    zqtest::GlWindow m_Window;
    std::unique_ptr<zqtest::ScopedPack> m_Pack;
    std::unique_ptr<CRenderDevice> m_Render;
    std::unique_ptr<CRenderState> m_State;
    CPixelShader m_Swap;
    CPixelShader m_Tint;
};

} // namespace

TEST_F(GlShaderTest, ShadersColourTheirDrawsAndPoppedOnesLeaveTheFixedStages)
{
    CSurface* picture = CTextureManager::Instance().CreateSurface(2, 2);
    ASSERT_NE(picture, nullptr);
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    ASSERT_TRUE(picture->Upload(texels));
    m_Render->SetStageState(0, CRenderDevice::SlotMagFilter, D3DTEXF_POINT);
    m_Render->SetStageState(0, CRenderDevice::SlotMinFilter, D3DTEXF_POINT);

    zqtest::LogCapture log;
    ASSERT_TRUE(m_Swap.LoadShader("swap.psh", "Swap", "ps_2_0")) << log.Text();
    ASSERT_TRUE(m_Tint.LoadShader("tint.psh", "main", "ps_3_0")) << log.Text();

    const std::vector<Probe> swapped = {
        // The picture's texels with red and blue swapped, each over 10 x 10 pixels.
        {0, 0, 0xFF0000FF},
        {19, 0, 0xFF00FF00},
        {0, 19, 0xFFFF0000},
        {19, 19, 0xFF00FFFF},
        {5, 35, 0xFF0000FF},
        // Fixed function: the red square and the unswapped picture.
        {45, 35, 0xFFFF0000},
        {20, 30, 0xFFFF0000},
        {29, 39, 0xFFFFFF00},
        {50, 0, 0xFFFF0000},
        {25, 45, 0xFF000000},
    };
    // The tint's register holds 0 until its defaults are set: transparent, the red stays.
    std::vector<Probe> probes = swapped;
    probes.push_back({45, 5, 0xFFFF0000});
    Expect(Frame(picture), probes, "before SetDefaults");

    m_Tint.SetDefaults();
    probes = swapped;
    probes.push_back({45, 5, 0xFF0000FF});
    probes.push_back({55, 15, 0xFFFF0000});
    Expect(Frame(picture), probes, "after SetDefaults");

    // A lost context takes the programs along; the reset builds them again from their code.
    CDirect3D::Instance().GetDevice()->SimulateDeviceLoss(0, true);
    EXPECT_EQ(CDirect3D::Instance().GetDevice()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    m_Render->BeforeReset();
    ASSERT_TRUE(CDirect3D::Instance().CreateDevice(0, 0, 0, false));
    ASSERT_TRUE(m_Render->SetupDevice());
    m_Render->SetStageState(0, CRenderDevice::SlotMagFilter, D3DTEXF_POINT);
    m_Render->SetStageState(0, CRenderDevice::SlotMinFilter, D3DTEXF_POINT);
    m_Tint.SetDefaults();
    Expect(Frame(picture), probes, "after a lost context");
    EXPECT_FALSE(log.Contains("failed")) << log.Text();
}

TEST_F(GlShaderTest, TheDriversCompilerMessagesReachTheLogWithTheFilesLineNumbers)
{
    zqtest::LogCapture log;
    CPixelShader broken;
    EXPECT_FALSE(broken.LoadShader("broken.psh", "main", "ps_2_0"));
    EXPECT_EQ(broken.GetDeviceShader(), nullptr);
    EXPECT_TRUE(log.Contains("[graphics][3]: LoadShader failed: 0:3(")) << log.Text();
    EXPECT_TRUE(log.Contains("undeclared")) << log.Text();
    EXPECT_EQ(GetRegisteredShaderCount(), 0u);
}
