/*
 * Exercises the Theora video kit end to end on Ogg files built in memory by EncodeVideo or read
 * from the test data folder. MemorySource hands the bytes to the kit, and the audio interfaces
 * below record the sound the kit pushes: RecordingAudio keeps every channel, ClockAudio also acts
 * as the clip's timer, and PacedAudio can refuse some of it. Each test builds a manager, registers
 * any audio factory before CreateVideoClip (the tests expect the interface to exist right after
 * it), steps time with Update, drains frames with GetNextFrame and PopFrame, then destroys the
 * clip. Frame numbers, display times, colours, sample counts and log lines are checked.
 */
#include "engine/platform/video/TheoraVideoManager.h"
#include "media/MediaTestSupport.h"
#include "media/VideoEncoder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

using namespace zq::platform::video;
using zqtest::EncodeVideo;
using zqtest::ExpectedRgb;
using zqtest::NearRgb;
using zqtest::SolidFrames;
using zqtest::VideoSpec;
using zqtest::Yuv;
using zqtest::kRed;
using zqtest::kGreen;
using zqtest::kBlue;

namespace {

// Bytes in memory, read in whatever pieces the kit asks for.
class MemorySource : public TheoraDataSource {
public:
    explicit MemorySource(std::string bytes) : m_Bytes(std::move(bytes)) {}
    // Copies at most n bytes from the current position and advances it, returning 0 once the end
    // is reached or for a non-positive n. Example: with 10 bytes at position 8, a request for 5
    // copies 2 and leaves the position at 10, so the next call returns 0.
    int Read(void* destination, int n) override
    {
        if (n <= 0 || m_Position >= m_Bytes.size())
            return 0;
        const size_t count = std::min<size_t>(static_cast<size_t>(n), m_Bytes.size() - m_Position);
        std::memcpy(destination, m_Bytes.data() + m_Position, count);
        m_Position += count;
        return static_cast<int>(count);
    }
    std::string Repr() override { return "test bytes"; }
    // The position is not clamped; past the end, Read's first check makes every read return 0.
    void Seek(uint64_t position) override { m_Position = static_cast<size_t>(position); }
    uint64_t Size() override { return m_Bytes.size(); }
    uint64_t Tell() override { return m_Position; }

private:
    std::string m_Bytes;
    size_t m_Position = 0;
};


// Filled by RecordingAudio through a reference, so the test can read what the kit delivered from
// the factory that owns it, whatever becomes of the interface. Channels and frequency stay 0 when
// no interface was made, which the unplayable-sound test relies on.
struct AudioLog {
    int channels = 0;
    int frequency = 0;
    std::vector<std::vector<float>> samples;
    int calls = 0;
};

// Accepts every frame offered and appends each channel's samples to its own vector in the shared
// log.
class RecordingAudio : public TheoraAudioInterface {
public:
    RecordingAudio(TheoraVideoClip* clip, int channels, int frequency, AudioLog& log)
        : TheoraAudioInterface(clip, channels, frequency), m_Log(log)
    {
        m_Log.channels = channels;
        m_Log.frequency = frequency;
        // One vector per channel, so InsertData can index by channel number directly.
        m_Log.samples.resize(static_cast<size_t>(channels));
    }
    int InsertData(const float* const* data, int frames) override
    {
        ++m_Log.calls;
        for (int c = 0; c < m_Channels; ++c)
            m_Log.samples[static_cast<size_t>(c)].insert(m_Log.samples[static_cast<size_t>(c)].end(), data[c],
                                                         data[c] + frames);
        // Returning all frames tells the kit that nothing needs to be offered again.
        return frames;
    }

private:
    AudioLog& m_Log;
};

class RecordingAudioFactory : public TheoraAudioInterfaceFactory {
public:
    AudioLog log;
    // Each interface made writes into the same log member.
    TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) override
    {
        return new RecordingAudio(clip, channels, frequency, log);
    }
};

