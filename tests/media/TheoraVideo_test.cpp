/*
 * Tests the Theora reading chain from the stream reader's chunk size and coded-frame check,
 * through YUV-to-RGB conversion, up to the opaque and translucent video objects. Each fixture test
 * builds its videos in memory with EncodeVideo and serves them by name through a ScopedPack. It
 * drives play time with Frame on the fixture's fake clock and reads the uploaded pixels back with
 * SurfacePixel. Colours are compared with NearRgb against ExpectedRgb of the encoded YUV value,
 * with a tolerance because the coding is lossy. Logged reasons are checked through a LogCapture
 * made before the call that should log.
 */
#include "engine/media/OpaqueVideo.h"
#include "engine/media/TranslucentVideo.h"
#include "engine/media/YuvConversion.h"
#include "media/MediaTestSupport.h"
#include "media/VideoEncoder.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zq::graphics;
using zqtest::EncodeVideo;
using zqtest::ExpectedRgb;
using zqtest::NearRgb;
using zqtest::SolidFrames;
using zqtest::VideoSpec;
using zqtest::Yuv;
using zqtest::kRed;
using zqtest::kGreen;
using zqtest::kBlue;
using zqtest::kBlack;
using zqtest::kWhite;

namespace {


// Adds the two steps that every video test repeats on top of MediaTest: reading a pixel of the
// video's own surface, and one application frame in a fixed order.
class TheoraVideoTest : public zqtest::MediaTest {
protected:
    // Pixel (x, y) of the video's surface as uploaded.
    uint32_t Shown(CTheoraVideo& video, int x, int y)
    {
        // The tests call Draw before reading a pixel here, because this reads the pixels that were
        // uploaded to the surface rather than the decoder's current frame.
        return SurfacePixel(video.GetTexture().GetSurface(), x, y);
    }

    // One frame of the application: time, then the video's update and draw.
    void Tick(CTheoraVideo& video, double ms)
    {
        // Time is advanced first so that Update sees the new play time.
        Frame(ms);
        video.Update();
        // Draw comes last so that the frame chosen by Update is the one uploaded, and so the one a
        // following Shown reads.
        video.Draw(m_Renderer.get(), 0, 0);
    }
};

} // namespace

