/*
 * Tests how sound follows the engine's media: a Flash movie's declared sound, an opaque video's
 * attached sound, and a video's own track played through CBassInterface streams. MediaSoundTest
 * builds on the audio fixture. It switches graphics to the recording backend with a fresh device
 * and gives a worker-less video kit the CBassInterface factory, then undoes all of it in reverse
 * on teardown. Time moves only when a test calls Frame and Mix, so clocks and stream contents are
 * checked exactly. TrackRecorder takes a clip's decoded track whole, giving the reference that a
 * stream's mixed output must match sample for sample.
 */
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/TextureManager.h"
#include "engine/media/BassInterface.h"
#include "engine/media/Flash.h"
#include "engine/media/OpaqueVideo.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"
#include "engine/platform/video/TheoraVideoManager.h"
#include "engine/sound/AudioLibrary.h"
#include "fuzz/VideoFileCheck.h"
#include "media/FakeFlash.h"
#include "media/VideoEncoder.h"
#include "sound/AudioTestSupport.h"
#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zq::graphics;
using zq::platform::audio::kActivePaused;
using zq::platform::audio::kActivePlaying;
using zq::platform::audio::kAttribVolume;
using zq::platform::video::TheoraAudioInterface;
using zq::platform::video::TheoraAudioInterfaceFactory;
using zq::platform::video::TheoraVideoClip;
using zq::platform::video::TheoraVideoManager;
using zqtest::EncodeVideo;
using zqtest::SolidFrames;
using zqtest::VideoSpec;
using zqtest::Yuv;
using zqtest::kRed;

namespace {

// Keeps a clip's sound, interleaved, and takes all of it.
class TrackRecorder : public TheoraAudioInterface {
public:
    TrackRecorder(TheoraVideoClip* clip, int channels, int frequency, std::vector<float>& samples)
        : TheoraAudioInterface(clip, channels, frequency), m_Samples(samples)
    {
    }
    // Interleaves the planar input frame by frame, so two channels become L0 R0 L1 R1. Returning
    // frames reports every frame as taken.
    int InsertData(const float* const* channels, int frames) override
    {
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < m_Channels; ++c)
                m_Samples.push_back(channels[c][i]);
        return frames;
    }

private:
    // Refers to the factory's samples vector, which must outlive the recorder.
    std::vector<float>& m_Samples;
};

class TrackRecorderFactory : public TheoraAudioInterfaceFactory {
public:
    std::vector<float> samples;
    TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) override
    {
        // Every recorder this factory makes appends to the same samples vector.
        return new TrackRecorder(clip, channels, frequency, samples);
    }
};

TheoraVideoClip* OpenClip(TheoraVideoManager& kit, const std::string& bytes)
{
    // Opens a clip over the given bytes, with pictures asked for in BGRX.
    return kit.CreateVideoClip(
        new zqfuzz::VideoBytesSource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        zq::platform::video::TH_BGRX);
}


// The audio manager with its library mixing on request, the recording graphics device, and a
// video kit without workers whose clips get CBassInterfaces.
class MediaSoundTest : public zqtest::AudioFixture {
protected:
    void SetUp() override
    {
        zqtest::AudioFixture::SetUp();
        using namespace zq::platform::gfx;
        // The previous backend is kept so TearDown can restore it for later tests.
        m_PreviousBackend = CGfxDriver::GetDefaultBackend();
        CGfxDriver::SetDefaultBackend(Backend::Recording);
        // The recording setup is reset and any earlier device released before a new one is made,
        // so each test starts on a fresh device.
        CRecordingDriver::ResetSetup();
        CDirect3D::Instance().Release(false);
        ASSERT_TRUE(CDirect3D::Instance().CreateDevice(0, 0, 0, false));
        m_Kit = std::make_unique<TheoraVideoManager>(0);
        // Every clip this kit makes gets its sound interface from m_Factory.
        m_Kit->SetAudioInterfaceFactory(&m_Factory);
        // Full video volume keeps mixed samples equal to the track, which the exact comparisons
        // below rely on.
        SetVideoVolume(100.0f);
    }