// A sound output that is the clip's clock, as the player's push stream is: its position cannot run
// ahead of the sound it was given.
class ClockAudio : public TheoraAudioInterface, public TheoraTimer {
public:
    // Registering itself as the clip's timer in the constructor makes Update below the clip's
    // clock from the start.
    ClockAudio(TheoraVideoClip* clip, int channels, int frequency) : TheoraAudioInterface(clip, channels, frequency)
    {
        clip->SetTimer(this);
    }
    // Called on the kit's worker thread.
    int InsertData(const float* const* data, int frames) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Only channel 0 is kept; the tests that use this class give it mono sound.
        m_Received.insert(m_Received.end(), data[0], data[0] + frames);
        return frames;
    }
    void Update(float seconds) override
    {
        // Time advances by the step but never past the sound received so far. Example: at 8000 Hz
        // with 4000 samples in, time is capped at 0.5 s, so a step of 0.05 from 0.48 stops at 0.5.
        m_Time = std::min(m_Time + seconds, static_cast<float>(Received().size()) / static_cast<float>(m_Frequency));
    }
    std::vector<float> Received()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy under the lock, since the worker thread may be inserting at the same
        // time.
        return m_Received;
    }

private:
    std::mutex m_Mutex;
    std::vector<float> m_Received;
};

class ClockAudioFactory : public TheoraAudioInterfaceFactory {
public:
    // The last interface created, so the test can read its sound; it stays null if the kit never
    // calls the factory.
    ClockAudio* made = nullptr;
    TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) override
    {
        return made = new ClockAudio(clip, channels, frequency);
    }
};

// The first channel of what it is given. Stingy, it takes 1000 frames a call at most and refuses
// every third call, as an output that is full at times does. Read while the kit's worker inserts.
class PacedAudio : public TheoraAudioInterface {
public:
    PacedAudio(TheoraVideoClip* clip, int channels, int frequency, bool stingy)
        : TheoraAudioInterface(clip, channels, frequency), m_Stingy(stingy)
    {
    }
    int InsertData(const float* const* data, int frames) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Calls are counted from 1, so with stingy set, each third call takes nothing. Example:
        // offers of 1500 frames are answered 1000, 1000, 0, 1000 and so on. A short answer leaves
        // the rest for the kit to offer again.
        int taken = frames;
        if (m_Stingy)
            taken = ++m_Calls % 3 == 0 ? 0 : std::min(frames, 1000);
        m_Received.insert(m_Received.end(), data[0], data[0] + taken);
        return taken;
    }
    std::vector<float> Received()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }
    // A double so it compares directly with the fractional sample counts the tests compute.
    double Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return static_cast<double>(m_Received.size());
    }

private:
    const bool m_Stingy;
    int m_Calls = 0;
    std::mutex m_Mutex;
    std::vector<float> m_Received;
};

class PacedAudioFactory : public TheoraAudioInterfaceFactory {
public:
    explicit PacedAudioFactory(bool stingy) : m_Stingy(stingy) {}
    PacedAudio* made = nullptr;
    TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) override
    {
        return made = new PacedAudio(clip, channels, frequency, m_Stingy);
    }

private:
    const bool m_Stingy;
};

// Root mean square of the samples, 0 for none. A sine of amplitude 0.5 gives 0.5/√2, about 0.354,
// the value the tests expect.
double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace

TEST(VideoKit, SolidFramesComeOutInOrderAtTheirTimes)
{
    // No worker threads: the tests that pass 0 expect frames to be ready straight after Update,
    // without waiting.
    TheoraVideoManager kit(0);
    // 20 x 12 is coded as 32 x 16: the picture must be cut out of the coded frame.
    TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(SolidFrames(20, 12, {kRed, kGreen, kBlue}))),
                                                TH_BGRX);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWidth(), 20);
    EXPECT_EQ(clip->GetHeight(), 12);
    // Three frames at 10 frames a second last 0.3 s.
    EXPECT_FLOAT_EQ(clip->GetDuration(), 0.3f);
    // Constructing the manager makes it the one Instance returns.
    EXPECT_EQ(TheoraVideoManager::Instance(), &kit);

    const Yuv colours[] = {kRed, kGreen, kBlue};
    // A step of zero moves no time but makes frame 0, due at 0 s, available.
    kit.Update(0.0f);
    for (int n = 0; n < 3; ++n) {
        TheoraVideoFrame* frame = clip->GetNextFrame();
        ASSERT_NE(frame, nullptr) << n;
        EXPECT_EQ(frame->GetFrameNumber(), n);
        EXPECT_FLOAT_EQ(frame->GetTimeToDisplay(), n * 0.1f);
        ASSERT_EQ(frame->GetWidth(), 20);
        // Pixel 0 is the top left, 19 the end of the first row, and 20 * 11 + 19 = 239 the bottom
        // right. Row 11 found at offset 220 shows that rows are 20 pixels apart in the buffer, the
        // picture width, not the coded 32.
        for (int i : {0, 19, 20 * 11 + 19}) {
            // The top byte of each BGRX pixel is expected to be fully set.
            EXPECT_EQ(frame->GetBuffer()[i] >> 24, 0xFFu);
            EXPECT_TRUE(NearRgb(frame->GetBuffer()[i] & 0xFFFFFF, ExpectedRgb(colours[n]))) << n << " pixel " << i;
        }
        clip->PopFrame();
        // The next frame waits for its time.
        EXPECT_EQ(clip->GetNextFrame(), nullptr);
        // Done only once the last frame has been popped.
        EXPECT_EQ(clip->IsDone(), n == 2);
        // One frame period at 10 frames a second.
        kit.Update(0.1f);
    }
    EXPECT_EQ(clip->GetNextFrame(), nullptr);
    EXPECT_TRUE(clip->IsDone());
    kit.DestroyVideoClip(clip);
    EXPECT_EQ(kit.GetClipCount(), 0u);
}

