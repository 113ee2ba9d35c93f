/*
 * Checks the frame report a render layer writes when a snapshot is requested, and the statistics
 * class behind it. The fixture points the snapshot folder at a temporary directory and makes
 * surfaces through the texture manager, each carrying a record whose path names it in the report.
 * A request taken before BeginScene captures that frame: texture and blend changes, vertex counts,
 * rasterized pixels and fetched texels are gathered during the frame and written as one file at
 * EndScene. The statistics tests feed CRenderStatistics directly to pin its triangle area
 * arithmetic, its handling of blend modes with no name and the file name built from a time.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderStatistics.h"
#include "engine/graphics/SurfaceRecord.h"
#include "engine/platform/sys/FileSystem.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fills one vertex through SetVertex. The colour defaults to opaque white, which the report prints
// as a=255 r=255 g=255 b=255.
Vertex V(float x, float y, float u, float v, uint32_t color = 0xFFFFFFFF)
{
    Vertex out;
    SetVertex(out, x, y, u, v, color);
    return out;
}

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<zq::platform::FolderEntry> entries;
    std::vector<std::string> names;
    // Only plain files are returned; subfolders are skipped.
    zq::platform::ListFolder(folder, entries);
    for (const auto& e : entries) {
        if (!e.isDirectory)
            names.push_back(e.name);
    }
    return names;
}

class RenderSnapshotTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        m_Render = std::make_unique<CRenderDevice>();
        ASSERT_TRUE(m_Render->SetupDevice());
        // Each test gets its own temporary folder, so any report found there belongs to that test
        // alone.
        m_Render->SetSnapshotFolder(zq::misc::Utf8ToWide(m_Dir.Path()));
    }
    void TearDown() override
    {
        m_Render.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // A surface of the texture manager with a file name.
    CSurface* Picture(uint16_t width, uint16_t height, const char* path)
    {
        // The fixture's vector keeps the record alive for the whole test, since the surface points
        // at it.
        m_Records.push_back(std::make_unique<SurfaceRecord>());
        m_Records.back()->path = path;
        CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(width, height);
        EXPECT_NE(surface, nullptr);
        if (surface)
            surface->SetRecord(m_Records.back().get());
        return surface;
    }

    void Draw(uint32_t type, std::vector<Vertex> v)
    {
        m_Render->DrawVertices(type, v.data(), static_cast<uint32_t>(v.size()));
    }

    // The one report written into the folder; empty (and a failure) unless there is exactly one.
    std::string Report()
    {
        const auto files = FilesIn(m_Dir.Path());
        EXPECT_EQ(files.size(), 1u);
        // Returns empty when the count is not 1, after the expectation above has already failed.
        return files.size() == 1 ? zqtest::ReadFile(m_Dir.File(files[0])) : std::string();
    }

    zqtest::TempDir m_Dir;
    std::unique_ptr<CRenderDevice> m_Render;
    std::vector<std::unique_ptr<SurfaceRecord>> m_Records;
};

// The legend and column header the report prints before its surface table, shared so tests can
// match table rows exactly.
const char* const kLegend = "Used surfaces list:\n"
                            "# - order of appearance\n"
                            "sx - texture dimension, width\n"
                            "sy - texture dimension, height\n"
                            "vmem - texture size in video memory\n"
                            "tc - amount of texture state changes to this texture\n"
                            "vp - amount of vertices pushed with this texture\n"
                            "pr - total pixels rendered with this texture\n"
                            "tf - total texels fetched from this texture\n"
                            "bf - total bytes fetched from this texture\n"
                            "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n";

} // namespace

// One textured 10 x 10 right triangle: the null texture sent to both stages as the frame starts is
// the first entry with two changes (one of them sub-optimal), and the triangle covers 50 pixels and
// 50 texels.
TEST_F(RenderSnapshotTest, ReportOfOneTriangle)
{
    // 10 x 10 at 4 bytes per texel gives the 400 bytes of video memory. The 50 texels fetched at 4
    // bytes each give the 200 in bf, and 200 / 400 gives the 0.50 ratio.
    CSurface* picture = Picture(10, 10, "pics/t.png");
    ASSERT_NE(picture, nullptr);
    m_Render->RequestSnapshot();
    ASSERT_TRUE(m_Render->BeginScene());
    m_Render->SetTexture(0, picture->GetTexture());
    // 0x80FF4020 is printed byte by byte as a=128 r=255 g=64 b=32, and ">" marks the triangle's
    // first vertex.
    Draw(D3DPT_TRIANGLELIST, {V(0, 0, 0, 0, 0x80FF4020), V(10, 0, 1, 0, 0x80FF4020), V(0, 10, 0, 1, 0xFF000000)});
    m_Render->EndScene();

    const std::string expected = std::string("General statistics:\n"
                                             "Total video memory used to draw this frame: 400 bytes\n"
                                             "Total texture state changes occurs: 3\n"
                                             "Total texture blend state changes occurs: 1\n"
                                             "Total triangles drawn: 1\n"
                                             "Total sub-optimal texture changes (non-batching): 1\n"
                                             "Total pixels rasterized: 50\n"
                                             "Total texels fetched: 50\n\n") +
                                 kLegend +
                                 "  1,    0,    0,       0,  2,      0,      0,      0,       0,    0.00, zero texture\n"
                                 "  2,   10,   10,     400,  1,      3,     50,     50,     200,    0.50, pics/t.png\n"
                                 "\nRender log:\n"
                                 "texture change: #1(0x0): zero texture\n"
                                 "texture change: #1(0x0): zero texture\n"
                                 "blend mode change: BlendNormal\n"
                                 "texture change: #2(10x10): pics/t.png\n"
                                 "push a TriangleList with 3 vertices:\n"
                                 "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=128 r=255 g= 64 b= 32\n"
                                 "     x=  10.0 y=   0.0 u=1.00 v=0.00 a=128 r=255 g= 64 b= 32\n"
                                 "     x=   0.0 y=  10.0 u=0.00 v=1.00 a=255 r=  0 g=  0 b=  0\n"
                                 "End of render log.\n";
    EXPECT_EQ(Report(), expected);
}

TEST_F(RenderSnapshotTest, TextureSetAgainAfterAnotherIsASubOptimalChange)
{
    // The 8 x 4 and 4 x 4 surfaces take 128 and 64 bytes, which make the frame total of 192.
    CSurface* a = Picture(8, 4, "pics/a.png");
    CSurface* b = Picture(4, 4, "pics/b.png");
    ASSERT_TRUE(a && b);
    const std::vector<Vertex> quad(6);
    m_Render->RequestSnapshot();
    ASSERT_TRUE(m_Render->BeginScene());
    // With the two null textures at the frame start this gives 5 changes. Going back to a is
    // sub-optimal, as is the second null, which makes 2.
    for (CSurface* s : {a, b, a}) {
        m_Render->SetTexture(0, s->GetTexture());
        Draw(D3DPT_TRIANGLELIST, quad);
    }
    m_Render->SetBlendMode(BlendAdditive);
    // Still drawn with a bound, so a's vp is 6 + 6 + 4 = 16. The zeroed vertices cover no pixels,
    // and lines add nothing to the 6 triangles of three quads. Blend changes are the frame-start
    // BlendNormal and this one.
    Draw(D3DPT_LINELIST, std::vector<Vertex>(4));
    m_Render->EndScene();

    const std::string report = Report();
    EXPECT_THAT(report, HasSubstr("Total video memory used to draw this frame: 192 bytes\n"
                                  "Total texture state changes occurs: 5\n"
                                  "Total texture blend state changes occurs: 2\n"
                                  "Total triangles drawn: 6\n"
                                  "Total sub-optimal texture changes (non-batching): 2\n"));
    EXPECT_THAT(report, HasSubstr("  2,    8,    4,     128,  2,     16,      0,      0,       0,    0.00, pics/a.png\n"
                                  "  3,    4,    4,      64,  1,      6,      0,      0,       0,    0.00, pics/b.png\n"));
    // A line list marks every second vertex as the start of a primitive.
    EXPECT_THAT(report, HasSubstr("blend mode change: BlendAdditive\n"
                                  "push a LineList with 4 vertices:\n"
                                  "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r=255 g=255 b=255\n"
                                  "     x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r=255 g=255 b=255\n"
                                  "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r=255 g=255 b=255\n"
                                  "     x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r=255 g=255 b=255\n"
                                  "End of render log.\n"));
}

TEST_F(RenderSnapshotTest, ExactlyOneFrameIsCaptured)
{
    // A request made inside a frame waits for the next whole frame.
    ASSERT_TRUE(m_Render->BeginScene());
    // Requested after BeginScene, so this frame is not captured and the flag stays set.
    m_Render->RequestSnapshot();
    Draw(D3DPT_TRIANGLELIST, std::vector<Vertex>(3));
    m_Render->EndScene();
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
    EXPECT_TRUE(m_Render->IsSnapshotRequested());

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(m_Render->BeginScene());
        // Frame 0 draws 3 vertices and the later frames 6 and 9. Only frame 0 is captured, hence 1
        // triangle in the report.
        Draw(D3DPT_TRIANGLELIST, std::vector<Vertex>(3 * (frame + 1)));
        m_Render->EndScene();
    }
    EXPECT_FALSE(m_Render->IsSnapshotRequested());
    const auto files = FilesIn(m_Dir.Path());
    ASSERT_EQ(files.size(), 1u);
    // The name is the ctime text of the capture time, with spaces and colons turned into
    // underscores.
    EXPECT_TRUE(std::regex_match(
        files[0], std::regex("render_snapshot_at_[A-Z][a-z]{2}_[A-Z][a-z]{2}_[_1-3][0-9]_[0-2][0-9]_[0-5][0-9]_[0-6][0-9]_"
                             "[0-9]{4}")))
        << files[0];
    const std::string report = zqtest::ReadFile(m_Dir.File(files[0]));
    EXPECT_THAT(report, HasSubstr("Total triangles drawn: 1\n"));
    EXPECT_THAT(report, HasSubstr("push a TriangleList with 3 vertices:\n"));
}

TEST_F(RenderSnapshotTest, BatchOfAnotherVertexFormatIsCountedButNotRead)
{
    // 16-byte vertices: reading them as the engine's 32-byte ones would run past the batch.
    std::vector<float> small(4 * 6000, 1.0f);
    m_Render->RequestSnapshot();
    ASSERT_TRUE(m_Render->BeginScene());
    // 6000 vertices of 16 bytes in another format are counted as 2000 triangles, but no vertex
    // lines are printed for them.
    m_Render->Append(D3DPT_TRIANGLELIST, small.data(), 6000, 0x104, 16);
    m_Render->EndScene();
    const std::string report = Report();
    EXPECT_THAT(report, HasSubstr("Total triangles drawn: 2000\n"));
    EXPECT_THAT(report, HasSubstr("push a TriangleList with 6000 vertices:\nEnd of render log.\n"));
}

TEST_F(RenderSnapshotTest, UnwritableFolderIsLogged)
{
    zqtest::LogCapture log;
    // The folder does not exist, so the write fails; the failure is logged and the request still
    // ends with the frame.
    m_Render->SetSnapshotFolder(zq::misc::Utf8ToWide(m_Dir.File("missing")));
    m_Render->RequestSnapshot();
    ASSERT_TRUE(m_Render->BeginScene());
    m_Render->EndScene();
    EXPECT_TRUE(log.Contains("render snapshot: cannot write ")) << log.Text();
    EXPECT_FALSE(m_Render->IsSnapshotRequested());
}

TEST(RenderStatisticsTest, TriangleAreas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vertex a, b, c;
        const char* pixels;
        const char* texels;
    };
    // On a 20 x 20 surface the right triangle covers 10 * 10 / 2 = 50 pixels, and its UVs of 0.5
    // span 10 x 10 texels, also 50. The thin one covers 1000 * 0.5 / 2 = 250 pixels but only 20 *
    // 0.5 / 2 = 5 texels. Collinear points and a NaN give 0, and an area past the int range is
    // held at 2147483647.
    const Case cases[] = {
        {"right triangle 10 x 10 with UVs over 10 x 10 texels", V(5, 5, 0, 0), V(15, 5, 0.5f, 0), V(5, 15, 0, 0.5f),
         "Total pixels rasterized: 50\n", "Total texels fetched: 50\n"},
        {"thin triangle", V(0, 0, 0, 0), V(1000, 0, 1, 0), V(0, 0.5f, 0, 0.025f), "Total pixels rasterized: 250\n",
         "Total texels fetched: 5\n"},
        {"flat triangle", V(0, 0, 0, 0), V(3, 3, 0.3f, 0.3f), V(7, 7, 0.7f, 0.7f), "Total pixels rasterized: 0\n",
         "Total texels fetched: 0\n"},
        {"NaN position", V(nan, 0, 0, 0), V(3, 0, 0, 0), V(0, 3, 0, 0), "Total pixels rasterized: 0\n",
         "Total texels fetched: 0\n"},
        {"too large to count", V(0, 0, 0, 0), V(1e30f, 0, 0, 0), V(0, 1e30f, 0, 0),
         "Total pixels rasterized: 2147483647\n", "Total texels fetched: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface surface(20, 20, 0);
        CRenderStatistics stats;
        // The texture change comes first, so the batch counts against this surface and its 20 x 20
        // size turns UVs into texels.
        stats.TextureChange(&surface);
        const Vertex v[] = {c.a, c.b, c.c};
        stats.Batch(D3DPT_TRIANGLELIST, v, 3);
        const std::string report = stats.Report();
        EXPECT_THAT(report, HasSubstr(c.pixels));
        EXPECT_THAT(report, HasSubstr(c.texels));
    }
}

TEST(RenderStatisticsTest, BatchBeforeAnyTextureAndUnknownBlendModes)
{
    CRenderStatistics stats;
    const Vertex v[] = {V(0, 0, 0, 0), V(10, 0, 1, 0), V(0, 10, 0, 1)};
    // Drawn before any texture change: pixels still count (10 * 10 / 2 = 50), but texels do not.
    stats.Batch(D3DPT_TRIANGLELIST, v, 3);
    // Both modes count as changes, but neither has a name, so the render log gets no line for
    // them.
    stats.BlendChange(0);
    stats.BlendChange(7);
    const std::string report = stats.Report();
    // Pixels count without a texture; texels need one.
    EXPECT_THAT(report, HasSubstr("Total texture blend state changes occurs: 2\n"));
    EXPECT_THAT(report, HasSubstr("Total pixels rasterized: 50\nTotal texels fetched: 0\n"));
    EXPECT_THAT(report, Not(HasSubstr("blend mode change")));
    // No surface was ever set, so the table has no rows and the render log has nothing after its
    // header.
    EXPECT_THAT(report, HasSubstr("filename\n\nRender log:\n"));
}

TEST(RenderStatisticsTest, SnapshotFileName)
{
    struct Case {
        int wday, mon, mday, hour, min, sec, year;
        const char* name;
    };
    // Fields follow std::tm before conversion. A single-digit day is padded with a space as in
    // ctime, which becomes the double underscore in "Dec__2".
    const Case cases[] = {
        {6, 11, 2, 9, 5, 7, 2026, "render_snapshot_at_Sat_Dec__2_09_05_07_2026"},
        {1, 0, 12, 23, 59, 59, 1999, "render_snapshot_at_Mon_Jan_12_23_59_59_1999"},
        // ctime's text is cut to 24 characters: a five-digit year loses its last digit.
        {0, 5, 30, 0, 0, 0, 12345, "render_snapshot_at_Sun_Jun_30_00_00_00_1234"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        t.tm_wday = c.wday;
        t.tm_mon = c.mon;
        t.tm_mday = c.mday;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        // tm_year counts years from 1900.
        t.tm_year = c.year - 1900;
        EXPECT_EQ(CRenderStatistics::SnapshotFileName(t), c.name);
    }
}
