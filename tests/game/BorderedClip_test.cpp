/*
 * Checks that drawing a bordered clip covers the 1024 x 768 design area outside the clip's box
 * with filled bands. It runs on a recording device and turns each recorded quad back into a design
 * rectangle. The fixture sets the source resolution and the window to the same size, so a device
 * pixel is one design unit. It begins a scene and clears the call log before each test. Bands
 * flushes the renderer, converts the logged draws and clears the log again, so each call sees only
 * the draws made since the last one.
 */
#include "game/GameLuaApi.h"

#include "graphics/GraphicsTestSupport.h"

#include "engine/anim/Clip.h"
#include "engine/graphics/Renderer.h"
#include "engine/platform/gfx/CallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using zq::graphics::Color;
using zq::misc::Rect;
using zq::misc::Vector;
using zq::platform::gfx::CCallLog;

namespace {

// The renderer on the recording device with a 1024 x 768 window for the 1024 x 768 design.
class BorderedClipTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        // The base set up comes first. The log is cleared last, so window creation and BeginScene
        // leave no draws that a test would count as bands.
        zqtest::RecordingDeviceTest::SetUp();
        m_Renderer = std::make_unique<zq::graphics::CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        Calls().Clear();
    }
    void TearDown() override
    {
        // The renderer is destroyed before the base fixture tears down.
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // The filled bands drawn, as design rectangles, in drawing order.
    std::vector<Rect<float>> Bands()
    {
        // Without the flush, batched quads would not yet be in the log.
        m_Renderer->Flush();
        std::vector<Rect<float>> bands;
        for (const CCallLog::Draw& draw : Calls().Draws()) {
            // Each band is one quad of six vertices (two triangles), taken as their bounding box,
            // and vertices short of a full six are ignored. The 1e9 starting extremes let the
            // first vertex set all four bounds.
            for (size_t i = 0; i + 6 <= draw.vertices.size(); i += 6) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (size_t k = i; k < i + 6; ++k) {
                    // The vertices sit half a pixel up and left of design coordinates: a vertex at
                    // -0.5 gives back 0.
                    x0 = std::min(x0, draw.vertices[k].x + 0.5f);
                    y0 = std::min(y0, draw.vertices[k].y + 0.5f);
                    x1 = std::max(x1, draw.vertices[k].x + 0.5f);
                    y1 = std::max(y1, draw.vertices[k].y + 0.5f);
                }
                bands.emplace_back(x0, y0, x1 - x0, y1 - y0);
            }
        }
        Calls().Clear();
        return bands;
    }

    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
};

TEST_F(BorderedClipTest, TheDesignAreaOutsideTheClipsBoxIsCovered)
{
    // A clip of 201 x 101: its box is 200 x 100.
    zq::misc::anim::CClip clip;
    clip.SetSize(Vector<float>(201, 101));
    const Color black(0xFF000000u);
    struct Case {
        float x, y;
        std::vector<Rect<float>> bands;
    };
    // Traced for the first case, with the clip at (100, 50) and a box of 200 x 100: the top band
    // is 1024 wide and 50 high, and the left band runs from x 0, 100 wide. The right band starts
    // at 100 + 200 = 300 and is 1024 - 300 = 724 wide. The bottom band starts at 50 + 100 = 150
    // and is 768 - 150 = 618 high.
    const Case cases[] = {
        {100, 50, {{0, 0, 1024, 50}, {0, 50, 100, 100}, {300, 50, 724, 100}, {0, 150, 1024, 618}}},
        // Starting left of the screen: no left band.
        {-50, 50, {{0, 0, 1024, 50}, {150, 50, 874, 100}, {0, 150, 1024, 618}}},
        // Entirely right of the screen: the top band only.
        {2000, 50, {{0, 0, 1024, 50}}},
        {0, 0, {{200, 0, 824, 100}, {0, 100, 1024, 668}}},
    };
    // At (0, 0) there is neither a top nor a left band. The right band is 1024 - 200 = 824 wide,
    // and the bottom band starts at 100 and is 668 high.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        tavo::RenderBorderedClip(m_Renderer.get(), &clip, c.x, c.y, black);
        const std::vector<Rect<float>> bands = Bands();
        // An assert rather than an expect, so the loop below never indexes past the shorter list.
        ASSERT_EQ(bands.size(), c.bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_FLOAT_EQ(bands[i].x, c.bands[i].x) << i;
            EXPECT_FLOAT_EQ(bands[i].y, c.bands[i].y) << i;
            EXPECT_FLOAT_EQ(bands[i].width, c.bands[i].width) << i;
            EXPECT_FLOAT_EQ(bands[i].height, c.bands[i].height) << i;
        }
    }
    // The renderer's state comes back as it was.
    EXPECT_EQ(m_Renderer->GetColor(), Color());
}

} // namespace