    void TearDown() override
    {
        // The kit is destroyed first, before the volume, textures, device and audio fixture it was
        // set up on.
        m_Kit.reset();
        SetVideoVolume(0.0f);
        zq::core::CTextureManager::DestroyInstance();
        CDirect3D::Instance().Release(false);
        zq::platform::gfx::CRecordingDriver::ResetSetup();
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(m_PreviousBackend);
        zqtest::AudioFixture::TearDown();
    }

    // The files and one declared sound "music", a long one, in one pack.
    void DeclareWith(zqtest::ScopedPack::Files files)
    {
        // 44100 * 4 samples of constant 0.25, long enough to keep playing through each test's
        // frames.
        files.emplace_back("sounds/music.wav", zqtest::MakeConstantWav(0.25f, 44100 * 4));
        // Declared at volume 80, the value GetSoundVolume and unmute report.
        Declare(files, Sound("music", "sounds/music.wav", "volume=\"80\""));
    }

    static std::string VideoWithSound(int frames, int rate, const std::vector<float>& stereo)
    {
        // 16x16 red pictures, one per frame, carrying the given interleaved stereo track at the
        // given rate.
        VideoSpec spec = SolidFrames(16, 16, std::vector<Yuv>(static_cast<size_t>(frames), kRed));
        spec.audioChannels = 2;
        spec.audioRate = rate;
        spec.audio = stereo;
        return EncodeVideo(spec);
    }

    zq::platform::gfx::Backend m_PreviousBackend = zq::platform::gfx::Backend::OpenGL;
    CBassInterfaceFactory m_Factory;
    std::unique_ptr<TheoraVideoManager> m_Kit;
};

} // namespace

TEST_F(MediaSoundTest, FlashMovieSoundFollowsTheMovie)
{
    DeclareWith({});
    zqtest::FakeFlashFactory flashFactory;
    CFlash flash(L"/a.swf", 8, 8, zq::String<char, 88>("music"));
    // The declared sound starts with the movie, so its handle is nonzero and it is playing right
    // after construction.
    const unsigned handle = static_cast<unsigned>(flash.GetSoundHandle());
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ActiveState(handle), kActivePlaying);
    EXPECT_FLOAT_EQ(flash.GetSoundVolume(), 80.0f);

    // Mute sets the sound's volume to 0. Unmute restores the declared 80.
    flash.SetMute(true);
    EXPECT_FLOAT_EQ(Manager().GetVolume(handle), 0.0f);
    flash.SetMute(false);
    EXPECT_FLOAT_EQ(Manager().GetVolume(handle), 80.0f);

    // PauseAll pauses and resumes the movie's sound along with the movie.
    CFlash::PauseAll(true);
    EXPECT_EQ(ActiveState(handle), kActivePaused);
    CFlash::PauseAll(false);
    EXPECT_EQ(ActiveState(handle), kActivePlaying);
    // Stop ends the sound, which is gone once 10 ms of frames have run.
    flash.Stop();
    Frame(10);
    EXPECT_EQ(Live(handle), nullptr);

    // A movie without a declared sound plays none.
    CFlash quiet(L"/b.swf", 8, 8, zq::String<char, 88>());
    EXPECT_EQ(quiet.GetSoundHandle(), 0);

    // A movie that goes takes its sound with it.
    auto playing = std::make_unique<CFlash>(L"/c.swf", 8, 8, zq::String<char, 88>("music"));
    const unsigned other = static_cast<unsigned>(playing->GetSoundHandle());
    ASSERT_NE(Live(other), nullptr);
    playing.reset();
    Frame(10);
    EXPECT_EQ(Live(other), nullptr);
}