// The table fixes the chunk size at its edges. 1 gives 0, 7 and 8 both give 1, and 9 gives 2. Then
// 65535 gives 8192, 65536 jumps to 32768, and 32768 stays the result even at ten million.
TEST(TheoraStream, ReadChunkFollowsTheImageSize)
{
    const uint32_t cases[][2] = {{1, 0},      {7, 1},          {8, 1},          {9, 2},
                                 {10000, 2048}, {65535, 8192}, {65536, 32768}, {10000000, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(CTheoraStream::ReadChunk(c[0]), c[1]) << c[0];
}

// The video objects' reader refuses, before its decoder is made, a coded frame over the largest
// side, by the rule the video kit applies.
TEST(TheoraStream, ACodedFrameOverTheLargestSideIsRefusedBeforeTheDecoderIsMade)
{
    // Covers the file as written, the largest allowed coded frame, one macroblock over the limit
    // on each side, and two sizes far beyond it.
    for (const zqtest::CodedFrameCase& c : zqtest::CodedFrameCases()) {
        SCOPED_TRACE(c.what);
        // CodedFrameCases gives an empty string when SetTheoraFrameSize could not rewrite the
        // header, so an empty case is a broken fixture, not a refused file.
        ASSERT_FALSE(c.bytes.empty());
        zqtest::LogCapture log;
        CTheoraStream stream;
        EXPECT_EQ(stream.LoadMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                    static_cast<uint32_t>(c.bytes.size()), "framed.ogv", false),
                  c.opens);
        // Even the 4096 x 4096 coded frame must report a 16 x 16 picture, because the picture size
        // is read apart from the coded frame's size.
        if (c.opens) {
            EXPECT_EQ(stream.GetPicture().width, 16);
            EXPECT_EQ(stream.GetPicture().height, 16);
        }
        if (c.logged) {
            // The reader puts the name passed to LoadMemory in front of each reason.
            EXPECT_TRUE(log.Contains(std::string("video framed.ogv: ") + c.logged)) << log.Text();
        }
    }
}

// Luma 16 and below maps to alpha 0, and 235 and above maps to 255. The values between are spread
// over the full range: 17 gives 1, 126 gives 128 and 234 gives 253.
TEST(YuvConversion, AlphaComesFromTheLumaRange)
{
    const int cases[][2] = {{0, 0}, {16, 0}, {17, 1}, {126, 128}, {234, 253}, {235, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CYuvConversion::AlphaOfLuma(c[0]), c[1]) << c[0];
}

// Worked example for 4:2:0, where the chroma planes are 4 x 3: pixel (5, 3) lies under chroma
// sample (2, 1), so its colour is palette[(2 + 3 * 1) % 5], which is kRed. The luma under that
// sample is written with kRed's Y as well.
TEST(YuvConversion, ChromaFollowsThePixelFormatAndOnlyThePictureIsConverted)
{
    // An 8 x 6 coded frame in planes wider than it (strides must be followed, not widths); every
    // chroma sample has its own colour, and the luma under it matches. Each pixel of the picture
    // must show the colour of the chroma sample that covers it in the frame.
    const Yuv palette[] = {kRed, kGreen, kBlue, kWhite, kBlack};
    struct Case {
        const char* format;
        int xShift, yShift;
        YuvPicture picture;
    };
    const Case cases[] = {
        {"4:2:0", 1, 1, {0, 0, 8, 6}}, {"4:2:0", 1, 1, {2, 1, 5, 4}}, {"4:2:2", 1, 0, {0, 0, 8, 6}},
        {"4:2:2", 1, 0, {1, 2, 6, 3}}, {"4:4:4", 0, 0, {0, 0, 8, 6}}, {"4:4:4", 0, 0, {3, 1, 4, 5}},
    };
    for (const Case& c : cases) {
        const int cw = 8 >> c.xShift;
        const int ch = 6 >> c.yShift;
        // Maps a luma coordinate to the chroma sample above it by the format's shifts, so all
        // pixels that share a sample get one colour.
        const auto colour = [&](int x, int y) { return palette[((x >> c.xShift) + 3 * (y >> c.yShift)) % 5]; };
        // The luma stride is 10 for a width of 8, and the chroma stride is 3 wider than its plane,
        // so a converter that steps by width reads the wrong rows.
        std::vector<unsigned char> y(10 * 6), u(static_cast<size_t>(cw + 3) * ch), v(u.size());
        for (int r = 0; r < 6; ++r)
            for (int x = 0; x < 8; ++x)
                y[static_cast<size_t>(r) * 10 + x] = colour(x, r).y;
        for (int r = 0; r < ch; ++r)
            for (int x = 0; x < cw; ++x) {
                u[static_cast<size_t>(r) * (cw + 3) + x] = colour(x << c.xShift, r << c.yShift).u;
                v[static_cast<size_t>(r) * (cw + 3) + x] = colour(x << c.xShift, r << c.yShift).v;
            }
        // Each plane is given as width, height, stride and data, following libtheora's plane
        // layout.
        th_ycbcr_buffer yuv = {{8, 6, 10, y.data()}, {cw, ch, cw + 3, u.data()}, {cw, ch, cw + 3, v.data()}};
        const YuvPicture& p = c.picture;
        // The output is packed at the picture's width with one extra sentinel pixel. Every pixel
        // starts with alpha 0x11, which shows both that Convert leaves alpha alone and whether it
        // writes past the picture.
        std::vector<uint32_t> pixels(static_cast<size_t>(p.width) * p.height + 1, 0x11000000u);
        CYuvConversion().Convert(yuv, p, pixels.data());
        for (int r = 0; r < p.height; ++r)
            for (int x = 0; x < p.width; ++x) {
                const uint32_t got = pixels[static_cast<size_t>(r) * p.width + x];
                EXPECT_EQ(got >> 24, 0x11u); // alpha untouched
                // Output pixel (x, r) must carry the colour of frame pixel (p.x + x, p.y + r), so
                // the picture offset has to be applied to all three planes.
                EXPECT_TRUE(NearRgb(got & 0xFFFFFF, ExpectedRgb(colour(p.x + x, p.y + r)), 1))
                    << c.format << " picture at " << p.x << "," << p.y << " pixel " << x << "," << r;
            }
        EXPECT_EQ(pixels.back(), 0x11000000u) << "written past the picture";
    }
}

// The colour picture sits at (1, 1) in a solid red 4 x 4 frame. The alpha picture sits at (3, 2)
// in a 6 x 5 frame, with luma 16 in its left column and 235 in its right. So pixels 0 and 2 must
// get alpha 0 and pixels 1 and 3 alpha 255, and this only works if the alpha picture's own offset
// is used.
TEST(YuvConversion, AlphaComesFromTheAlphaFramesPicture)
{
    // The alpha frame's picture lies elsewhere in its frame: its own offset counts.
    unsigned char y[4 * 4], u[2 * 2], a[6 * 5];
    std::fill(std::begin(y), std::end(y), kRed.y);
    std::fill(std::begin(u), std::end(u), kRed.u);
    unsigned char v[2 * 2];
    std::fill(std::begin(v), std::end(v), kRed.v);
    std::fill(std::begin(a), std::end(a), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            a[(r + 2) * 6 + c + 3] = static_cast<unsigned char>(c == 0 ? 16 : 235);
    th_ycbcr_buffer yuv = {{4, 4, 4, y}, {2, 2, 2, u}, {2, 2, 2, v}};
    // The same buffer backs all three planes of the alpha frame; only its luma values are set per
    // pixel.
    th_ycbcr_buffer alpha = {{6, 5, 6, a}, {3, 3, 3, a}, {3, 3, 3, a}};
    uint32_t pixels[4];
    CYuvConversion().ConvertWithAlpha(yuv, {1, 1, 2, 2}, alpha, {3, 2, 2, 2}, pixels);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixels[i] >> 24, i % 2 == 0 ? 0u : 255u) << i;
        EXPECT_TRUE(NearRgb(pixels[i] & 0xFFFFFF, ExpectedRgb(kRed), 1)) << i;
    }
}

// One file is missing and one is empty, and no log text is checked for either. One is a single
// byte and one is 10000 bytes of junk, which give no Theora stream. The last is a real video cut
// to 300 bytes, which stops inside its headers.
TEST_F(TheoraVideoTest, UnloadableFilesFail)
{
    zqtest::ScopedPack pack({{"empty.ogv", ""},
                             {"one.ogv", "O"},
                             {"junk.ogv", std::string(10000, 'j')},
                             {"cut.ogv", EncodeVideo(SolidFrames(16, 16, {kRed})).substr(0, 300)}});
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {{"missing.ogv", nullptr},
                          {"empty.ogv", nullptr},
                          {"one.ogv", "video one.ogv: no Theora stream"},
                          {"junk.ogv", "video junk.ogv: no Theora stream"},
                          {"cut.ogv", "video cut.ogv: the Theora headers are incomplete"}};
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        COpaqueVideo video;
        EXPECT_FALSE(video.LoadFromFile(c.name)) << c.name;
        EXPECT_FALSE(video.IsLoaded());
        EXPECT_EQ(video.GetWidth(), 0u);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        // Each failed video is drawn as well, and the check after the loop requires that none of
        // these draws produced a rectangle.
        video.Draw(m_Renderer.get(), 0, 0);
    }
    EXPECT_TRUE(DrawnRects().empty());
}