TEST(VideoKit, PausedTimerHoldsTheClip)
{
    TheoraVideoManager kit(0);
    TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}))),
                                                TH_BGRX);
    ASSERT_NE(clip, nullptr);
    kit.Update(0.0f);
    clip->PopFrame();
    // While paused, the Update of a whole second must leave the position at 0, so frame 1, due at
    // 0.1 s, stays hidden.
    clip->GetTimer()->Pause();
    kit.Update(1.0f);
    EXPECT_EQ(clip->GetTimePosition(), 0.0f);
    EXPECT_EQ(clip->GetNextFrame(), nullptr);
    clip->GetTimer()->Play();
    // After Play, 0.1 s reaches frame 1.
    kit.Update(0.1f);
    EXPECT_NE(clip->GetNextFrame(), nullptr);
}

TEST(VideoKit, UpdateClipStepsOnlyThatClip)
{
    TheoraVideoManager kit(0);
    const std::string bytes = EncodeVideo(SolidFrames(16, 16, {kRed, kGreen}));
    TheoraVideoClip* first = kit.CreateVideoClip(new MemorySource(bytes), TH_BGRX);
    TheoraVideoClip* second = kit.CreateVideoClip(new MemorySource(bytes), TH_BGRX);
    ASSERT_TRUE(first && second);
    // Only the clip passed is stepped; the other keeps time 0.
    kit.UpdateClip(first, 0.25f);
    EXPECT_FLOAT_EQ(first->GetTimePosition(), 0.25f);
    EXPECT_EQ(second->GetTimePosition(), 0.0f);
    // Both were decoded ahead all the same.
    EXPECT_EQ(second->GetNumReadyFrames(), 2u);
}

TEST(VideoKit, WorkerThreadDecodesAhead)
{
    // One worker thread decodes, so the loop below sleeps when no frame is ready yet, to let it
    // catch up.
    TheoraVideoManager kit(1);
    EXPECT_EQ(kit.GetWorkerCount(), 1);
    VideoSpec spec = SolidFrames(16, 16, std::vector<Yuv>(8, kGreen));
    TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(spec)), TH_BGRX);
    ASSERT_NE(clip, nullptr);
    int shown = 0;
    // Bounds the loop so a stalled clip fails the count instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!clip->IsDone() && std::chrono::steady_clock::now() < deadline) {
        kit.Update(0.1f);
        if (TheoraVideoFrame* frame = clip->GetNextFrame()) {
            EXPECT_EQ(frame->GetFrameNumber(), shown);
            EXPECT_TRUE(NearRgb(frame->GetBuffer()[0] & 0xFFFFFF, ExpectedRgb(kGreen)));
            clip->PopFrame();
            ++shown;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The queue of decoded frames never grows past its fixed size, however far the worker runs
        // ahead.
        EXPECT_LE(clip->GetNumReadyFrames(), TheoraVideoClip::kQueueSize);
    }
    EXPECT_EQ(shown, 8);
    kit.DestroyVideoClip(clip);
}