TEST_F(MediaSoundTest, VideoObjectSoundPausesLoopsAndStopsWithTheVideo)
{
    DeclareWith({{"v.ogv", EncodeVideo(SolidFrames(16, 16, {kRed, kRed, kRed}))}});
    COpaqueVideo video;
    EXPECT_FALSE(video.AttachSound("music")); // not loaded yet
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    EXPECT_FALSE(video.AttachSound("no_such_sound"));
    ASSERT_TRUE(video.AttachSound("music"));
    const unsigned sound = video.GetSound();
    ASSERT_NE(Live(sound), nullptr);
    // A freshly attached sound plays once, with repeat count 1.
    EXPECT_EQ(Live(sound)->GetRepeatCount(), 1);

    // Pauses nest: two pauses need two resumes before the sound is unpaused.
    video.Pause();
    video.Pause();
    video.Resume();
    EXPECT_TRUE(Live(sound)->IsPaused());
    video.Resume();
    EXPECT_FALSE(Live(sound)->IsPaused());

    // Looping the video makes its sound repeat without end, with repeat count -1.
    video.CycleAfterEnd(true);
    EXPECT_EQ(Live(sound)->GetRepeatCount(), -1);
    // Seeking the video to 200 ms moves its sound there too, within 1 ms.
    video.MoveToTime(200);
    EXPECT_NEAR(Live(sound)->GetPosition(), 200.0, 1.0);

    // Releasing the video frees its sound once frames run.
    video.Release();
    Frame(10);
    EXPECT_EQ(Live(sound), nullptr);
}

TEST_F(MediaSoundTest, PlayerClockIsTheSoundsPlayingPosition)
{
    std::vector<float> stereo;
    // One second at 44100: a sine on the left and silence on the right.
    for (int i = 0; i < 44100; ++i) {
        stereo.push_back(0.5f * static_cast<float>(std::sin(i * 0.05)));
        stereo.push_back(0.0f);
    }
    DeclareWith({{"s.ogv", VideoWithSound(10, 44100, stereo)}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("s.ogv"));
    // At frame 0, with nothing mixed, the clock reads 0.
    Frame(0);
    player.Update();
    EXPECT_EQ(player.GetTime(), 0.0f);
    // The sound plays 100 ms; the video's clock follows it, whatever the frame step says.
    Mix(4410);
    // The 20 ms frame step differs from the 100 ms mixed (4410 / 44100), so the 100 ms reading
    // shows that the clock takes the sound's position.
    Frame(20);
    player.Update();
    EXPECT_NEAR(player.GetTime(), 100.0f, 0.5f);
    // While paused, 100 ms more of mixing leaves the clock at 100.
    CVideoPlayer::PauseActive();
    Mix(4410);
    player.Update();
    EXPECT_NEAR(player.GetTime(), 100.0f, 0.5f);
    // After resuming, 4410 more frames bring the clock to 200 ms.
    CVideoPlayer::ResumeActive();
    Mix(4410);
    player.Update();
    EXPECT_NEAR(player.GetTime(), 200.0f, 0.5f);
}

TEST_F(MediaSoundTest, PicturesAfterAShortSoundTrackComeOnTheUpdatesClock)
{
    // Made by ffmpeg: 3 s of pictures at 10 frames a second with 1 s of sound.
    const std::string bytes =
        zqtest::ReadFile(zqtest::TestDataPath("video_file") + "/valid-sound-shorter-than-pictures.ogv");
    ASSERT_FALSE(bytes.empty());
    DeclareWith({{"short.ogv", bytes}});
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("short.ogv"));
    // The duration comes from the pictures, 30 at 10 a second = 3000 ms, not from the 1 s of
    // sound.
    EXPECT_FLOAT_EQ(player.GetDuration(), 3000.0f);
    Frame(0);
    player.Update();
    // Steps of 100 ms, the sound mixed as far: its position is the clock while it lasts; once it has
    // played out the clock goes on by the steps to the last picture, and a pause still holds it.
    for (int step = 1; step <= 40; ++step) {
        // At step 20, an extra 100 ms of mixing and frame time passes while paused. The clock
        // holds at 1900 ms, so the expected times below skip that step.
        if (step == 20) {
            CVideoPlayer::PauseActive();
            Mix(4410);
            Frame(100);
            player.Update();
            EXPECT_NEAR(player.GetTime(), 1900.0f, 0.5f);
            CVideoPlayer::ResumeActive();
        }
        Mix(4410);
        Frame(100);
        player.Update();
        // Expected time is 100 ms per step, capped at 3000 ms, the last picture, which holds from
        // step 30 to step 40.
        EXPECT_NEAR(player.GetTime(), std::min(100.0f * static_cast<float>(step), 3000.0f), 0.5f) << step;
    }
}

