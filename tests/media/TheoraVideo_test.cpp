#include "engine/media/OpaqueVideo.h"
#include "engine/media/TranslucentVideo.h"
#include "engine/media/YuvConversion.h"
#include "media/MediaTestSupport.h"
#include "media/VideoEncoder.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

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


class TheoraVideoTest : public zqtest::MediaTest {
protected:
    // Pixel (x, y) of the video's surface as uploaded.
    uint32_t Shown(CTheoraVideo& video, int x, int y)
    {
        return SurfacePixel(video.GetTexture().GetSurface(), x, y);
    }

    // One frame of the application: time, then the video's update and draw.
    void Tick(CTheoraVideo& video, double ms)
    {
        Frame(ms);
        video.Update();
        video.Draw(m_Renderer.get(), 0, 0);
    }
};

} // namespace

TEST(TheoraStream, ReadChunkFollowsTheImageSize)
{
    const uint32_t cases[][2] = {{1, 0},      {7, 1},          {8, 1},          {9, 2},
                                 {10000, 2048}, {65535, 8192}, {65536, 32768}, {10000000, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(CTheoraStream::ReadChunk(c[0]), c[1]) << c[0];
}

TEST(YuvConversion, AlphaComesFromTheLumaRange)
{
    const int cases[][2] = {{0, 0}, {16, 0}, {17, 1}, {126, 128}, {234, 253}, {235, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CYuvConversion::AlphaOfLuma(c[0]), c[1]) << c[0];
}

TEST(YuvConversion, EachTwoByTwoBlockTakesItsChromaSample)
{
    // A 4 x 4 frame in planes wider than the picture: strides must be followed, not widths.
    const Yuv blocks[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    unsigned char y[4 * 8], u[2 * 5], v[2 * 5], a[4 * 6];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            y[r * 8 + c] = blocks[r / 2][c / 2].y;
            a[r * 6 + c] = static_cast<unsigned char>(c == 0 ? 16 : 235);
        }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            u[r * 5 + c] = blocks[r][c].u;
            v[r * 5 + c] = blocks[r][c].v;
        }
    th_ycbcr_buffer yuv = {{4, 4, 8, y}, {2, 2, 5, u}, {2, 2, 5, v}};
    th_ycbcr_buffer alpha = {{4, 4, 6, a}, {2, 2, 3, a}, {2, 2, 3, a}};
    const CYuvConversion conversion;
    uint32_t pixels[16];
    std::fill(std::begin(pixels), std::end(pixels), 0x11000000u);
    conversion.Convert(yuv, pixels);
    for (int i = 0; i < 16; ++i) {
        const Yuv want = blocks[i / 8][(i % 4) / 2];
        EXPECT_EQ(pixels[i] >> 24, 0x11u) << i; // alpha untouched
        EXPECT_TRUE(NearRgb(pixels[i] & 0xFFFFFF, ExpectedRgb(want), 1)) << i;
    }
    conversion.ConvertWithAlpha(yuv, alpha, pixels);
    EXPECT_EQ(pixels[4] >> 24, 0u);
    EXPECT_EQ(pixels[5] >> 24, 255u);
    EXPECT_TRUE(NearRgb(pixels[5] & 0xFFFFFF, ExpectedRgb(kRed), 1));
}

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
        video.Draw(m_Renderer.get(), 0, 0);
    }
    EXPECT_TRUE(DrawnRects().empty());
}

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
