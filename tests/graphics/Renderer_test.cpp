/*
 * Tests CRenderer on the recording graphics backend: letterboxing of a 1024 x 768 design area,
 * skipping device work on repeated InitWindow calls, listing display modes, recovering from a lost
 * device or a failed reset or creation, moving the fill-rate history on each frame, and anchoring
 * string boxes. The fixture makes the recording backend the default and releases the CDirect3D
 * singleton, so the first device made in a test is a recording one. Tests then check the recording
 * call log from CRecordingDriver::Setup() and the device reached through RecordingDevice(). Each
 * test leaves OpenGL as the default backend.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/FillRateMeter.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDevice.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

using zq::graphics::CRenderer;
using zq::misc::Rect;
using zq::misc::Vector;
namespace gfx = zq::platform::gfx;

namespace {

class RendererTest : public ::testing::Test {
protected:
    RendererTest()
    {
        // The backend is set before the release so that the device made again afterwards uses it.
        gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::Recording);
        gfx::CRecordingDriver::ResetSetup();
        // The driver is made again, on the recording backend, by the next device creation.
        zq::graphics::CDirect3D::Instance().Release(false);
    }
    ~RendererTest() override
    {
        // Teardown undoes the constructor, then gives the default back to OpenGL for the suites
        // that run after this one.
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CDirect3D::Instance().Release(false);
        gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
        gfx::CRecordingDriver::ResetSetup();
    }
};

} // namespace

TEST_F(RendererTest, AspectTransformLetterboxesTheDesignArea)
{
    struct Case {
        int width;
        int height;
        bool keepAspect;
        Rect<float> active;
        Vector<float> scale;
    };
    // With keepAspect, 1280 x 800 gets height 800 and width 800 * 1024 / 768 = 1066.67, cut to
    // 1066, and x offset (1280 - 1066) / 2 = 107. For 800 x 800 the width limits: height 800 * 768
    // / 1024 = 600, so y offset is 100. Without keepAspect the whole window is used and the scale
    // differs on each axis.
    const Case cases[] = {
        {1280, 800, true, {107, 0, 1066, 800}, {1066.0f / 1024.0f, 800.0f / 768.0f}},
        {1024, 768, true, {0, 0, 1024, 768}, {1, 1}},
        {800, 800, true, {0, 100, 800, 600}, {800.0f / 1024.0f, 600.0f / 768.0f}},
        {1280, 800, false, {0, 0, 1280, 800}, {1280.0f / 1024.0f, 800.0f / 768.0f}},
        // No ratio without a size: the identity.
        {0, 0, true, {0, 0, 0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        CRenderer renderer;
        renderer.SetKeepAspect(c.keepAspect);
        renderer.SetSourceResolution(1024, 768);
        // InitWindow applies the aspect and resolution settings made before it, so the setters
        // come first.
        renderer.InitWindow(false, true, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height));
        EXPECT_EQ(renderer.GetActiveRect(), c.active) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(renderer.GetScale().x, c.scale.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(renderer.GetScale().y, c.scale.y) << c.width << "x" << c.height;
    }
}

TEST_F(RendererTest, InitWindowWithTheStoredValuesLeavesTheDeviceAlone)
{
    CRenderer renderer;
    ASSERT_TRUE(renderer.InitWindow(false, true, 800, 600));
    // The log size after the first setup is the baseline. Repeating the same values must add no
    // calls, and a new size must add some.
    const std::size_t lines = gfx::CRecordingDriver::Setup().log->Lines().size();
    EXPECT_TRUE(renderer.InitWindow(false, true, 800, 600));
    EXPECT_EQ(gfx::CRecordingDriver::Setup().log->Lines().size(), lines);
    EXPECT_TRUE(renderer.InitWindow(false, true, 640, 480));
    EXPECT_GT(gfx::CRecordingDriver::Setup().log->Lines().size(), lines);
}

TEST_F(RendererTest, ResolutionsAreTheAdaptersModes)
{
    gfx::DisplayMode mode;
    mode.width = 1024;
    mode.height = 768;
    mode.refreshRate = 60;
    // Two identical 1024 x 768 at 60 modes and one default-constructed mode. The expected count of
    // 2 shows that the identical modes are not merged.
    gfx::CRecordingDriver::Setup().modes = {mode, mode, gfx::DisplayMode()};
    CRenderer renderer;
    ASSERT_TRUE(renderer.InitWindow(false, true, 640, 480));
    ASSERT_TRUE(renderer.EnumerateResolutions());
    // One entry per refresh rate; modes without a size are left out.
    ASSERT_EQ(renderer.GetAvailableResolutions().size(), 2u);
    const zq::graphics::Resolution& first = renderer.GetAvailableResolutions()[0];
    EXPECT_EQ(first.Width, 1024u);
    EXPECT_EQ(first.Height, 768u);
    EXPECT_TRUE(first.Bpp32);
}

namespace {

// Valid only while the recording backend made the device, as the fixture arranges. A missing
// device would be dereferenced here.
zq::platform::gfx::CRecordingDevice& RecordingDevice()
{
    return static_cast<gfx::CRecordingDevice&>(*zq::graphics::CDirect3D::Instance().GetDevice());
}

// The search restarts one character after each hit, so overlapping matches count: "aa" is found 3
// times in "aaaa".
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Loss with the context (the second argument) makes the first frame after recovery rebuild the
// context and reset the per-frame state. Textures must still draw with the letterbox mapping.
TEST_F(RendererTest, ALostDeviceSkipsFramesThenIsResetAndDrawsOn)
{
    zqtest::LogCapture log;
    CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    ASSERT_TRUE(renderer.InitWindow(false, true, 1280, 800));
    zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(2, 2);
    ASSERT_NE(surface, nullptr);
    const uint32_t pixels[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFFFFFFF};
    ASSERT_TRUE(surface->Upload(pixels));
    const zq::graphics::CTexture texture(surface);
    const zq::graphics::Color white(0xFFFFFFFFu);

    // A frame that leaves state pushed.
    ASSERT_TRUE(renderer.BeginScene());
    // This state is never popped. After the reset, white colour and no clip poly show that the
    // pushed state was dropped.
    renderer.PushState();
    renderer.SetColor(zq::graphics::Color(0x80FF0000u));
    renderer.SetClipPoly(zq::misc::Poly4FromRect(Rect<float>(0, 0, 10, 10)));
    renderer.RenderTexture(&texture, Rect<float>(0, 0, 10, 10), 0u, white);
    ASSERT_TRUE(renderer.EndScene());

    // Lost for two tests, and the context with it.
    RecordingDevice().SimulateDeviceLoss(2, true);
    EXPECT_FALSE(renderer.BeginScene());
    EXPECT_FALSE(renderer.BeginScene());
    // Two frames fail while the device reports loss, and the third resets it. The log message is
    // counted three times over these three calls.
    ASSERT_TRUE(renderer.BeginScene());
    // A context count of 2 means the reset made a second context.
    EXPECT_EQ(RecordingDevice().GetContextCount(), 2u);
    EXPECT_EQ(Occurrences(log.Content(), "Test cooperative level failed"), 3u);

    // The letterbox and the state survive as they should: the first and the fresh one.
    EXPECT_EQ(renderer.GetActiveRect(), Rect<float>(107, 0, 1066, 800));
    EXPECT_EQ(renderer.GetColor(), white);
    EXPECT_EQ(renderer.GetRenderState()->GetClipPoly(), nullptr);

    gfx::CCallLog& calls = *gfx::CRecordingDriver::Setup().log;
    // Clearing the log leaves only the calls of the frame drawn after recovery.
    calls.Clear();
    renderer.RenderTexture(&texture, Rect<float>(0, 0, 1024, 768), 0u, white);
    ASSERT_TRUE(renderer.EndScene());
    // The surface is bound by its current texture id, so after the reset it draws from the texture
    // it holds now.
    EXPECT_EQ(calls.Filter("SetTexture"),
              std::vector<std::string>{"SetTexture 0 tex" + std::to_string(surface->GetTexture()->GetId())});
    ASSERT_EQ(calls.Draws().size(), 1u);
    // Design (0, 0) lands on the letterbox's corner, half a pixel up and left.
    EXPECT_NEAR(calls.Draws()[0].vertices[0].x, 106.5f, 1e-3);
    EXPECT_NEAR(calls.Draws()[0].vertices[5].x, 1172.5f, 1e-3);
    EXPECT_NEAR(calls.Draws()[0].vertices[5].y, 799.5f, 1e-3);
}

TEST_F(RendererTest, AFailedResetIsReportedAndTriedAgainAtTheNextFrame)
{
    // The same recovery is checked for a failing Reset and for a failing GetDeviceCaps after it.
    const gfx::GfxCall calls[] = {gfx::GfxCall::Reset, gfx::GfxCall::GetDeviceCaps};
    for (gfx::GfxCall call : calls) {
        CRenderer renderer;
        ASSERT_TRUE(renderer.InitWindow(false, true, 800, 600));
        // The failure is injected twice: once into this InitWindow and once into the first
        // BeginScene after it.
        RecordingDevice().InjectFailure(call, gfx::D3DERR_INVALIDCALL, 2);
        EXPECT_FALSE(renderer.InitWindow(false, true, 640, 480));
        // The size is taken, and the next frame tries again: once more in vain, then it works.
        EXPECT_EQ(renderer.GetWidth(), 640);
        EXPECT_FALSE(renderer.BeginScene());
        ASSERT_TRUE(renderer.BeginScene());
        EXPECT_TRUE(renderer.EndScene());
        EXPECT_TRUE(renderer.BeginScene());
        EXPECT_TRUE(renderer.EndScene());
    }
}

TEST_F(RendererTest, AFailedCreationIsReportedAndTriedAgainEachFrame)
{
    // An OpenGL device needs a window, and there is none here.
    gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
    zq::graphics::CDirect3D::Instance().Release(false);
    zqtest::LogCapture log;
    CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    EXPECT_FALSE(renderer.InitWindow(false, true, 1280, 800));
    // The letterbox is known all the same.
    EXPECT_EQ(renderer.GetActiveRect(), Rect<float>(107, 0, 1066, 800));
    EXPECT_FALSE(renderer.BeginScene());
    EXPECT_FALSE(renderer.BeginScene());
    EXPECT_EQ(zq::graphics::CDirect3D::Instance().GetDevice(), nullptr);
    // One failure logged by InitWindow and one by each BeginScene: creation is retried every frame
    // and the device stays null.
    EXPECT_EQ(Occurrences(log.Content(), "Create D3D device failed"), 3u);
}

TEST_F(RendererTest, EveryFrameMovesTheFillRateHistoryOn)
{
    zq::graphics::CFillRateMeter& meter = zq::graphics::CFillRateMeter::Instance();
    // The meter is a singleton shared with other tests, so it is reset before and after use.
    meter.Reset();
    CRenderer renderer;
    ASSERT_TRUE(renderer.InitWindow(false, true, 800, 600));
    ASSERT_TRUE(renderer.BeginScene());
    meter.AddFillRate("spark", 32.0f, 1);
    ASSERT_TRUE(renderer.EndScene());
    // Together with the frame that added the sample, this makes kFrames frames, and the sample is
    // still counted.
    for (int frame = 1; frame < zq::graphics::CFillRateMeter::kFrames; ++frame) {
        ASSERT_TRUE(renderer.BeginScene());
        ASSERT_TRUE(renderer.EndScene());
    }
    EXPECT_FLOAT_EQ(meter.GetAverageFill(), 1.0f);
    ASSERT_TRUE(renderer.BeginScene());
    // The next BeginScene moves the history on by one frame, which drops the sample, so the
    // average falls to 0.
    EXPECT_FLOAT_EQ(meter.GetAverageFill(), 0.0f);
    meter.Reset();
}

TEST(RendererString, TheAnchorPlacesTheLayoutBox)
{
    struct Case {
        float x, y;
        int h, v;
        Rect<int> box;
        uint32_t flags;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // h and v of -1, 0 and 1 anchor the box at left/top, centre/middle and right/bottom of the
    // point. Centre takes 600 - 500 = 100, and right takes 600 - 1000 = -400. h = 2 acts like -1
    // and sets no horizontal flag.
    const Case cases[] = {
        {600, 400, 0, 0, {100, -100, 1000, 1000}, CRenderer::TextCenter | CRenderer::TextMiddle},
        {600, 400, 1, 1, {-400, -600, 1000, 1000}, CRenderer::TextRight | CRenderer::TextBottom},
        {600, 400, -1, -1, {600, 400, 1000, 1000}, 0},
        {600, 400, 2, 1, {600, -600, 1000, 1000}, CRenderer::TextBottom},
        // Truncated toward zero.
        {10.7f, -3.7f, -1, -1, {10, -3, 1000, 1000}, 0},
        {499.5f, 0, 0, -1, {0, 0, 1000, 1000}, CRenderer::TextCenter},
        // Points no integer holds end at the nearest one, or at 0.
        {1e20f, nan, -1, -1, {INT_MAX, 0, 1000, 1000}, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0xFFFF shows that GetStringBox overwrites flags rather than adding bits to
        // them. The expected 0 cases need every old bit cleared.
        uint32_t flags = 0xFFFF;
        // 499.5 centred gives 499.5 - 500 = -0.5, truncated to 0. 1e20 clamps to INT_MAX, and NaN
        // becomes 0.
        EXPECT_EQ(CRenderer::GetStringBox(c.x, c.y, c.h, c.v, flags), c.box) << c.x << "," << c.y;
        EXPECT_EQ(flags, c.flags) << c.x << "," << c.y;
    }
}
