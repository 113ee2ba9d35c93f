/*
 * Tests a video player that decodes Theora clips built in memory by an encoder and served through
 * a scoped file pack. The fixture's shared timer is advanced by Frame, and each player reads it in
 * Update, so a test only sees a new frame after a Step. The tests cover failed loads, frame timing
 * and the texture, draw sizes, and two ways to get alpha: a mask in the lower half, or a second
 * video. They also cover Release and reloading, the static active player, group timers, the memmap
 * data source, and volume clamping.
 */
#include "engine/core/Timer.h"
#include "engine/media/MemMapDataSource.h"
#include "engine/media/VideoPlayer.h"
#include "media/MediaTestSupport.h"
#include "media/VideoEncoder.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

using zq::graphics::CVideoPlayer;
using zqtest::EncodeVideo;
using zqtest::ExpectedRgb;
using zqtest::NearRgb;
using zqtest::SolidFrames;
using zqtest::VideoSpec;
using zqtest::Yuv;
using zqtest::kRed;
using zqtest::kGreen;
using zqtest::kBlack;
using zqtest::kWhite;

namespace {


// Step with 0 ms is how a test puts the first frame on the texture, because the surface stays
// zeroed until an Update runs.
class VideoPlayerTest : public zqtest::MediaTest {
protected:
    // Pixel (x, y) of what the player's surface holds now.
    uint32_t Pixel(const CVideoPlayer& player, int x, int y)
    {
        return SurfacePixel(player.GetTexture().GetSurface(), x, y);
    }

    // A step of the player's timer, then the player's update.
    void Step(CVideoPlayer& player, double ms)
    {
        Frame(ms);
        player.Update();
    }
};

// A picture whose left half is one colour and right half another.
VideoSpec Halves(int width, int height, Yuv left, Yuv right, int frames = 2)
{
    VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    // The lambda copies width, so the split sits at width / 2: for 16 columns, 0–7 take left and
    // 8–15 take right. The frame index and y are ignored, so every frame looks the same.
    spec.picture = [=](int, int x, int) { return x < width / 2 ? left : right; };
    return spec;
}

} // namespace

// With no file in the pack, the load fails and logs the path. Every getter then reads zero, and
// Update and Draw run without drawing anything.
TEST_F(VideoPlayerTest, MissingFileLeavesThePlayerReleased)
{
    zqtest::ScopedPack pack({});
    zqtest::LogCapture log;
    CVideoPlayer player;
    EXPECT_FALSE(player.LoadFromFile("videos/none.ogv"));
    EXPECT_TRUE(log.Contains("video file not found: videos/none.ogv"));
    EXPECT_EQ(player.GetWidth(), 0);
    EXPECT_EQ(player.GetHeight(), 0);
    EXPECT_EQ(player.GetTime(), 0.0f);
    EXPECT_EQ(player.GetDuration(), 0.0f);
    EXPECT_FALSE(player.IsTransparent(0, 0));
    player.Update();
    player.Draw(m_Renderer.get(), 0, 0);
    EXPECT_TRUE(DrawnRects().empty());
}

TEST_F(VideoPlayerTest, DamagedFileIsRefusedWithALogLine)
{
    // 3000 bytes of 'q' hold no Theora stream. The refusal must leave no clip registered in m_Kit.
    zqtest::ScopedPack pack({{"videos/bad.ogv", std::string(3000, 'q')}});
    zqtest::LogCapture log;
    CVideoPlayer player;
    EXPECT_FALSE(player.LoadFromFile("videos/bad.ogv"));
    EXPECT_TRUE(log.Contains("video memmap: no Theora stream"));
    EXPECT_EQ(m_Kit->GetClipCount(), 0u);
}

