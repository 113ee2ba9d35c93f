#include "GraphicsTestSupport.h"

#include "engine/graphics/CheckResult.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

#include <memory>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;

namespace {

// The frame start the renderer performs: the cooperative-level test, and when the device can be
// reset, the release of what a reset must not find held, the reset and the default states.
class DeviceLossTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        m_Render = std::make_unique<CRenderDevice>();
        ASSERT_TRUE(m_Render->SetupDevice());
    }
    void TearDown() override
    {
        m_Render.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    bool BeginFrame()
    {
        CGfxDevice* device = CDirect3D::Instance().GetDevice();
        if (device) {
            const Result r = device->TestCooperativeLevel();
            if (CheckResult(r, "Test cooperative level", zq::diag::LogTrace)) {
                m_NeedsReinit = true;
                if (r != D3DERR_DEVICENOTRESET)
                    return false;
            }
        }
        if (m_NeedsReinit || !device) {
            CTextureManager::Instance().ReleaseDeviceResources(true);
            CDirect3D::Instance().Release(true);
            m_Render->BeforeReset();
            CDirect3D::Instance().CreateDevice(0, 0, 0, false);
            if (CDirect3D::Instance().GetDevice())
                m_Render->SetupDevice();
            m_NeedsReinit = false;
        }
        if (!CDirect3D::Instance().GetDevice())
            return false;
        return m_Render->BeginScene();
    }

    void DrawWith(CSurface* surface)
    {
        std::vector<Vertex> v(3);
        m_Render->SetTexture(0, surface ? surface->GetDeviceTexture() : nullptr);
        m_Render->DrawVertices(D3DPT_TRIANGLELIST, v.data(), 3);
    }

    std::unique_ptr<CRenderDevice> m_Render;
    bool m_NeedsReinit = false;
};

} // namespace

TEST_F(DeviceLossTest, SurvivedWithTexturesRebuilt)
{
    CTextureManager& manager = CTextureManager::Instance();
    CSurface* picture = manager.CreateSurface(2, 2);
    ASSERT_NE(picture, nullptr);
    const uint32_t pixels[4] = {0xFF112233, 0x80445566, 0x00778899, 0xFFFFFFFF};
    ASSERT_TRUE(picture->Upload(pixels));
    CSurface* target = manager.CreateSurface(8, 8);
    target->SetFlags(CSurface::FlagRenderTarget);
    ASSERT_TRUE(target->CreateTexture());
    const CTexture handle(picture);

    // A frame that draws into the target, then with both as textures.
    ASSERT_TRUE(BeginFrame());
    m_Render->SetRenderTarget(target->GetDeviceTexture());
    DrawWith(picture);
    m_Render->SetRenderTarget(nullptr);
    DrawWith(target);
    m_Render->EndScene();

    // Lost for one test, and the context with it.
    Device().SimulateDeviceLoss(1, true);
    EXPECT_FALSE(BeginFrame());
    ASSERT_TRUE(BeginFrame());
    EXPECT_EQ(Recording().GetContextCount(), 2u);

    // Managed textures came back with their pixels; the render target was given up.
    EXPECT_TRUE(picture->IsValid());
    EXPECT_FALSE(target->IsValid());
    EXPECT_EQ(manager.GetUsedBytes(), picture->GetByteSize());
    handle.CreateBuffer();
    ASSERT_TRUE(handle.LoadBuffer());
    EXPECT_EQ(std::vector<uint32_t>(picture->GetBuffer(), picture->GetBuffer() + 4),
              std::vector<uint32_t>(pixels, pixels + 4));

    // Drawing goes on, and a render target can be made again.
    Calls().Clear();
    DrawWith(picture);
    ASSERT_TRUE(target->CreateTexture());
    m_Render->SetRenderTarget(target->GetDeviceTexture());
    DrawWith(nullptr);
    m_Render->EndScene();
    EXPECT_EQ(CallsStartingWith({"SetTexture 0", "SetRenderTarget", "DrawPrimitiveUP", "Present"}),
              (std::vector<std::string>{"SetTexture 0 tex1", "DrawPrimitiveUP 4 1", "SetTexture 0 null",
                                        "SetRenderTarget 0 tex4", "DrawPrimitiveUP 4 1", "Present"}));
}

TEST_F(DeviceLossTest, ANewDeviceReloadsOnDemandSurfacesAtTheirNextDraw)
{
    CSurface onDemand(4, 4, CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    ASSERT_TRUE(BeginFrame());
    DrawWith(&onDemand);
    m_Render->EndScene();
    CGfxTexture* before = onDemand.GetTexture();
    ASSERT_NE(before, nullptr);

    // The device itself goes away (shutdown, or a device that could not be reset).
    CTextureManager::Instance().ReleaseDeviceResources(false);
    onDemand.Release();
    CDirect3D::Instance().Release(false);
    // The next frame makes a new one; the surface's first draw on it loads it there.
    ASSERT_TRUE(BeginFrame());
    Calls().Clear();
    DrawWith(&onDemand);
    m_Render->EndScene();
    ASSERT_NE(onDemand.GetTexture(), nullptr);
    EXPECT_EQ(onDemand.GetTexture()->GetDevice(), CDirect3D::Instance().GetDevice());
    EXPECT_EQ(CallsStartingWith({"CreateTexture", "SetTexture 0", "DrawPrimitiveUP"}),
              (std::vector<std::string>{"CreateTexture 4 4 1 0 15 1 tex1", "SetTexture 0 tex1", "DrawPrimitiveUP 4 1"}));
}
