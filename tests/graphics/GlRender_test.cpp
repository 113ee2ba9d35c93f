#include "GlTestSupport.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The device layer, the render state and a surface on a hidden 64 x 48 OpenGL window, drawing a
// 128 x 96 design picture the way the renderer does: design units through the render state, then
// shader, blend, texture and vertices to the device layer.
class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string error = m_Window.Open(kWidth, kHeight, L"render");
        ASSERT_TRUE(error.empty()) << error;
        m_Render = std::make_unique<CRenderDevice>();
        ASSERT_TRUE(m_Render->SetupDevice());
        m_State = std::make_unique<CRenderState>();
        m_State->SetAspect({0.5f, 0.5f}, {0, 0});
    }

    void TearDown() override
    {
        m_Render.reset();
        m_Window.Close();
    }

    void Rect(float x, float y, float w, float h, uint32_t color, CSurface* surface = nullptr)
    {
        zqtest::DrawStateRect(*m_State, *m_Render, x, y, w, h, color, surface);
    }

    std::vector<uint32_t> BackBuffer()
    {
        std::vector<uint32_t> px;
        EXPECT_TRUE(m_Window.ReadBackBuffer(px));
        return px;
    }

    zqtest::GlWindow m_Window;
    std::unique_ptr<CRenderDevice> m_Render;
    std::unique_ptr<CRenderState> m_State;
};

} // namespace

TEST_F(GlRenderTest, QuadsLandOnTheirPixels)
{
    CSurface* picture = CTextureManager::Instance().CreateSurface(2, 2);
    ASSERT_NE(picture, nullptr);
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    ASSERT_TRUE(picture->Upload(texels));
    m_Render->SetStageState(0, CRenderDevice::SlotMagFilter, D3DTEXF_POINT);
    m_Render->SetStageState(0, CRenderDevice::SlotMinFilter, D3DTEXF_POINT);

    ASSERT_TRUE(m_Render->BeginScene());
    m_State->Reset();
    // Red, with its top-left quarter lit green on top of it.
    Rect(0, 0, 40, 40, 0xFFFF0000);
    m_State->SetBlendMode(BlendAdditive);
    Rect(0, 0, 20, 20, 0xFF00FF00);
    m_State->SetBlendMode(BlendNormal);
    // The 2 x 2 picture, each texel over 10 x 10 pixels.
    Rect(80, 0, 40, 40, 0xFFFFFFFF, picture);
    // Blue over a wide band, clipped to a 10 x 10 pixel square.
    m_State->PushState();
    m_State->SetClipPoly(zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 60, 20, 20)));
    Rect(0, 50, 60, 40, 0xFF0000FF);
    m_State->PopState();
    // Half-transparent white over black.
    Rect(80, 60, 20, 20, 0x80FFFFFF);
    m_Render->Flush();
    const std::vector<uint32_t> px = BackBuffer();
    m_Render->EndScene();

    struct Probe {
        int x, y;
        uint32_t color;
    };
    const Probe probes[] = {
        {0, 0, 0xFFFFFF00},   {9, 9, 0xFFFFFF00},   {10, 10, 0xFFFF0000}, {19, 19, 0xFFFF0000},
        {20, 5, 0xFF000000},  {5, 20, 0xFF000000},  {40, 0, 0xFFFF0000},  {49, 9, 0xFFFF0000},
        {50, 0, 0xFF00FF00},  {59, 9, 0xFF00FF00},  {40, 10, 0xFF0000FF}, {59, 19, 0xFFFFFF00},
        {60, 5, 0xFF000000},  {0, 30, 0xFF0000FF},  {9, 39, 0xFF0000FF},  {10, 35, 0xFF000000},
        {5, 29, 0xFF000000},  {5, 40, 0xFF000000},  {25, 35, 0xFF000000}, {63, 47, 0xFF000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(px[p.y * kWidth + p.x], p.color) << p.x << "," << p.y;
    // Normal blending: half of white over black, rounded either way.
    const uint32_t grey = px[35 * kWidth + 45] & 0xFF;
    EXPECT_GE(grey, 0x7Fu);
    EXPECT_LE(grey, 0x81u);
}