// Three frames are reported as 300 ms, so each frame covers 100 ms. The first draw, before any
// tick, must already show the first frame opaque, right up to the bottom right pixel.
TEST_F(TheoraVideoTest, FramesAreShownAsPlayTimeAdvances)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(32, 16, {kRed, kGreen, kBlue}))}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    EXPECT_EQ(video.GetWidth(), 32u);
    EXPECT_EQ(video.GetHeight(), 16u);
    EXPECT_EQ(video.GetDuration(), 300u);
    EXPECT_EQ(video.GetFrameCount(), 3u);

    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_EQ(Shown(video, 31, 15) >> 24, 0xFFu);
    EXPECT_TRUE(NearRgb(Shown(video, 31, 15), ExpectedRgb(kRed)));
    // Each frame follows a frame time after the one before it; taking the packet after the last
    // frame ends the video, which gives its decoder up (time 0) with the last frame shown.
    const struct {
        double step;
        uint32_t time;
        Yuv shown;
    } steps[] = {{50, 50, kRed}, {60, 110, kRed}, {50, 160, kRed}, {50, 210, kGreen}, {80, 290, kGreen}, {20, 0, kBlue}};
    for (const auto& s : steps) {
        Tick(video, s.step);
        EXPECT_EQ(video.GetTime(), s.time);
        EXPECT_TRUE(NearRgb(Shown(video, 5, 5), ExpectedRgb(s.shown))) << s.time;
    }
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_TRUE(video.HasEnded());
}