TEST(VideoKit, SoundTrackReachesTheAudioInterfaceInOrder)
{
    // Both page orders: all sound pages before the picture pages, and all after.
    for (bool audioFirst : {true, false}) {
        TheoraVideoManager kit(0);
        RecordingAudioFactory factory;
        kit.SetAudioInterfaceFactory(&factory);
        VideoSpec spec = SolidFrames(16, 16, {kRed, kGreen, kBlue});
        spec.audioChannels = 2;
        spec.audioRate = 22050;
        spec.audioFirst = audioFirst;
        // Half a second of stereo: the left channel a 440 Hz sine of amplitude 0.5, the right
        // silent.
        const int frames = 22050 / 2;
        for (int i = 0; i < frames; ++i) {
            spec.audio.push_back(0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 22050.0)));
            spec.audio.push_back(0.0f);
        }
        TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(spec)), TH_BGRX);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->GetAudioInterface(), nullptr);
        EXPECT_TRUE(clip->HasAudio());
        // Frames are drained each step so decoding, and with it the reading of sound pages, can go
        // on until the clip is done.
        while (!clip->IsDone()) {
            kit.Update(0.1f);
            while (clip->GetNextFrame())
                clip->PopFrame();
        }
        EXPECT_EQ(factory.log.channels, 2);
        EXPECT_EQ(factory.log.frequency, 22050);
        ASSERT_EQ(factory.log.samples.size(), 2u);
        // Every one of the 11025 frames must arrive, no more and no fewer.
        EXPECT_EQ(factory.log.samples[0].size(), static_cast<size_t>(frames));
        EXPECT_EQ(factory.log.samples[1].size(), factory.log.samples[0].size());
        // The sine's RMS is about 0.354, allowing 0.03 for coding loss; the silent channel must
        // stay near 0.
        EXPECT_NEAR(Rms(factory.log.samples[0]), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_LT(Rms(factory.log.samples[1]), 0.02);
        kit.DestroyVideoClip(clip);
    }
}

TEST(VideoKit, SoundPagesAnywhereInTheFileKeepTheSoundClockRunning)
{
    // The sound's position is the clock, so the pictures wait for the sound; wherever its pages
    // lie, reading must reach them before the frame queue stalls the clip.
    VideoSpec spec;
    spec.frames = 30;
    // Each frame gets its own brightness, 20 + 7f, from 20 up to 223 for frame 29.
    spec.picture = [](int f, int, int) { return Yuv{static_cast<uint8_t>(20 + 7 * f), 128, 128}; };
    spec.audioChannels = 1;
    spec.audioRate = 8000;
    // Three seconds of mono sound at 8000 Hz, 24000 samples, as long as the 30 pictures at 10 a
    // second.
    for (int i = 0; i < 8000 * 3; ++i)
        spec.audio.push_back(0.5f * static_cast<float>(std::sin(2.0 * M_PI * 300.0 * i / 8000.0)));
    struct Layout {
        const char* what;
        bool audioFirst;
        double lag;
    };
    const Layout layouts[] = {{"sound first", true, -1.0},
                              {"interleaved", true, 0.0},
                              {"sound a second behind the pictures", true, 1.0},
                              {"sound after all pictures", false, -1.0}};
    for (const Layout& layout : layouts) {
        spec.audioFirst = layout.audioFirst;
        spec.audioLag = layout.lag;
        // Each layout runs decoding both in Update and on a worker thread.
        for (int workers : {0, 1}) {
            TheoraVideoManager kit(workers);
            ClockAudioFactory factory;
            kit.SetAudioInterfaceFactory(&factory);
            TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(spec)), TH_BGRX);
            ASSERT_NE(clip, nullptr);
            ASSERT_NE(factory.made, nullptr);
            int shown = 0;
            bool inOrder = true;
            // 400 steps of 0.05 s give 20 s of updates, far more than the 3 s clip needs; a clip
            // whose clock stalls fails the counts instead of looping for ever.
            for (int step = 0; step < 400 && !clip->IsDone(); ++step) {
                kit.Update(0.05f);
                if (workers)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // All ready frames are taken each step, so a full queue cannot hold reading back.
                while (TheoraVideoFrame* frame = clip->GetNextFrame()) {
                    inOrder = inOrder && frame->GetFrameNumber() == shown;
                    ++shown;
                    clip->PopFrame();
                }
            }
            EXPECT_EQ(shown, 30) << layout.what << ", workers " << workers;
            EXPECT_TRUE(inOrder) << layout.what;
            const std::vector<float> received = factory.made->Received();
            // Because the clock cannot pass the sound received, all 24000 samples must have
            // arrived for the clip to finish.
            EXPECT_EQ(received.size(), 8000u * 3) << layout.what;
            EXPECT_NEAR(Rms(received), 0.5 / std::sqrt(2.0), 0.03) << layout.what;
            kit.DestroyVideoClip(clip);
        }
    }
}

