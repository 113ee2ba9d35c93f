/*
 * Checks what a frame sends to the fake graphics device by reading its call log. Quads rebuilds
 * the filled quadrilaterals from the logged draws. RenderTest::Open makes an application at a
 * given screen size whose draw hook fills the 1024 x 768 design area white, then clears the log.
 * Each test calls Render and checks the quads, the call order, a snapshot report, or the fixture's
 * event list.
 */
#include "AppFixture.h"

#include "engine/platform/gfx/CallLog.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/win/Messages.h"

#include <algorithm>

using namespace apptest;
namespace gfx = zq::platform::gfx;

namespace {

// A filled quadrilateral's colour and the bounds of its six vertices in window pixels.
struct DrawnQuad {
    uint32_t color;
    float left;
    float top;
    float right;
    float bottom;
};

// Reads each draw six vertices at a time, so a trailing group shorter than six is dropped. The
// bounds start at the first vertex and widen by min/max over all six.
std::vector<DrawnQuad> Quads(const gfx::CCallLog& log)
{
    // Draws of the same state reach the device as one batch; each quadrilateral is two triangles.
    std::vector<DrawnQuad> quads;
    for (const gfx::CCallLog::Draw& draw : log.Draws()) {
        for (std::size_t first = 0; first + 6 <= draw.vertices.size(); first += 6) {
            const gfx::PretransformedVertex& v0 = draw.vertices[first];
            DrawnQuad q{v0.diffuse, v0.x, v0.y, v0.x, v0.y};
            for (std::size_t i = first; i < first + 6; ++i) {
                const gfx::PretransformedVertex& v = draw.vertices[i];
                q.left = std::min(q.left, v.x);
                q.top = std::min(q.top, v.y);
                q.right = std::max(q.right, v.x);
                q.bottom = std::max(q.bottom, v.y);
            }
            quads.push_back(q);
        }
    }
    return quads;
}

class RenderTest : public AppTest {
protected:
    void Open(unsigned width, unsigned height)
    {
        TestApplication& app = MakeApp();
        // The source resolution is set before the mode change, so the picture is fitted to a 1024
        // x 768 design.
        app.GetRenderer()->SetSourceResolution(1024, 768);
        ASSERT_TRUE(app.ChangeScreenMode(false, true, width, height));
        // The game's content: a white design area.
        app.onDraw = [](zq::graphics::CRenderer& renderer) {
            renderer.RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 0, 1024, 768)),
                                       zq::graphics::Color(0xFFFFFFFFu));
        };
        // The mode change's own device calls are dropped, so the tests see only what Render logs.
        GfxLog().Clear();
    }
};

} // namespace

TEST_F(RenderTest, FrameDrawsContentIndicatorsThenLetterboxBars)
{
    Open(1280, 800);
    // With both replay recording and playback running, the frame adds a green and a red indicator
    // quad after the content.
    zq::replay::CRecord::Instance().Start();
    zq::replay::CPlayback::Instance().Start();
    m_App->Render();

    const std::vector<DrawnQuad> quads = Quads(GfxLog());
    // Five quads: the content, two indicators and two bars.
    ASSERT_EQ(quads.size(), 5u);
    // 1280 x 800 holds the 4:3 picture 1066 pixels wide, 107 from the left; pixel centres sit half a
    // pixel up and left.
    EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
    // 107 - 0.5 = 106.5, and 107 + 1066 - 0.5 = 1172.5.
    EXPECT_FLOAT_EQ(quads[0].left, 106.5f);
    EXPECT_FLOAT_EQ(quads[0].right, 1172.5f);
    EXPECT_EQ(quads[1].color, 0xFF00FF00u); // playing
    EXPECT_EQ(quads[2].color, 0xFFFF0000u); // recording
    EXPECT_FLOAT_EQ(quads[2].left, 106.5f);
    for (int i : {3, 4})
        EXPECT_EQ(quads[i].color, 0xFF000000u);
    // Left bar covers pixels 0 to 107 and right bar 1173 to 1280, each shifted by -0.5.
    EXPECT_FLOAT_EQ(quads[3].left, -0.5f);
    EXPECT_FLOAT_EQ(quads[3].right, 106.5f);
    EXPECT_FLOAT_EQ(quads[4].left, 1172.5f);
    EXPECT_FLOAT_EQ(quads[4].right, 1279.5f);
    EXPECT_FLOAT_EQ(quads[4].top, -0.5f);
    EXPECT_FLOAT_EQ(quads[4].bottom, 799.5f);

    const std::vector<std::string>& lines = GfxLog().Lines();
    ASSERT_FALSE(lines.empty());
    // The frame checks the device's state before any other call.
    EXPECT_EQ(lines.front().rfind("TestCooperativeLevel", 0), 0u);
    EXPECT_EQ(GfxLog().Filter("BeginScene").size(), 1u);
    EXPECT_EQ(GfxLog().Filter("Present").size(), 1u);
    // Returns a reverse iterator to the last line with that prefix, so a smaller iterator means a
    // later line.
    const auto starts = [&](const char* name) {
        return std::find_if(lines.rbegin(), lines.rend(),
                            [name](const std::string& l) { return l.rfind(name, 0) == 0; });
    };
    // The frame is presented after everything was drawn.
    EXPECT_LT(starts("Present"), starts("DrawPrimitiveUP"));
}