// Formats 0, 2 and 3 are libtheora's 4:2:0, 4:2:2 and 4:4:4. For example, 24 x 16 at (8, 8) is
// coded as 32 x 32, so the picture touches neither the frame's top left corner nor, on the right,
// its edge.
TEST_F(TheoraVideoTest, EveryPixelFormatShowsItsColoursAndOnlyThePicture)
{
    // Four quadrants of their own colour; the coded frame is padded to whole blocks (a 40 x 24
    // picture is coded as 48 x 32), and the picture may lie off the frame's corner.
    const Yuv quadrants[] = {kRed, kGreen, kBlue, kWhite};
    struct Case {
        int format;
        int width, height, x, y;
    };
    const Case cases[] = {{0, 40, 24, 0, 0}, {2, 32, 32, 0, 0}, {3, 32, 32, 0, 0},
                          {0, 24, 16, 8, 8},  {2, 40, 24, 4, 6}, {3, 20, 28, 10, 2}};
    for (const Case& c : cases) {
        VideoSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frames = 1;
        spec.pixelFormat = c.format;
        spec.pictureX = c.x;
        spec.pictureY = c.y;
        // The quadrant depends only on the position in the picture, so every coded frame is the
        // same.
        spec.picture = [&](int, int x, int y) { return quadrants[(x >= c.width / 2) + 2 * (y >= c.height / 2)]; };
        zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(spec)}});
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("v.ogv"));
        EXPECT_EQ(video.GetWidth(), static_cast<uint32_t>(c.width)) << c.format;
        EXPECT_EQ(video.GetHeight(), static_cast<uint32_t>(c.height)) << c.format;
        video.Draw(m_Renderer.get(), 0, 0);
        const int w = c.width, h = c.height;
        // Samples the four corners and one point well inside each quadrant, so both the plane
        // edges and the middle of each chroma region are read.
        const int points[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1},
                                 {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (const auto& pt : points) {
            const Yuv want = quadrants[(pt[0] >= w / 2) + 2 * (pt[1] >= h / 2)];
            // Coding blurs the quadrants' edges a little; a misread chroma plane is far off.
            EXPECT_TRUE(NearRgb(Shown(video, pt[0], pt[1]), ExpectedRgb(want), 12))
                << "format " << c.format << " picture " << w << "x" << h << "+" << c.x << "+" << c.y << " at "
                << pt[0] << "," << pt[1];
        }
    }
}