TEST(VideoKit, ClipWithoutFactoryPlaysSilently)
{
    TheoraVideoManager kit(0);
    // The file has sound, but with no factory set no interface is made, and the pictures must
    // still come.
    VideoSpec spec = SolidFrames(16, 16, {kRed});
    spec.audioChannels = 1;
    spec.audioRate = 8000;
    spec.audio.assign(800, 0.25f);
    TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(EncodeVideo(spec)), TH_BGRX);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetAudioInterface(), nullptr);
    kit.Update(0.0f);
    EXPECT_NE(clip->GetNextFrame(), nullptr);
}

TEST(VideoKit, DamagedFilesAreRefusedOrSkippedWithALogLine)
{
    // A busy picture, so that the frames' data outweighs the headers.
    VideoSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.frames = 10;
    spec.picture = [](int f, int x, int y) {
        return Yuv{static_cast<uint8_t>(16 + (x * 7 + y * 13 + f * 31) % 200), static_cast<uint8_t>(64 + x),
                   static_cast<uint8_t>(64 + y)};
    };
    const std::string good = EncodeVideo(spec);
    ASSERT_GT(good.size(), 20000u);
    std::string flipped = good;
    // The second half has every 97th byte altered while the headers at the front stay whole, so
    // the clip still opens.
    for (size_t i = good.size() / 2; i < good.size(); i += 97)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const size_t middle = good.size() * 2 / 3;
    // 500 bytes of junk are inserted two thirds of the way in, between pages of an otherwise valid
    // file.
    const std::string holed = good.substr(0, middle) + std::string(500, 'x') + good.substr(middle);
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* logged;
    };
    const Case cases[] = {
        {"empty", "", false, "no Theora stream"},
        {"not ogg", std::string(5000, 'z'), false, "no Theora stream"},
        {"headers cut", good.substr(0, 200), false, "video test bytes:"},
        {"wrong mode", good, false, "unsupported output mode"},
        {"bytes flipped", flipped, true, nullptr},
        {"garbage inside", holed, true, "damaged data skipped"},
        {"cut short", good.substr(0, good.size() - 100), true, nullptr},
    };
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        TheoraVideoManager kit(0);
        // Mode 1 instead of TH_BGRX stands for an output mode the kit refuses; the good bytes show
        // the refusal is about the mode alone.
        const int mode = std::string(c.what) == "wrong mode" ? 1 : TH_BGRX;
        TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(c.bytes), mode);
        EXPECT_EQ(clip != nullptr, c.opens) << c.what;
        // 20 steps of 0.1 s, twice the 1 s of the 10 frames, by which time even a damaged clip
        // must be done.
        for (int i = 0; clip && i < 20 && !clip->IsDone(); ++i) {
            kit.Update(0.1f);
            while (TheoraVideoFrame* frame = clip->GetNextFrame()) {
                EXPECT_EQ(frame->GetWidth(), 64);
                clip->PopFrame();
            }
        }
        if (clip) {
            EXPECT_TRUE(clip->IsDone()) << c.what;
        }
        // A null log text means no particular line is required for that case.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        }
    }
}

// The kit reads the coded frame's size from the headers and refuses, before its decoder is made, a
// frame over the largest side, as the video objects' reader does: the decoder's planes are sized by
// the frame, whatever the picture shown from it.
TEST(VideoKit, ACodedFrameOverTheLargestSideIsRefusedBeforeTheDecoderIsMade)
{
    // The cases come from the shared media support; the clips that open show a 16 by 16 picture.
    for (const zqtest::CodedFrameCase& c : zqtest::CodedFrameCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        zqtest::LogCapture log;
        TheoraVideoManager kit(0);
        TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(c.bytes), TH_BGRX);
        EXPECT_EQ(clip != nullptr, c.opens);
        if (clip) {
            EXPECT_EQ(clip->GetWidth(), 16);
            EXPECT_EQ(clip->GetHeight(), 16);
        }
        if (c.logged) {
            // The log line is prefixed by the source's Repr text.
            EXPECT_TRUE(log.Contains(std::string("video test bytes: ") + c.logged)) << log.Text();
        }
    }
}

