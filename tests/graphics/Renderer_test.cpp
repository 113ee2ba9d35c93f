#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include <gtest/gtest.h>

using zq::graphics::CRenderer;
using zq::misc::Rect;
using zq::misc::Vector;
namespace gfx = zq::platform::gfx;

namespace {

class RendererTest : public ::testing::Test {
protected:
    RendererTest()
    {
        gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::Recording);
        gfx::CRecordingDriver::ResetSetup();
        // The driver is made again, on the recording backend, by the next device creation.
        zq::graphics::CDirect3D::Instance().Release(false);
    }
    ~RendererTest() override
    {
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
    gfx::CRecordingDriver::Setup().modes = {mode, mode, gfx::DisplayMode()};
    CRenderer renderer;
    ASSERT_TRUE(renderer.InitWindow(false, true, 640, 480));
    ASSERT_TRUE(renderer.EnumerateResolutions());
    // One entry per refresh rate; modes without a size are left out.
    ASSERT_EQ(renderer.GetAvailableResolutions().size(), 2u);
    const zq::graphics::Resolution& first = renderer.GetAvailableResolutions()[0];
    EXPECT_EQ(first.Width, 1024);
    EXPECT_EQ(first.Height, 768);
    EXPECT_TRUE(first.Bpp32);
}