// The noise gives six seconds of stereo, far longer than the 300 ms of picture. Random samples
// keep the Vorbis pages from compressing small, and the check on the file's size makes sure it is
// longer than 64 KiB.
TEST_F(TheoraVideoTest, DurationIsFoundBehindALongSoundTail)
{
    // The sound runs on far past the last picture, so the file's last 64 KiB hold only sound pages.
    VideoSpec spec = SolidFrames(16, 16, {kRed, kGreen, kBlue});
    spec.audioChannels = 2;
    spec.audioRate = 44100;
    spec.audioFirst = false;
    uint32_t noise = 12345;
    for (int i = 0; i < 2 * 44100 * 6; ++i) {
        // A linear congruential step. Its top 24 bits are scaled to the range [-0.5, 0.5).
        noise = noise * 1664525u + 1013904223u;
        spec.audio.push_back(static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
    }
    const std::string bytes = EncodeVideo(spec);
    ASSERT_GT(bytes.size(), 80000u);
    zqtest::ScopedPack pack({{"v.ogv", bytes}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    EXPECT_EQ(video.GetDuration(), 300u);
    EXPECT_EQ(video.GetFrameCount(), 3u);
    video.Draw(m_Renderer.get(), 0, 0);
    // A time of 250 falls in the third frame's span of 200 to 300, so the draw after the seek must
    // show blue.
    video.MoveToTime(250);
    EXPECT_EQ(video.GetTime(), 250u);
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(NearRgb(Shown(video, 0, 0), ExpectedRgb(kBlue)));
}

// The first draw uses the default size and gets the surface's 32 x 16. The second asks for a width
// of 100 and a height of -1, and gets 100 x 16.
TEST_F(TheoraVideoTest, DrawUsesTheSurfaceSizeForNegativeSides)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(32, 16, {kRed}))}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    video.Draw(m_Renderer.get(), 10, 20);
    video.Draw(m_Renderer.get(), 1, 2, 100, -1);
    const auto rects = DrawnRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].width, 32.0f);
    EXPECT_FLOAT_EQ(rects[0].height, 16.0f);
    EXPECT_FLOAT_EQ(rects[1].x, 1.0f);
    EXPECT_FLOAT_EQ(rects[1].width, 100.0f);
    EXPECT_FLOAT_EQ(rects[1].height, 16.0f);
}

// The pause count is traced step by step. Pause, Pause, Resume leaves it at 1, so the video is
// held at 0. Another Resume brings it to 0, so 40 ms plays. A third Resume takes it to -1, and the
// video is held at 40 again. A Pause brings it back to 0, so play resumes and reaches 80.
TEST_F(TheoraVideoTest, PausesNestAndAnUnmatchedResumeHoldsTheVideo)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen, kBlue}))}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    video.Pause();
    video.Pause();
    video.Resume();
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 0u);
    video.Resume();
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 40u);
    video.Resume();
    EXPECT_EQ(video.GetPauseCount(), -1);
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 40u);
    video.Pause();
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 80u);
}

// Four frames last 400 ms. A seek to 401 is past the end, so the time stays at 0. A seek to 400 is
// accepted and shows the last frame, white.
TEST_F(TheoraVideoTest, SeekingMovesBothWaysWithinTheDuration)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen, kBlue, kWhite}))}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    video.Draw(m_Renderer.get(), 0, 0);
    video.MoveToTime(401);
    EXPECT_EQ(video.GetTime(), 0u);
    video.MoveToTime(0);
    EXPECT_EQ(video.GetTime(), 0u);

    // The frame decoded by the seek is shown by the next draw.
    video.MoveToTime(250);
    EXPECT_EQ(video.GetTime(), 250u);
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(NearRgb(Shown(video, 0, 0), ExpectedRgb(kBlue)));
    video.MoveToTime(50);
    EXPECT_EQ(video.GetTime(), 50u);
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(NearRgb(Shown(video, 0, 0), ExpectedRgb(kRed)));
    video.MoveToTime(400);
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(NearRgb(Shown(video, 0, 0), ExpectedRgb(kWhite)));
}