TEST_F(MediaSoundTest, MoreThanABufferOfSamplesReachesTheStreamInOrder)
{
    // A stream with no clip behind it, for 2 channels at 44100. Its capacity is two buffers of
    // kBufferFrames.
    auto interface = std::make_unique<CBassInterface>(nullptr, 2, 44100);
    ASSERT_NE(interface->GetStream(), 0u);
    EXPECT_EQ(interface->GetCapacity(), 2 * CBassInterface::kBufferFrames);
    // 44100 + 10000 = 54100 frames. The left channel is i/100000 and the right its negative, so
    // any sample landing at the wrong place shows as a wrong value.
    const int frames = 44100 + 10000;
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(i) / 100000.0f;
        right[i] = -left[i];
    }
    const float* channels[] = {left.data(), right.data()};
    interface->InsertData(channels, frames);
    const std::vector<float> out = Mix(frames);
    // Every 997th frame is checked, a prime step that falls at varied offsets inside buffers, and
    // the last frame is checked on its own.
    for (int i = 0; i < frames; i += 997) {
        EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], right[i]) << i;
    }
    EXPECT_FLOAT_EQ(out[2 * (frames - 1)], left[frames - 1]);
}

TEST_F(MediaSoundTest, VideoVolumeReachesTheStream)
{
    // The volume is set before the stream is made, so the stream starts at 40/100 = 0.4.
    SetVideoVolume(40.0f);
    auto interface = std::make_unique<CBassInterface>(nullptr, 2, 44100);
    float volume = -1.0f;
    zq::sound::g_Bass.BASS_ChannelGetAttribute(interface->GetStream(), kAttribVolume, &volume);
    EXPECT_FLOAT_EQ(volume, 0.4f);
    SetVideoVolume(70.0f);
    // A later change reaches the existing stream on Update, here giving 0.7.
    interface->Update(0.0f);
    zq::sound::g_Bass.BASS_ChannelGetAttribute(interface->GetStream(), kAttribVolume, &volume);
    EXPECT_FLOAT_EQ(volume, 0.7f);
}

// Given more than its stream queues, the interface takes what fits, in whole pushes, and the rest
// once some has played: the stream plays all of it in order.
TEST_F(MediaSoundTest, AFullStreamTakesTheRestOnceSomeHasPlayed)
{
    auto interface = std::make_unique<CBassInterface>(nullptr, 2, 44100);
    ASSERT_NE(interface->GetStream(), 0u);
    // Ten seconds, more than the stream queues at once. Repeating patterns of 1000 and 777 make
    // order errors visible.
    const int frames = 44100 * 10;
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(i % 1000) / 1000.0f;
        right[i] = -static_cast<float>(i % 777) / 1000.0f;
    }
    const float* all[] = {left.data(), right.data()};
    int given = interface->InsertData(all, frames);
    EXPECT_GT(given, 0);
    // The first call takes some frames but fewer than five seconds' worth, in whole pushes of
    // kBufferFrames.
    EXPECT_LT(given, 44100 * 5);
    EXPECT_EQ(given % static_cast<int>(CBassInterface::kBufferFrames), 0);
    std::vector<float> out;
    // Each round mixes a second to free room, then offers the remainder. 20 rounds bound the loop
    // if the stream stops taking.
    for (int round = 0; given < frames && round < 20; ++round) {
        const std::vector<float> mix = Mix(44100);
        out.insert(out.end(), mix.begin(), mix.end());
        const float* rest[] = {left.data() + given, right.data() + given};
        const int taken = interface->InsertData(rest, frames - given);
        EXPECT_GT(taken, 0);
        given += taken;
    }
    ASSERT_EQ(given, frames);
    // out is interleaved stereo, so out.size()/2 frames have played. This mixes exactly what is
    // left.
    const std::vector<float> mix = Mix(static_cast<uint32_t>(frames - out.size() / 2));
    out.insert(out.end(), mix.begin(), mix.end());
    ASSERT_EQ(out.size(), 2u * frames);
    int wrong = 0;
    for (int i = 0; i < frames; ++i)
        wrong += out[2 * i] != left[i] || out[2 * i + 1] != right[i];
    EXPECT_EQ(wrong, 0);
}