TEST_F(VideoPlayerTest, FramesReachTheTextureAsTheirTimeComes)
{
    // Two solid frames give a 200 ms duration, so each frame shows for 100 ms. At t = 0 and t = 60
    // the texture still holds red, and at t = 120 it holds green.
    zqtest::ScopedPack pack({{"videos/v.ogv", EncodeVideo(SolidFrames(20, 10, {kRed, kGreen}))}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("videos/v.ogv"));
    EXPECT_EQ(player.GetWidth(), 20);
    EXPECT_EQ(player.GetHeight(), 10);
    EXPECT_FLOAT_EQ(player.GetDuration(), 200.0f);
    EXPECT_EQ(player.GetTexture().GetWidth(), 20);
    // Zeroed until the first frame.
    EXPECT_EQ(Pixel(player, 0, 0), 0u);

    Step(player, 0.0);
    EXPECT_TRUE(NearRgb(Pixel(player, 19, 9), ExpectedRgb(kRed)));
    Step(player, 60.0);
    EXPECT_TRUE(NearRgb(Pixel(player, 19, 9), ExpectedRgb(kRed)));
    EXPECT_FLOAT_EQ(player.GetTime(), 60.0f);
    Step(player, 60.0);
    EXPECT_TRUE(NearRgb(Pixel(player, 0, 0), ExpectedRgb(kGreen)));
    // An opaque video has no transparent pixels.
    EXPECT_FALSE(player.IsTransparent(0, 0));
}

TEST_F(VideoPlayerTest, DrawStretchesOrUsesTheVideoSize)
{
    // The alpha load treats the lower half as a mask, so a 16x24 video reports a height of 12.
    // Draw without a size uses 16x12, and Draw with a size stretches to 300x200.
    VideoSpec spec = Halves(16, 24, kRed, kGreen);
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(spec)}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFileAlpha("v.ogv"));
    EXPECT_EQ(player.GetHeight(), 12);
    player.Draw(m_Renderer.get(), 10, 20);
    player.Draw(m_Renderer.get(), 1, 2, 300, 200);
    const auto rects = DrawnRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].x, 10.0f);
    EXPECT_FLOAT_EQ(rects[0].y, 20.0f);
    EXPECT_FLOAT_EQ(rects[0].width, 16.0f);
    EXPECT_FLOAT_EQ(rects[0].height, 12.0f);
    EXPECT_FLOAT_EQ(rects[1].width, 300.0f);
    EXPECT_FLOAT_EQ(rects[1].height, 200.0f);
}

TEST_F(VideoPlayerTest, PackedAlphaTakesTheMaskFromTheLowerHalf)
{
    // Upper half: the picture, red. Lower half: the mask, black on the left, white on the right.
    VideoSpec spec;
    // The first 16 rows are the red picture and the last 16 rows are the mask. The texture keeps
    // only the picture's height.
    spec.width = 16;
    spec.height = 32;
    spec.frames = 1;
    spec.picture = [](int, int x, int y) { return y < 16 ? kRed : (x < 8 ? kBlack : kWhite); };
    zqtest::ScopedPack pack({{"packed.ogv", EncodeVideo(spec)}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFileAlpha("packed.ogv"));
    EXPECT_EQ(player.GetTexture().GetHeight(), 16);
    Step(player, 0.0);
    const auto* buffer = player.GetTexture().GetSurface()->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    // Away from the coding's edges between the halves.
    EXPECT_EQ(buffer[2 * 16 + 2] >> 24, 0u);
    EXPECT_EQ(buffer[2 * 16 + 13] >> 24, 255u);
    EXPECT_TRUE(NearRgb(buffer[2 * 16 + 13] & 0xFFFFFF, ExpectedRgb(kRed)));
    EXPECT_TRUE(player.IsTransparent(2, 2));
    EXPECT_FALSE(player.IsTransparent(13, 2));
    // Coordinates outside the texture, negative or equal to the height, read as not transparent.
    EXPECT_FALSE(player.IsTransparent(-1, 2));
    EXPECT_FALSE(player.IsTransparent(2, 16));
}

TEST_F(VideoPlayerTest, SeparateAlphaVideoMasksTheColourVideo)
{
    // In the alpha video, white on the left gives opaque pixels and black on the right gives
    // transparent ones. small.ogv is 16x8 against the 16x16 colour video, to force a size
    // mismatch.
    zqtest::ScopedPack pack({{"c.ogv", EncodeVideo(SolidFrames(16, 16, {kGreen, kGreen}))},
                             {"a.ogv", EncodeVideo(Halves(16, 16, kWhite, kBlack))},
                             {"small.ogv", EncodeVideo(SolidFrames(16, 8, {kBlack}))}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("c.ogv", "a.ogv"));
    Step(player, 0.0);
    EXPECT_FALSE(player.IsTransparent(2, 5));
    EXPECT_TRUE(player.IsTransparent(13, 5));
    EXPECT_TRUE(NearRgb(Pixel(player, 2, 5) & 0xFFFFFF, ExpectedRgb(kGreen)));

    zqtest::LogCapture log;
    // A failed load also drops what the player held before, so the width falls back to 0 and no
    // clip remains.
    EXPECT_FALSE(player.LoadFromFile("c.ogv", "missing.ogv"));
    EXPECT_EQ(player.GetWidth(), 0);
    EXPECT_EQ(m_Kit->GetClipCount(), 0u);
    EXPECT_FALSE(player.LoadFromFile("c.ogv", "small.ogv"));
    EXPECT_TRUE(log.Contains("alpha video small.ogv differs in size from c.ogv"));
    EXPECT_EQ(m_Kit->GetClipCount(), 0u);
}

TEST_F(VideoPlayerTest, ReleaseGivesUpTheSurface)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed}))}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    zq::graphics::CSurface* surface = const_cast<zq::graphics::CSurface*>(player.GetTexture().GetSurface());
    // The surface has two uses while loaded, and Release drops them to zero and clears the
    // texture's surface pointer.
    EXPECT_EQ(surface->GetUseCount(), 2u);
    player.Release();
    EXPECT_EQ(surface->GetUseCount(), 0u);
    EXPECT_EQ(player.GetTexture().GetSurface(), nullptr);
    EXPECT_EQ(m_Kit->GetClipCount(), 0u);
    // Loading again starts over.
    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    // After two loads in a row there is one clip, so a load first gives up the previous clip.
    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    EXPECT_EQ(m_Kit->GetClipCount(), 1u);
}