// A sound track (oggenc's, beside the pictures of valid-solid.ogv) whose header claims a shape the
// audio library does not play is not decoded, and the log says why: the video plays silently. The
// rate is a 32-bit field, set here with the page's checksum; the channels come from the encoder.
TEST(VideoKit, ASoundTrackOfAShapeTheAudioLibraryDoesNotPlayIsNotDecoded)
{
    const std::string folder = zqtest::TestDataPath("video_file");
    // Gives an empty string when the rate cannot be set, which the assertion on empty bytes
    // catches.
    const auto rated = [&](const char* name, uint32_t rate) {
        std::string bytes = zqtest::ReadFile(folder + "/" + name);
        return zqtest::SetVorbisRate(bytes, rate) ? bytes : std::string();
    };
    const struct
    {
        std::string bytes;
        int channels; // what the audio interface was made for, 0 for none
        int rate;
        const char* logged;
    } cases[] = {
        {zqtest::ReadFile(folder + "/valid-sound-32.ogv"), 32, 8000, nullptr},
        {rated("valid-sound-32.ogv", 1000000), 32, 1000000, nullptr},
        {rated("valid-sound-32.ogv", 1000001), 0, 0,
         "its sound track of 32 channels at 1000001 Hz is not played: sound plays with 1 to 32 channels at 1 "
         "to 1000000 Hz"},
        {rated("valid-sound-32.ogv", 0x7FFFFFFF), 0, 0,
         "its sound track of 32 channels at 2147483647 Hz is not played"},
        {rated("valid-sound-32.ogv", 0xFFFFFFFF), 0, 0,
         "its sound track of 32 channels at 4294967295 Hz is not played"},
        {zqtest::ReadFile(folder + "/valid-sound-33.ogv"), 0, 0,
         "its sound track of 33 channels at 8000 Hz is not played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged ? c.logged : std::to_string(c.rate));
        ASSERT_FALSE(c.bytes.empty());
        zqtest::LogCapture log;
        TheoraVideoManager kit(0);
        RecordingAudioFactory factory;
        kit.SetAudioInterfaceFactory(&factory);
        TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(c.bytes), TH_BGRX);
        ASSERT_NE(clip, nullptr);
        // For a refused track no interface is made, so the log keeps its zero channels and
        // frequency.
        EXPECT_EQ(factory.log.channels, c.channels);
        EXPECT_EQ(factory.log.frequency, c.rate);
        EXPECT_EQ(clip->GetAudioInterface() != nullptr, c.channels != 0);
        int shown = 0;
        // Up to 100 steps of 0.1 s, so the pictures must finish whether or not the sound is
        // played.
        for (int step = 0; step < 100 && !clip->IsDone(); ++step) {
            kit.Update(0.1f);
            for (; clip->GetNextFrame(); ++shown)
                clip->PopFrame();
        }
        EXPECT_TRUE(clip->IsDone());
        EXPECT_GT(shown, 0);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(std::string("video test bytes: ") + c.logged)) << log.Text();
        } else {
            // A played track logs no refusal and delivers samples to its first channel.
            EXPECT_FALSE(log.Contains("is not played")) << log.Text();
            ASSERT_FALSE(factory.log.samples.empty());
            EXPECT_FALSE(factory.log.samples[0].empty());
        }
        kit.DestroyVideoClip(clip);
    }
}