TEST_F(RenderTest, RenderSnapshotGoesIntoTheApplicationDataFolder)
{
    Open(1024, 768);
    const std::string folder = zq::misc::WideToUtf8(m_App->GetAppDataFolder());
    // The company's folder, not the user's data folder the device would fall back on.
    ASSERT_NE(folder, m_Data.Path());
    // Asks the device to write a report for the next frame; the report goes into the application
    // data folder.
    m_App->GetRenderer()->GetDevice()->RequestSnapshot();
    m_App->Render();

    std::vector<zq::platform::FolderEntry> entries;
    ASSERT_TRUE(zq::platform::ListFolder(folder, entries));
    std::vector<std::string> reports;
    for (const auto& e : entries) {
        if (e.name.rfind("render_snapshot_at_", 0) == 0)
            reports.push_back(e.name);
    }
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = zqtest::ReadFile(folder + "/" + reports[0]);
    EXPECT_EQ(report.rfind("General statistics:\n", 0), 0u);
    // Six vertices is the single white quad, since 1024 x 768 needs no bars and no indicator is
    // on.
    EXPECT_NE(report.find("push a TriangleList with 6 vertices:\n"), std::string::npos) << report;
}

TEST_F(RenderTest, BarsFollowTheSideThePictureLeavesFree)
{
    struct Case {
        unsigned width;
        unsigned height;
        std::size_t bars;
        bool horizontal;
    };
    // 4:3 sizes give no bars, 1280 x 800 gives side bars, and 800 x 800 gives bars above and
    // below.
    const Case cases[] = {{1024, 768, 0, false}, {800, 600, 0, false}, {1280, 800, 2, false}, {800, 800, 2, true}};
    for (const Case& c : cases) {
        Open(c.width, c.height);
        m_App->Render();
        const std::vector<DrawnQuad> quads = Quads(GfxLog());
        ASSERT_EQ(quads.size(), 1 + c.bars) << c.width << "x" << c.height;
        if (c.bars != 0 && c.horizontal) {
            // 800 x 800: the picture is 800 x 600, 100 from the top.
            EXPECT_FLOAT_EQ(quads[1].top, -0.5f);
            // 800 * 3 / 4 = 600 high, and (800 - 600) / 2 = 100. The bars are 0 to 100 and 700 to
            // 800, less half a pixel.
            EXPECT_FLOAT_EQ(quads[1].bottom, 99.5f);
            EXPECT_FLOAT_EQ(quads[2].top, 699.5f);
            EXPECT_FLOAT_EQ(quads[2].bottom, 799.5f);
        }
        // Destroys the application so the next case's Open builds a new one.
        m_App.reset();
    }
}

TEST_F(RenderTest, AFrameWhoseSceneCannotBeginIsSkipped)
{
    Open(1024, 768);
    // A device-lost result from BeginScene skips the frame: no draw hook and no Present. The
    // second Render shows the failure lasts one call.
    zq::graphics::CDirect3D::Instance().GetDevice()->InjectFailure(gfx::GfxCall::BeginScene, gfx::D3DERR_DEVICELOST);
    m_Events.clear();
    m_App->Render();
    EXPECT_TRUE(m_Events.empty());
    EXPECT_TRUE(GfxLog().Filter("Present").empty());
    m_App->Render();
    EXPECT_EQ(m_Events, (std::vector<std::string>{"draw"}));
}

TEST_F(RenderTest, ALostDeviceSkipsFramesUntilItCanBeReset)
{
    Open(1024, 768);
    // The two renders after the loss draw nothing; the third resets the device once and draws.
    zq::graphics::CDirect3D::Instance().GetDevice()->SimulateDeviceLoss(2, false);
    m_Events.clear();
    m_App->Render();
    m_App->Render();
    EXPECT_TRUE(m_Events.empty());
    m_App->Render();
    EXPECT_EQ(m_Events, (std::vector<std::string>{"draw"}));
    EXPECT_EQ(GfxLog().Filter("Reset").size(), 1u);
}