TEST_F(VideoPlayerTest, ActivePlayerIsTheLastConstructedAndPausesItsClips)
{
    zqtest::ScopedPack pack({{"c.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}))},
                             {"a.ogv", EncodeVideo(SolidFrames(16, 16, {kWhite, kWhite}))}});
    auto first = std::make_unique<CVideoPlayer>();
    auto second = std::make_unique<CVideoPlayer>();
    // The most recently constructed player becomes the active one.
    EXPECT_EQ(CVideoPlayer::GetActive(), second.get());
    ASSERT_TRUE(second->LoadFromFile("c.ogv", "a.ogv"));
    Step(*second, 50.0);
    CVideoPlayer::PauseActive();
    // While paused, the 100 ms step leaves the time at 50. After resuming, the next 100 ms step
    // brings it to 150.
    Step(*second, 100.0);
    EXPECT_FLOAT_EQ(second->GetTime(), 50.0f);
    CVideoPlayer::ResumeActive();
    Step(*second, 100.0);
    EXPECT_FLOAT_EQ(second->GetTime(), 150.0f);

    // Destroying the earlier player leaves no active player, even though the second one was
    // active.
    first.reset();
    EXPECT_EQ(CVideoPlayer::GetActive(), nullptr);
    // Without an active player both do nothing.
    CVideoPlayer::PauseActive();
    Step(*second, 10.0);
    EXPECT_FLOAT_EQ(second->GetTime(), 160.0f);
}

TEST_F(VideoPlayerTest, PlayersStepOnlyTheirOwnClips)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}))}});
    CVideoPlayer a;
    CVideoPlayer b;
    ASSERT_TRUE(a.LoadFromFile("v.ogv"));
    ASSERT_TRUE(b.LoadFromFile("v.ogv"));
    // One Frame of 40 ms followed by both Updates gives each player 40 ms, not 80. Each player
    // steps only its own clip.
    Frame(40.0);
    a.Update();
    b.Update();
    EXPECT_FLOAT_EQ(a.GetTime(), 40.0f);
    EXPECT_FLOAT_EQ(b.GetTime(), 40.0f);
}

TEST_F(VideoPlayerTest, PlayerTimerFollowsItsGroup)
{
    zqtest::ScopedPack pack({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}))}});
    zq::core::CGroupTimer* group = zq::core::CTimeManager::Instance().AttachGroupTimer("video", nullptr);
    CVideoPlayer player(group);
    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    EXPECT_EQ(player.GetTimer()->GetGroup(), group);
    // With the group paused, the player's time stays at 0 through a 30 ms step.
    group->Pause(true);
    Step(player, 30.0);
    EXPECT_EQ(player.GetTime(), 0.0f);
}

TEST(MemMapDataSource, ReadsTheFileImageInPieces)
{
    // Read returns the number of bytes it copied and stops at the end of the file. After 4 bytes,
    // a request for 8 gets 6, then 0. Seeking to 8 gets 2. Seeking to 50 or asking for a negative
    // length gets 0.
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"f.bin", "0123456789"}});
    zq::graphics::CMemMapDataSource source;
    EXPECT_FALSE(source.Open("none.bin"));
    ASSERT_TRUE(source.Open("f.bin"));
    EXPECT_EQ(source.Size(), 10u);
    EXPECT_EQ(source.Repr(), "memmap");
    char buffer[8] = {};
    EXPECT_EQ(source.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(source.Tell(), 4u);
    EXPECT_EQ(source.Read(buffer, 8), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(source.Read(buffer, 8), 0);
    source.Seek(8);
    EXPECT_EQ(source.Read(buffer, 8), 2);
    source.Seek(50);
    EXPECT_EQ(source.Read(buffer, 8), 0);
    EXPECT_EQ(source.Read(buffer, -1), 0);
}

TEST(VideoVolume, IsKeptWithinItsRange)
{
    // Each pair is an input and the volume read back: values are clamped to 0–100, so 150 gives
    // 100 and -3 gives 0.
    const float cases[][2] = {{0.0f, 0.0f}, {55.5f, 55.5f}, {150.0f, 100.0f}, {-3.0f, 0.0f}};
    for (const auto& c : cases) {
        zq::graphics::SetVideoVolume(c[0]);
        EXPECT_EQ(zq::graphics::GetVideoVolume(), c[1]);
    }
    // The volume is global, so the test puts it back to 0 before other tests run.
    zq::graphics::SetVideoVolume(0.0f);
}