// One picture and 20 s of sound: the pictures end at once, yet the stream never queues more than
// a second and the packet and push that pass it, and the sound plays to its end, sample for sample
// as the kit decodes it.
TEST_F(MediaSoundTest, AStillPictureWithALongSoundTrackQueuesASecondAndPlaysToItsEnd)
{
    constexpr int kRate = 44100;
    constexpr int kFrames = kRate * 20;
    std::vector<float> stereo;
    for (int i = 0; i < kFrames; ++i) {
        stereo.push_back(0.5f * static_cast<float>(std::sin(i * 0.05)));
        stereo.push_back(0.25f * static_cast<float>(std::sin(i * 0.011)));
    }
    // A single picture with 20 s of stereo behind it.
    const std::string bytes = VideoWithSound(1, kRate, stereo);
    std::vector<float> track;
    {
        // A separate kit, whose recorder takes everything, decodes the reference track. One 1000 s
        // update is enough to end its audio.
        TheoraVideoManager kit(0);
        TrackRecorderFactory recorder;
        kit.SetAudioInterfaceFactory(&recorder);
        TheoraVideoClip* clip = OpenClip(kit, bytes);
        ASSERT_NE(clip, nullptr);
        kit.Update(1000.0f);
        ASSERT_TRUE(clip->IsAudioEnded());
        track = recorder.samples;
    }
    // The recorder must hold the whole track: 2 x 20 x 44100 floats.
    ASSERT_EQ(track.size(), 2u * kFrames);

    TheoraVideoClip* clip = OpenClip(*m_Kit, bytes);
    ASSERT_NE(clip, nullptr);
    const auto* sound = dynamic_cast<const CBassInterface*>(clip->GetAudioInterface());
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetStream(), 0u);
    // The most the stream may queue, in bytes: kSoundLead seconds of frames, plus 4096 frames of a
    // packet, plus one push of kBufferFrames, times 2 channels and 4 bytes a float.
    const double most = (TheoraVideoClip::kSoundLead * kRate + 4096 + CBassInterface::kBufferFrames) * 2 * 4;
    std::vector<float> played;
    for (int step = 0; step < 300; ++step) {
        // Each step advances the kit by 0.1 s and mixes 4410 frames, which is 0.1 s at 44100.
        // Pictures are popped as they come.
        m_Kit->Update(0.1f);
        while (clip->GetNextFrame())
            clip->PopFrame();
        // Putting no data returns how many bytes are queued, checked against the bound at every
        // step.
        const uint32_t queued = zq::sound::BassStreamPutData(sound->GetStream(), nullptr, 0);
        EXPECT_LE(queued, most) << "at step " << step;
        // The loop ends once the track has ended and the queue has drained. 300 steps bound it at
        // 30 s.
        if (clip->IsAudioEnded() && queued == 0)
            break;
        const std::vector<float> mix = Mix(4410);
        played.insert(played.end(), mix.begin(), mix.end());
    }
    EXPECT_TRUE(clip->IsDone());
    EXPECT_TRUE(clip->IsAudioEnded());
    ASSERT_GE(played.size(), track.size());
    // The mixed output must equal the reference from the first sample, and anything mixed past the
    // track's end must be silence.
    EXPECT_TRUE(std::equal(track.begin(), track.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(track.size()), played.end(),
                            [](float v) { return v == 0.0f; }));
    m_Kit->DestroyVideoClip(clip);
}