// The first video runs two 100 ms frames without looping, ticking up to ten times at 50 ms. The
// second loops and is ticked 600 ms against a 200 ms duration, so it must wrap at least once.
TEST_F(TheoraVideoTest, VideoEndsByItselfOrLoops)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}))}});
    {
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("v.ogv"));
        for (int i = 0; i < 10 && video.IsLoaded(); ++i)
            Tick(video, 50);
        EXPECT_FALSE(video.IsLoaded());
        EXPECT_TRUE(video.HasEnded());
        // The surface stays until Release; nothing is drawn any more.
        EXPECT_EQ(video.GetWidth(), 16u);
        // Clears the draws made by the ticks, so that the next check sees only the draw made after
        // the end.
        DrawnRects();
        video.Draw(m_Renderer.get(), 0, 0);
        EXPECT_TRUE(DrawnRects().empty());
        video.Release();
        EXPECT_EQ(video.GetWidth(), 0u);
    }
    {
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("v.ogv"));
        video.CycleAfterEnd(true);
        bool restarted = false;
        uint32_t last = 0;
        for (int i = 0; i < 12; ++i) {
            Tick(video, 50);
            ASSERT_TRUE(video.IsLoaded());
            // A play time lower than the one before it marks the wrap, and the tick that wraps
            // must land 50 ms into the new run.
            if (video.GetTime() < last) {
                restarted = true;
                EXPECT_EQ(video.GetTime(), 50u);
                video.Draw(m_Renderer.get(), 0, 0);
            }
            last = video.GetTime();
        }
        EXPECT_TRUE(restarted);
    }
}

// Pixel (31, 31) exists only if the surface grew from the ended 16 x 16 video to 32 x 32.
TEST_F(TheoraVideoTest, ReloadingAfterTheEndFitsTheSurfaceToTheNewVideo)
{
    zqtest::ScopedPack pack({{"big.ogv", EncodeVideo(SolidFrames(32, 32, {kRed}))},
                             {"small.ogv", EncodeVideo(SolidFrames(16, 16, {kGreen}))}});
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("small.ogv"));
    for (int i = 0; i < 10 && video.IsLoaded(); ++i)
        Tick(video, 50);
    ASSERT_FALSE(video.IsLoaded());
    ASSERT_TRUE(video.LoadFromFile("big.ogv"));
    EXPECT_EQ(video.GetWidth(), 32u);
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(NearRgb(Shown(video, 31, 31), ExpectedRgb(kRed)));
    // Loading over a loaded video replaces it.
    ASSERT_TRUE(video.LoadFromFile("small.ogv"));
    EXPECT_EQ(video.GetWidth(), 16u);
}

// The mask's black left half must give alpha 0 and its white right half alpha 255, while the
// colour still comes from the green file. A 16 x 16 alpha file against a 32 x 16 colour file is
// refused and logged, and a missing alpha file is refused too.
TEST_F(TheoraVideoTest, TranslucentVideoTakesAlphaFromTheSecondFile)
{
    VideoSpec mask;
    mask.width = 32;
    mask.height = 16;
    mask.frames = 2;
    mask.picture = [](int, int x, int) { return x < 16 ? kBlack : kWhite; };
    zqtest::ScopedPack pack({{"c.ogv", EncodeVideo(SolidFrames(32, 16, {kGreen, kGreen}))},
                             {"a.ogv", EncodeVideo(mask)},
                             {"small.ogv", EncodeVideo(SolidFrames(16, 16, {kWhite}))}});
    CTranslucentVideo video;
    ASSERT_TRUE(video.LoadFromFile("c.ogv", "a.ogv"));
    video.Draw(m_Renderer.get(), 0, 0);
    EXPECT_EQ(Shown(video, 3, 3) >> 24, 0u);
    EXPECT_EQ(Shown(video, 28, 3) >> 24, 255u);
    EXPECT_TRUE(NearRgb(Shown(video, 28, 3), ExpectedRgb(kGreen)));

    zqtest::LogCapture log;
    CTranslucentVideo other;
    EXPECT_FALSE(other.LoadFromFile("c.ogv", "small.ogv"));
    EXPECT_TRUE(log.Contains("video c.ogv: the alpha video small.ogv differs in size"));
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_FALSE(other.LoadFromFile("c.ogv", "missing.ogv"));
}