// A sound track is decoded a second ahead of the clock and no further, whatever the pictures do: a
// still picture ends the pictures at once, and a picture stamped ten minutes on would have the
// whole track decoded for it. After the pictures the sound goes on coming as the clock moves, from
// the frame step or the worker, and an interface that refuses some is given it again: nothing is
// lost, sample for sample against the track decoded at once.
TEST(VideoKit, SoundIsDecodedASecondAheadOfTheClockPicturesOrNot)
{
    constexpr int kRate = 8000;
    constexpr int kSeconds = 30;
    // One picture with 30 s of sound, so the pictures end at once and only the sound is left.
    VideoSpec still = SolidFrames(16, 16, {kRed});
    still.audioChannels = 1;
    still.audioRate = kRate;
    for (int i = 0; i < kRate * kSeconds; ++i)
        still.audio.push_back(0.5f * static_cast<float>(std::sin(2.0 * M_PI * 300.0 * i / kRate)));
    VideoSpec twoPictures = still;
    twoPictures.frames = 2;
    twoPictures.picture = [](int, int, int) { return kRed; };
    std::string farAhead = EncodeVideo(twoPictures);
    // The last frame's granule is set to 6000, which at 10 frames a second stamps it 600 s on.
    ASSERT_TRUE(zqtest::SetLastTheoraGranule(farAhead, 6000)); // 10 minutes at 10 frames a second
    const struct {
        const char* what;
        std::string bytes;
    } videos[] = {{"one picture", EncodeVideo(still)}, {"a picture stamped 10 minutes on", farAhead}};

    // The whole track, decoded by a clock that jumps past it.
    std::vector<float> track;
    {
        TheoraVideoManager kit(0);
        PacedAudioFactory factory(false);
        kit.SetAudioInterfaceFactory(&factory);
        TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(videos[0].bytes), TH_BGRX);
        ASSERT_NE(clip, nullptr);
        // A single step of 1000 s jumps the clock past the whole track, and the interface takes
        // all it is given, so this is the reference for sample-for-sample comparison.
        kit.Update(1000.0f);
        ASSERT_TRUE(clip->IsAudioEnded());
        track = factory.made->Received();
    }
    ASSERT_EQ(track.size(), static_cast<size_t>(kRate * kSeconds));

    // A packet's sound may pass the second by one long block.
    constexpr double kBlock = 4096.0;
    constexpr float kStep = 0.25f;
    for (const auto& video : videos) {
        for (bool stingy : {false, true}) {
            for (int workers : {0, 1}) {
                SCOPED_TRACE(std::string(video.what) + (stingy ? ", stingy" : "") + ", workers " +
                             std::to_string(workers));
                TheoraVideoManager kit(workers);
                PacedAudioFactory factory(stingy);
                kit.SetAudioInterfaceFactory(&factory);
                TheoraVideoClip* clip = kit.CreateVideoClip(new MemorySource(video.bytes), TH_BGRX);
                ASSERT_NE(clip, nullptr);
                ASSERT_NE(factory.made, nullptr);
                double clock = 0.0;
                kit.Update(0.0f);
                for (int step = 0;; ++step) {
                    // The sound up to the clock has come (the worker is waited for).
                    const double due = std::min(clock * kRate, static_cast<double>(track.size()));
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    // With a worker, the test waits up to 20 s for the due sound before checking,
                    // since the worker inserts on its own schedule.
                    while (workers && factory.made->Count() < due && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    const double received = factory.made->Count();
                    EXPECT_GE(received, due) << "at " << clock << " s";
                    // The upper bound is the clock plus the lead, in samples, plus one block.
                    // Example: at 2 s the count may not exceed (2 + kSoundLead) * 8000 + 4096.
                    EXPECT_LE(received, (clock + TheoraVideoClip::kSoundLead) * kRate + kBlock)
                        << "at " << clock << " s";
                    // 4 * 33 = 132 steps of 0.25 s reach 33 s, 3 s past the end of the track,
                    // which stops the loop if the sound never ends.
                    if (clip->IsAudioEnded() || step == 4 * (kSeconds + 3))
                        break;
                    kit.Update(kStep);
                    clock += kStep;
                    if (workers)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // Refused sound may still be owed after the loop, so the kit is stepped until it
                // reports the track ended or 20 s pass.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!clip->IsAudioEnded() && std::chrono::steady_clock::now() < deadline) {
                    kit.Update(kStep);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                EXPECT_TRUE(clip->IsAudioEnded());
                const std::vector<float> received = factory.made->Received();
                EXPECT_EQ(received.size(), track.size());
                // Equal to the track decoded in one go: nothing lost, repeated or reordered by
                // pacing, refusals or the worker.
                EXPECT_TRUE(received == track);
                kit.DestroyVideoClip(clip);
            }
        }
    }
}
