#include "engine/platform/audio/lib/AudioMixer.h"
#include "fuzz/SoundFileCheck.h"
#include "support/KeptInputs.h"
#include "support/TempDir.h"
#include "sound/WavFixture.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace zq::platform::audio;
using zqtest::MakeWav;

namespace {

constexpr uint32_t kOut = 1000; // output rate of these tests: one frame per millisecond

struct Frame {
    float l;
    float r;
};

std::vector<Frame> Render(CAudioMixer& mixer, uint32_t frames)
{
    std::vector<float> buffer(frames * 2, 123.0f);
    mixer.Render(buffer.data(), frames);
    std::vector<Frame> out;
    for (uint32_t i = 0; i < frames; ++i)
        out.push_back({buffer[2 * i], buffer[2 * i + 1]});
    return out;
}

std::vector<float> Left(const std::vector<Frame>& frames)
{
    std::vector<float> out;
    for (const Frame& f : frames)
        out.push_back(f.l);
    return out;
}

AudioHandle PlaySample(CAudioMixer& mixer, const std::string& wav, uint32_t max = 8)
{
    const AudioHandle sample = mixer.SampleLoad(wav.data(), wav.size(), max);
    EXPECT_NE(sample, 0u);
    const AudioHandle channel = mixer.SampleGetChannel(sample, false);
    EXPECT_NE(channel, 0u);
    EXPECT_TRUE(mixer.Play(channel, true));
    return channel;
}

// A sound file of another container written by libsndfile into memory; empty when this libsndfile
// cannot write the format.
std::string Encode(int format, const std::vector<float>& samples, int channels, int rate)
{
    struct Memory {
        std::string bytes;
        sf_count_t pos = 0;
    } memory;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) -> sf_count_t {
        return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
        auto* m = static_cast<Memory*>(u);
        const sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
        m->pos = base + offset;
        return m->pos;
    };
    io.read = [](void* ptr, sf_count_t count, void* u) -> sf_count_t {
        auto* m = static_cast<Memory*>(u);
        const sf_count_t left = sf_count_t(m->bytes.size()) - m->pos;
        const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
        std::memcpy(ptr, m->bytes.data() + m->pos, size_t(n));
        m->pos += n;
        return n;
    };
    io.write = [](const void* ptr, sf_count_t count, void* u) -> sf_count_t {
        auto* m = static_cast<Memory*>(u);
        if (sf_count_t(m->bytes.size()) < m->pos + count)
            m->bytes.resize(size_t(m->pos + count));
        std::memcpy(&m->bytes[size_t(m->pos)], ptr, size_t(count));
        m->pos += count;
        return count;
    };
    io.tell = [](void* u) -> sf_count_t { return static_cast<Memory*>(u)->pos; };
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    if (!sf_format_check(&info))
        return std::string();
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file)
        return std::string();
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(file);
    return memory.bytes;
}

TEST(AudioMixer, VolumeAndBalanceScaleEachSideExactly)
{
    struct Case {
        uint32_t chans;
        float volume;
        float pan;
        Frame expected;
    };
    // Mono 0.5, or stereo (0.5, -0.25); the balance turns the far side down linearly.
    const Case cases[] = {
        {1, 1.0f, 0.0f, {0.5f, 0.5f}},       {1, 0.5f, 0.0f, {0.25f, 0.25f}},
        {1, 0.5f, 0.5f, {0.125f, 0.25f}},    {1, 1.0f, -1.0f, {0.5f, 0.0f}},
        {1, 1.0f, 1.0f, {0.0f, 0.5f}},       {2, 1.0f, 0.0f, {0.5f, -0.25f}},
        {2, 1.0f, -0.5f, {0.5f, -0.125f}},   {2, 0.25f, 0.5f, {0.0625f, -0.0625f}},
        {1, 3.0f, 0.0f, {0.5f, 0.5f}},       {1, -1.0f, 0.0f, {0.0f, 0.0f}}, // volume held in 0..1
    };
    for (const Case& c : cases) {
        CAudioMixer mixer(kOut);
        const std::vector<float> samples = c.chans == 1 ? std::vector<float>(8, 0.5f)
                                                        : std::vector<float>{0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f};
        const AudioHandle channel = PlaySample(mixer, MakeWav(samples, c.chans, kOut));
        ASSERT_TRUE(mixer.SetAttribute(channel, kAttribVolume, c.volume));
        ASSERT_TRUE(mixer.SetAttribute(channel, kAttribPan, c.pan));
        const Frame f = Render(mixer, 1)[0];
        EXPECT_EQ(f.l, c.expected.l) << c.chans << " " << c.volume << " " << c.pan;
        EXPECT_EQ(f.r, c.expected.r) << c.chans << " " << c.volume << " " << c.pan;
    }
}

TEST(AudioMixer, ResamplesLinearlyAtTheChannelsRate)
{
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f};
    struct Case {
        uint32_t fileRate;
        float freq; // attribute; 0 keeps the file's rate
        std::vector<float> expected;
    };
    const Case cases[] = {
        // Half the output rate: every other frame lies halfway; the last leads into silence.
        {500, 0.0f, {0.0f, 0.25f, 0.5f, 0.0f, -0.5f, -0.125f, 0.25f, 0.125f, 0.0f, 0.0f}},
        // Played twice as fast: every other frame.
        {1000, 2000.0f, {0.0f, -0.5f, 0.0f, 0.0f}},
        // Played at a quarter above the output rate: steps of 1.25 frames.
        {800, 1250.0f, {0.0f, 0.5f * 0.75f + -0.5f * 0.25f, -0.5f * 0.5f + 0.25f * 0.5f, 0.25f * 0.25f, 0.0f}},
    };
    for (const Case& c : cases) {
        CAudioMixer mixer(kOut);
        const AudioHandle channel = PlaySample(mixer, MakeWav(samples, 1, c.fileRate));
        if (c.freq > 0.0f) {
            ASSERT_TRUE(mixer.SetAttribute(channel, kAttribFreq, c.freq));
        }
        EXPECT_EQ(Left(Render(mixer, static_cast<uint32_t>(c.expected.size()))), c.expected) << c.fileRate;
        EXPECT_EQ(mixer.IsActive(channel), kActiveStopped) << c.fileRate;
    }
}

TEST(AudioMixer, EndsAfterTheLastFrameUnlessLooping)
{
    const std::string wav = MakeWav({0.25f, 0.5f, 0.75f}, 1, kOut);
    CAudioMixer mixer(kOut);
    const AudioHandle once = PlaySample(mixer, wav);
    EXPECT_EQ(Left(Render(mixer, 3)), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(mixer.IsActive(once), kActiveStopped);
    EXPECT_EQ(mixer.GetPosition(once, kPosByte), 6u); // at the end, 16-bit mono
    EXPECT_EQ(Left(Render(mixer, 2)), (std::vector<float>{0.0f, 0.0f}));

    const AudioHandle loop = PlaySample(mixer, wav);
    EXPECT_EQ(mixer.Flags(loop, kFlagLoop, 0xFFFFFFFFu), kFlagLoop);
    EXPECT_EQ(Left(Render(mixer, 7)), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f, 0.25f}));
    EXPECT_EQ(mixer.IsActive(loop), kActivePlaying);
    EXPECT_EQ(mixer.GetPosition(loop, kPosByte), 2u);
    // Looping and resampled: interpolation runs from the last frame into the first.
    ASSERT_TRUE(mixer.SetPosition(loop, 4, kPosByte));
    ASSERT_TRUE(mixer.SetAttribute(loop, kAttribFreq, 500.0f));
    EXPECT_EQ(Left(Render(mixer, 3)), (std::vector<float>{0.75f, 0.5f, 0.25f}));
}

TEST(AudioMixer, PauseKeepsThePlaceAndRestartGoesBack)
{
    CAudioMixer mixer(kOut);
    const AudioHandle channel = PlaySample(mixer, MakeWav({0.125f, 0.25f, 0.375f, 0.5f}, 1, kOut));
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.125f}));
    EXPECT_TRUE(mixer.Pause(channel));
    EXPECT_FALSE(mixer.Pause(channel)); // not playing
    EXPECT_EQ(mixer.GetError(), kErrorNotPlaying);
    EXPECT_EQ(mixer.IsActive(channel), kActivePaused);
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.0f}));
    EXPECT_TRUE(mixer.Play(channel, false));
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.25f}));
    EXPECT_TRUE(mixer.Play(channel, true));
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.125f}));
    EXPECT_TRUE(mixer.ChannelStop(channel));
    EXPECT_EQ(mixer.IsActive(channel), kActiveStopped);
}

TEST(AudioMixer, MixesChannelsAndClipsTheSum)
{
    CAudioMixer mixer(kOut);
    PlaySample(mixer, MakeWav({0.5f, 0.75f}, 1, kOut));
    PlaySample(mixer, MakeWav({0.25f, 0.75f}, 1, kOut));
    EXPECT_EQ(Left(Render(mixer, 2)), (std::vector<float>{0.75f, 1.0f}));
}

TEST(AudioMixer, BytesSecondsAndPositions)
{
    CAudioMixer mixer(kOut);
    // 2000 stereo frames at 1000 Hz: 2 s, 8000 bytes of 16-bit data.
    const std::string wav = MakeWav(std::vector<float>(4000, 0.0f), 2, 1000);
    const AudioHandle sample = mixer.SampleLoad(wav.data(), wav.size(), 1);
    ASSERT_NE(sample, 0u);
    AudioSampleInfo info{};
    ASSERT_TRUE(mixer.SampleGetInfo(sample, &info));
    EXPECT_EQ(info.freq, 1000u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.length, 8000u);
    EXPECT_EQ(mixer.GetLength(sample, kPosByte), 8000u);
    EXPECT_EQ(mixer.Bytes2Seconds(sample, 8000), 2.0);
    EXPECT_EQ(mixer.Seconds2Bytes(sample, 0.5), 2000u);
    EXPECT_EQ(mixer.Seconds2Bytes(sample, 0.0015), 4u); // whole frames

    const AudioHandle channel = mixer.SampleGetChannel(sample, false);
    ASSERT_TRUE(mixer.Play(channel, true));
    Render(mixer, 250);
    EXPECT_EQ(mixer.GetPosition(channel, kPosByte), 1000u);
    EXPECT_EQ(mixer.Bytes2Seconds(channel, mixer.GetPosition(channel, kPosByte)), 0.25);
    EXPECT_TRUE(mixer.SetPosition(channel, mixer.Seconds2Bytes(channel, 1.5), kPosByte));
    EXPECT_EQ(mixer.GetPosition(channel, kPosByte), 6000u);
    EXPECT_FALSE(mixer.SetPosition(channel, 8000, kPosByte));
    EXPECT_EQ(mixer.GetError(), kErrorPosition);
    EXPECT_EQ(mixer.GetPosition(channel, kPosByte), 6000u);
    EXPECT_EQ(mixer.Seconds2Bytes(channel, -1.0), kFailed64);
    EXPECT_EQ(mixer.GetError(), kErrorIllegalParam);
}

TEST(AudioMixer, SampleChannelsAreLimitedAndAStoppedOneIsTakenUnderANewHandle)
{
    CAudioMixer mixer(kOut);
    const std::string wav = MakeWav({0.5f, 0.5f}, 1, kOut);
    const AudioHandle sample = mixer.SampleLoad(wav.data(), wav.size(), 2);
    // A channel not yet played counts as idle: each is played before the next is asked for.
    const AudioHandle a = mixer.SampleGetChannel(sample, false);
    ASSERT_TRUE(mixer.Play(a, true));
    const AudioHandle b = mixer.SampleGetChannel(sample, false);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);
    ASSERT_TRUE(mixer.Play(b, true));
    EXPECT_EQ(mixer.SampleGetChannel(sample, false), 0u);
    EXPECT_EQ(mixer.GetError(), kErrorNoChannel);

    ASSERT_TRUE(mixer.SetAttribute(a, kAttribVolume, 0.5f));
    ASSERT_TRUE(mixer.ChannelStop(a));
    EXPECT_EQ(mixer.SampleGetChannel(sample, true), 0u); // only a new one: none left
    const AudioHandle c = mixer.SampleGetChannel(sample, false);
    ASSERT_NE(c, 0u);
    EXPECT_NE(c, a);
    // The old handle is gone; the new channel starts with its attributes reset.
    EXPECT_EQ(mixer.IsActive(a), kActiveStopped);
    EXPECT_FALSE(mixer.SetAttribute(a, kAttribVolume, 1.0f));
    EXPECT_EQ(mixer.GetError(), kErrorHandle);
    float volume = 0.0f;
    ASSERT_TRUE(mixer.GetAttribute(c, kAttribVolume, &volume));
    EXPECT_EQ(volume, 1.0f);

    // Freeing the sample frees its channels.
    EXPECT_TRUE(mixer.SampleFree(sample));
    EXPECT_FALSE(mixer.Play(b, true));
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.0f}));
}

TEST(AudioMixer, PushStreamPlaysWhatIsQueuedAndWaitsForMore)
{
    CAudioMixer mixer(kOut);
    EXPECT_EQ(mixer.StreamCreatePush(kOut, 2, 0), 0u); // float data only
    const AudioHandle stream = mixer.StreamCreatePush(kOut, 2, kFlagFloat);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(mixer.Play(stream, true));
    EXPECT_EQ(Left(Render(mixer, 1)), (std::vector<float>{0.0f}));
    EXPECT_EQ(mixer.IsActive(stream), kActiveStalled);

    const float first[] = {0.25f, -0.25f, 0.5f, -0.5f, 0.75f}; // the last half frame waits
    EXPECT_EQ(mixer.StreamPutData(stream, first, sizeof(first)), 16u);
    EXPECT_EQ(mixer.IsActive(stream), kActivePlaying);
    const std::vector<Frame> out = Render(mixer, 3);
    EXPECT_EQ(out[0].l, 0.25f);
    EXPECT_EQ(out[0].r, -0.25f);
    EXPECT_EQ(out[1].l, 0.5f);
    EXPECT_EQ(out[1].r, -0.5f);
    EXPECT_EQ(out[2].l, 0.0f);
    EXPECT_EQ(mixer.IsActive(stream), kActiveStalled);
    EXPECT_EQ(mixer.GetPosition(stream, kPosByte), 16u); // two float stereo frames
    EXPECT_EQ(mixer.Bytes2Seconds(stream, 16), 0.002);

    const float second[] = {-0.75f, 0.125f, 0.125f};
    EXPECT_EQ(mixer.StreamPutData(stream, second, sizeof(second)), 16u);
    const std::vector<Frame> more = Render(mixer, 2);
    EXPECT_EQ(more[0].l, 0.75f);
    EXPECT_EQ(more[0].r, -0.75f);
    EXPECT_EQ(more[1].l, 0.125f);
    EXPECT_FALSE(mixer.SetPosition(stream, 0, kPosByte));
    EXPECT_EQ(mixer.StreamPutData(12345, first, sizeof(first)), kFailed32);
    EXPECT_TRUE(mixer.StreamFree(stream));
    EXPECT_FALSE(mixer.StreamFree(stream));
}

// A push stream queues a few seconds of its own sound, within fixed limits whatever its rate: a put
// that would pass them is refused whole with kErrorFull and taken once that much has played, and
// one larger than the queue is refused for good. What was taken plays in order, sample for sample.
TEST(AudioMixer, PushStreamQueuesAFewSecondsAndRefusesMore)
{
    const struct {
        uint32_t channels;
        uint32_t rate;
        std::size_t limit;
    } shapes[] = {
        {2, kOut, CPushSource::kMinQueueSamples},
        {2, 48000, 2 * 48000 * CPushSource::kQueueSeconds},
        {2, kMaxSoundRate, CPushSource::kMaxQueueSamples},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.channels) + " channels at " + std::to_string(shape.rate) + " Hz");
        CAudioMixer mixer(kOut);
        const AudioHandle stream = mixer.StreamCreatePush(shape.rate, shape.channels, kFlagFloat);
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(mixer.Play(stream, true));
        const uint32_t frame = shape.channels * sizeof(float);
        std::vector<float> samples(shape.limit + shape.channels);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(i % shape.channels == 0 ? i / shape.channels % 1000 : 0) / 1000.0f;
        const auto put = [&](std::size_t from, std::size_t count) {
            return mixer.StreamPutData(stream, samples.data() + from, static_cast<uint32_t>(count * sizeof(float)));
        };

        EXPECT_EQ(put(0, shape.limit + shape.channels), kFailed32);
        EXPECT_EQ(mixer.GetError(), kErrorIllegalParam);
        EXPECT_EQ(put(0, shape.limit - shape.channels), (shape.limit - shape.channels) * sizeof(float));
        EXPECT_EQ(put(shape.limit - shape.channels, 2 * shape.channels), kFailed32);
        EXPECT_EQ(mixer.GetError(), kErrorFull);
        EXPECT_EQ(put(0, 0), (shape.limit - shape.channels) * sizeof(float)); // nothing of it was taken
        EXPECT_EQ(put(shape.limit - shape.channels, shape.channels), shape.limit * sizeof(float));
        EXPECT_EQ(put(shape.limit, shape.channels), kFailed32);
        EXPECT_EQ(mixer.GetError(), kErrorFull);

        // An output frame plays `step` of the stream's; then the refused frame is taken.
        const std::size_t step = shape.rate / kOut;
        const std::vector<Frame> first = Render(mixer, 2);
        EXPECT_EQ(put(shape.limit, shape.channels),
                  (shape.limit + shape.channels) * sizeof(float) - 2 * step * frame);
        EXPECT_EQ(first[0].l, samples[0]);
        EXPECT_EQ(first[1].l, samples[step * shape.channels]);
        // The rest, in order; at 1000 and 48000 Hz the last frame heard is the one taken after the
        // refusals.
        const std::size_t frames = shape.limit / shape.channels + 1;
        const std::vector<Frame> rest = Render(mixer, static_cast<uint32_t>((frames - 2 * step + step - 1) / step));
        ASSERT_FALSE(rest.empty());
        for (std::size_t i = 0; i < rest.size(); i += 97)
            EXPECT_EQ(rest[i].l, samples[(2 + i) * step * shape.channels]) << i;
        EXPECT_EQ(rest.back().l, samples[(1 + rest.size()) * step * shape.channels]);
        EXPECT_EQ(put(0, 0), 0u);
        EXPECT_TRUE(mixer.StreamFree(stream));
    }
}

TEST(AudioMixer, FileStreamDecodesAsItPlaysLikeTheSample)
{
    // Longer than the decoding window, played at an odd step so reads straddle its edges.
    std::vector<float> samples(2 * 9000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(static_cast<int>(i % 200) - 100) / 256.0f;
    const std::string wav = MakeWav(samples, 2, 44100);
    CAudioMixer mixer(kOut);
    const AudioHandle sample = mixer.SampleLoad(wav.data(), wav.size(), 1);
    const AudioHandle fromSample = mixer.SampleGetChannel(sample, false);
    const AudioHandle stream = mixer.StreamCreateFile(wav.data(), wav.size(), 0);
    ASSERT_NE(stream, 0u);
    AudioChannelInfo info{};
    ASSERT_TRUE(mixer.ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(mixer.GetLength(stream, kPosByte), 36000u);
    // Each alone, at steps of 0.75 frames, from the middle, then after a seek back.
    auto run = [&](AudioHandle h) {
        std::vector<float> out;
        EXPECT_TRUE(mixer.SetAttribute(h, kAttribFreq, 750.0f));
        EXPECT_TRUE(mixer.SetPosition(h, 4 * 4000, kPosByte));
        EXPECT_TRUE(mixer.Play(h, false));
        for (const Frame& f : Render(mixer, 6000))
            out.insert(out.end(), {f.l, f.r});
        EXPECT_TRUE(mixer.SetPosition(h, 4 * 100, kPosByte));
        for (const Frame& f : Render(mixer, 50))
            out.insert(out.end(), {f.l, f.r});
        EXPECT_TRUE(mixer.Pause(h));
        return out;
    };
    const std::vector<float> fromStream = run(stream);
    const std::vector<float> expected = run(fromSample);
    EXPECT_EQ(fromStream, expected);
    EXPECT_NE(expected[2], expected[4]); // not silence
    EXPECT_FALSE(mixer.SetPosition(stream, 36000, kPosByte));
}

TEST(AudioMixer, DecodesFormatsByContentAndRefusesOthers)
{
    std::vector<float> ramp(2 * 1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(static_cast<int>(i % 64) - 32) / 64.0f;
    struct Case {
        const char* name;
        std::string bytes;
        bool lossless;
    };
    const Case cases[] = {
        {"wav", MakeWav(ramp, 2, 22050), true},
        {"flac", Encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ramp, 2, 22050), true},
        {"ogg vorbis", Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, ramp, 2, 22050), false},
        {"mp3", Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ramp, 2, 22050), false},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty()) {
            ADD_FAILURE() << "libsndfile cannot write " << c.name << " for the fixture";
            continue;
        }
        CAudioMixer mixer(kOut);
        const AudioHandle sample = mixer.SampleLoad(c.bytes.data(), c.bytes.size(), 1);
        ASSERT_NE(sample, 0u) << c.name;
        AudioSampleInfo info{};
        ASSERT_TRUE(mixer.SampleGetInfo(sample, &info));
        EXPECT_EQ(info.freq, 22050u) << c.name;
        EXPECT_EQ(info.chans, 2u) << c.name;
        if (c.lossless) {
            EXPECT_EQ(info.length, 4000u) << c.name;
            const AudioHandle channel = mixer.SampleGetChannel(sample, false);
            ASSERT_TRUE(mixer.SetAttribute(channel, kAttribFreq, kOut));
            ASSERT_TRUE(mixer.Play(channel, true));
            const std::vector<Frame> out = Render(mixer, 3);
            for (size_t i = 0; i < out.size(); ++i) {
                EXPECT_EQ(out[i].l, ramp[2 * i]) << c.name;
                EXPECT_EQ(out[i].r, ramp[2 * i + 1]) << c.name;
            }
        } else {
            EXPECT_GT(info.length, 0u) << c.name;
        }
        const AudioHandle stream = mixer.StreamCreateFile(c.bytes.data(), c.bytes.size(), 0);
        EXPECT_NE(stream, 0u) << c.name;
    }

    const std::string wav = MakeWav(ramp, 2, 22050);
    const std::string bad[] = {std::string("not a sound at all, just some text"), wav.substr(0, 20),
                               std::string(64, '\0')};
    for (const std::string& bytes : bad) {
        CAudioMixer mixer(kOut);
        EXPECT_EQ(mixer.SampleLoad(bytes.data(), bytes.size(), 1), 0u) << bytes.size();
        EXPECT_EQ(mixer.GetError(), kErrorFileFormat);
        EXPECT_EQ(mixer.StreamCreateFile(bytes.data(), bytes.size(), 0), 0u) << bytes.size();
        EXPECT_EQ(mixer.GetError(), kErrorFileFormat);
    }
}

TEST(AudioMixer, SamplesThatAreNoNumbersOrHugeMixAsSilenceOrFullScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> wild = {nan, inf, -1e30f, 0.5f, -inf};
    const std::string file = Encode(SF_FORMAT_WAV | SF_FORMAT_FLOAT, wild, 1, kOut);
    ASSERT_FALSE(file.empty());
    CAudioMixer mixer(kOut);
    PlaySample(mixer, file);
    PlaySample(mixer, MakeWav({0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 1, kOut));
    const AudioHandle stream = mixer.StreamCreatePush(kOut, 1, kFlagFloat);
    mixer.StreamPutData(stream, wild.data(), uint32_t(wild.size() * sizeof(float)));
    mixer.Play(stream, false);
    EXPECT_EQ(Left(Render(mixer, 5)), (std::vector<float>{0.25f, 1.0f, -1.0f, 1.0f, -1.0f}));
    // From a stream decoded while playing, too.
    const AudioHandle fromFile = mixer.StreamCreateFile(file.data(), file.size(), 0);
    ASSERT_TRUE(mixer.Play(fromFile, true));
    EXPECT_EQ(Left(Render(mixer, 2)), (std::vector<float>{0.0f, 1.0f}));
}

// A file made with a common encoder, kept under tests/data/sound_file.
std::string DataFile(const char* name)
{
    return zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/sound_file/" + name);
}

double Rms(const std::vector<Frame>& frames, bool right, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double v = right ? frames[i].r : frames[i].l;
        sum += v * v;
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(AudioMixer, MoreThanTwoChannelsFoldIntoStereoByTheirPlaces)
{
    // One channel at a time carries the signal: where it lands follows the speaker the channel
    // stands for, in the order of its format (push streams carry the Vorbis sound of videos).
    const float h = 0.70710678f;
    struct Case {
        const char* layout;
        bool push;
        uint32_t channels;
        uint32_t channel;
        float left, right;
    };
    const Case cases[] = {
        {"vorbis 5.1 front left", true, 6, 0, 1, 0},  {"vorbis 5.1 centre", true, 6, 1, h, h},
        {"vorbis 5.1 front right", true, 6, 2, 0, 1}, {"vorbis 5.1 rear left", true, 6, 3, h, 0},
        {"vorbis 5.1 rear right", true, 6, 4, 0, h},  {"vorbis 5.1 lfe", true, 6, 5, 0, 0},
        {"vorbis 3.0 centre", true, 3, 1, h, h},      {"vorbis 7.1 side right", true, 8, 4, 0, h},
        {"vorbis 6.1 rear centre", true, 7, 5, 0.5f, 0.5f},
        {"wav 5.1 centre", false, 6, 2, h, h},        {"wav 5.1 lfe", false, 6, 3, 0, 0},
        {"wav 5.1 rear right", false, 6, 5, 0, h},    {"wav quad rear left", false, 4, 2, h, 0},
        {"mono", true, 1, 0, 1, 1},                   {"stereo right", false, 2, 1, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<float> frame(c.channels, 0.0f);
        frame[c.channel] = 0.5f;
        CAudioMixer mixer(kOut);
        AudioHandle handle;
        std::string wav;
        if (c.push) {
            handle = mixer.StreamCreatePush(kOut, c.channels, kFlagFloat);
            mixer.StreamPutData(handle, frame.data(), static_cast<uint32_t>(frame.size() * sizeof(float)));
            mixer.Play(handle, false);
        } else {
            wav = MakeWav(frame, c.channels, kOut);
            handle = PlaySample(mixer, wav);
        }
        const Frame out = Render(mixer, 1)[0];
        EXPECT_NEAR(out.l, 0.5f * c.left, 1e-6) << c.layout;
        EXPECT_NEAR(out.r, 0.5f * c.right, 1e-6) << c.layout;
    }
}

TEST(AudioMixer, CommonEncodersFiveOneCentreIsInTheMiddle)
{
    // A 440 Hz tone in the centre channel only, of WAV order encoded by oggenc (which reorders to
    // the Vorbis order, centre second) and by flac (which keeps the WAV order, centre third).
    for (const char* name : {"valid-5.1-centre.ogg", "valid-5.1-centre.flac"}) {
        const std::string bytes = DataFile(name);
        ASSERT_FALSE(bytes.empty()) << name;
        CAudioMixer mixer(8000);
        const AudioHandle stream = mixer.StreamCreateFile(bytes.data(), bytes.size(), 0);
        ASSERT_NE(stream, 0u) << name;
        ASSERT_TRUE(mixer.Play(stream, true));
        const std::vector<Frame> out = Render(mixer, 2000);
        const double left = Rms(out, false, 100, 2000);
        const double right = Rms(out, true, 100, 2000);
        EXPECT_NEAR(left, 0.354 * 0.7071, 0.02) << name;
        EXPECT_NEAR(right, left, 0.005) << name;
    }
}

TEST(AudioMixer, StreamOfAnMp3WithoutXingLoopsAtItsEnd)
{
    // Made by lame -t: no Xing/Info header, so libmpg123 estimates a length from the size that is
    // longer than the 12672 frames the data holds; the frames counted at open are the length.
    const std::string mp3 = DataFile("valid-mp3-without-xing.mp3");
    ASSERT_FALSE(mp3.empty());
    constexpr uint64_t kDecoded = 12672;
    for (const bool loop : {true, false}) {
        CAudioMixer mixer(22050);
        const AudioHandle stream = mixer.StreamCreateFile(mp3.data(), mp3.size(), loop ? kFlagLoop : 0);
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(mixer.GetLength(stream, kPosByte), kDecoded * 2);
        ASSERT_TRUE(mixer.Play(stream, true));
        const std::vector<Frame> out = Render(mixer, 3 * kDecoded);
        EXPECT_EQ(mixer.GetLength(stream, kPosByte), kDecoded * 2) << loop;
        const double first = Rms(out, false, 2000, kDecoded - 2000);
        EXPECT_GT(first, 0.2);
        if (loop) {
            // Every pass sounds, and the stream is still playing.
            EXPECT_NEAR(Rms(out, false, kDecoded + 2000, 2 * kDecoded - 2000), first, 0.02);
            EXPECT_NEAR(Rms(out, false, 2 * kDecoded + 2000, 3 * kDecoded - 2000), first, 0.02);
            EXPECT_EQ(mixer.IsActive(stream), kActivePlaying);
        } else {
            EXPECT_EQ(Rms(out, false, kDecoded + 1, 3 * kDecoded), 0.0);
            EXPECT_EQ(mixer.IsActive(stream), kActiveStopped);
            EXPECT_EQ(mixer.GetPosition(stream, kPosByte), kDecoded * 2);
        }
    }
}

TEST(AudioMixer, VbrMp3WrittenToAPipeIsReadToItsEnd)
{
    // Made by lame -V2 to a pipe from 1 s of a 440 Hz sine at 22050 Hz: no Xing/Info frame, and the
    // first frame's high rate puts the length estimate from the size at 7595 of the 23616 frames.
    const std::string mp3 = DataFile("valid-mp3-vbr-pipe.mp3");
    ASSERT_FALSE(mp3.empty());
    constexpr uint32_t kFrames = 23616;
    CAudioMixer mixer(22050);
    const AudioHandle sample = mixer.SampleLoad(mp3.data(), mp3.size(), 1);
    ASSERT_NE(sample, 0u);
    AudioSampleInfo info{};
    ASSERT_TRUE(mixer.SampleGetInfo(sample, &info));
    EXPECT_EQ(info.length, kFrames * 2);
    const AudioHandle channel = mixer.SampleGetChannel(sample, false);
    ASSERT_TRUE(mixer.Play(channel, true));
    const std::vector<Frame> fromSample = Render(mixer, kFrames + 2000);
    EXPECT_EQ(mixer.IsActive(channel), kActiveStopped);

    const AudioHandle stream = mixer.StreamCreateFile(mp3.data(), mp3.size(), 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(mixer.Play(stream, true));
    const std::vector<Frame> fromStream = Render(mixer, kFrames + 2000);
    EXPECT_EQ(mixer.GetLength(stream, kPosByte), kFrames * 2);
    EXPECT_EQ(mixer.GetPosition(stream, kPosByte), kFrames * 2);
    EXPECT_EQ(mixer.IsActive(stream), kActiveStopped);

    for (const auto& [what, out] : {std::pair{"sample", fromSample}, std::pair{"stream", fromStream}}) {
        // The sine (RMS 0.125 / sqrt 2) sounds up to the end, far past the estimate; silence after.
        EXPECT_NEAR(Rms(out, false, 2000, 7000), 0.088, 0.01) << what;
        EXPECT_NEAR(Rms(out, false, 9000, 22000), 0.088, 0.01) << what;
        EXPECT_EQ(Rms(out, false, kFrames, kFrames + 2000), 0.0) << what;
    }
    EXPECT_EQ(Left(fromStream), Left(fromSample));
}

TEST(AudioMixer, VbrMp3WithoutALengthHeaderHasItsLengthBeforeItPlays)
{
    // Variable bit rate files written to a pipe carry no Xing/Info frame, and the length estimated
    // from the size and the first frame's bit rate is far off: 7218 frames for ffmpeg's (a high
    // first rate), 50688 for lame's (a silent, low-rate first frame), more still with data after
    // the stream. A fresh stream has the counted length, and a seek to 2 s works at once.
    const std::string ffmpeg = DataFile("valid-mp3-vbr-ffmpeg-pipe.mp3");
    const std::string lame = DataFile("valid-mp3-vbr-quiet-start.mp3");
    ASSERT_FALSE(ffmpeg.empty());
    ASSERT_FALSE(lame.empty());
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t rate;
        uint64_t frames;
    };
    const Case cases[] = {
        {"ffmpeg", ffmpeg, 16000, 49536},
        {"lame, silent start", lame, 8000, 25344},
        {"ffmpeg, text after it", ffmpeg + std::string(20000, 'x'), 16000, 49536},
    };
    for (const Case& c : cases) {
        // Output at the file's rate: a frame played is a frame read.
        CAudioMixer mixer(c.rate);
        const AudioHandle stream = mixer.StreamCreateFile(c.bytes.data(), c.bytes.size(), 0);
        ASSERT_NE(stream, 0u) << c.what;
        EXPECT_EQ(mixer.GetLength(stream, kPosByte), c.frames * 2) << c.what;
        const uint64_t from = 2 * c.rate;
        ASSERT_TRUE(mixer.SetPosition(stream, from * 2, kPosByte)) << c.what;
        ASSERT_TRUE(mixer.Play(stream, false));
        const uint32_t rest = static_cast<uint32_t>(c.frames - from);
        const std::vector<Frame> out = Render(mixer, rest + 1000);
        // Sound from 2 s on up to the end, where the stream stops.
        EXPECT_GT(Rms(out, false, 0, rest - 1000), 0.03) << c.what;
        EXPECT_EQ(Rms(out, false, rest, rest + 1000), 0.0) << c.what;
        EXPECT_EQ(mixer.GetPosition(stream, kPosByte), c.frames * 2) << c.what;
        EXPECT_EQ(mixer.IsActive(stream), kActiveStopped) << c.what;
    }
}

// The source of the valid-mp3-chirp-* files: 1 s at 16000 Hz, a sine at half scale sweeping linearly
// from 150 to 3000 Hz (given to the encoders as 16-bit WAV). Nothing before or after it.
double Chirp(int64_t n)
{
    if (n < 0 || n >= 16000)
        return 0.0;
    const double t = static_cast<double>(n) / 16000.0;
    return 0.5 * std::sin(2.0 * M_PI * (150.0 * t + 0.5 * 2850.0 * t * t));
}

// How many frames late `out` carries the chirp from `from` on: the shift within +-1500 frames at
// which they agree best. A sweep agrees with itself at one shift only.
int64_t ChirpLag(const std::vector<Frame>& out, int64_t from)
{
    constexpr int64_t kMaxLag = 1500;
    int64_t best = std::numeric_limits<int64_t>::min();
    double bestSum = 0.0;
    const size_t window = std::min<size_t>(out.size(), 2000);
    // Every shift reads the same stretch of the chirp: work it out once, not once per shift.
    std::vector<double> chirp(window + 2 * kMaxLag);
    for (size_t j = 0; j < chirp.size(); ++j)
        chirp[j] = Chirp(from - kMaxLag + static_cast<int64_t>(j));
    for (int64_t lag = -kMaxLag; lag <= kMaxLag; ++lag) {
        double sum = 0.0;
        for (size_t i = 0; i < window; ++i)
            sum += out[i].l * chirp[static_cast<size_t>(static_cast<int64_t>(i) - lag + kMaxLag)];
        if (best == std::numeric_limits<int64_t>::min() || sum > bestSum) {
            best = lag;
            bestSum = sum;
        }
    }
    return best;
}

TEST(AudioMixer, Mp3StartsAndSeeksWhereItsLameTagSaysEvenCutShort)
{
    // The chirp encoded by lame (constant and variable bit rate) and ffmpeg, each with a LAME tag
    // giving the encoder's delay and padding; the same cut to 3/5 of its bytes, as an interrupted
    // copy leaves it (the tag promises more than the data holds); and lame -t, without the tag,
    // where nothing tells the delay and every decoder gives it (576 from the encoder, 529 from the
    // decoder). A cut file's length is its whole frames of 576 less the delay.
    const std::string cbr = DataFile("valid-mp3-chirp-lame-cbr.mp3");
    const std::string vbr = DataFile("valid-mp3-chirp-lame-vbr.mp3");
    const std::string ffmpeg = DataFile("valid-mp3-chirp-ffmpeg-vbr.mp3");
    const std::string bare = DataFile("valid-mp3-chirp-without-xing.mp3");
    for (const std::string* file : {&cbr, &vbr, &ffmpeg, &bare})
        ASSERT_FALSE(file->empty());
    const auto cut = [](const std::string& bytes) { return bytes.substr(0, bytes.size() * 3 / 5); };
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t frames;
        int64_t lag;
    };
    const Case cases[] = {
        {"lame CBR", cbr, 16000, 0},
        {"lame CBR, cut short", cut(cbr), 17 * 576 - 1105, 0},
        {"lame VBR", vbr, 16000, 0},
        {"lame VBR, cut short", cut(vbr), 17 * 576 - 1105, 0},
        {"ffmpeg VBR", ffmpeg, 16000, 0},
        {"ffmpeg VBR, cut short", cut(ffmpeg), 15 * 576 - 1105, 0},
        {"lame without a tag", bare, 30 * 576, 1105},
    };
    for (const Case& c : cases) {
        // Output at the file's rate: a frame played is a frame read.
        CAudioMixer mixer(16000);
        const AudioHandle stream = mixer.StreamCreateFile(c.bytes.data(), c.bytes.size(), 0);
        ASSERT_NE(stream, 0u) << c.what;
        EXPECT_EQ(mixer.GetLength(stream, kPosByte), c.frames * 2) << c.what;
        ASSERT_TRUE(mixer.Play(stream, true));
        const std::vector<Frame> whole = Render(mixer, static_cast<uint32_t>(c.frames) + 500);
        EXPECT_EQ(ChirpLag(whole, 0), c.lag) << c.what;
        // It sounds up to its length and stops there.
        EXPECT_GT(Rms(whole, false, c.frames - 500, c.frames), 0.05) << c.what;
        EXPECT_EQ(Rms(whole, false, c.frames, c.frames + 500), 0.0) << c.what;
        EXPECT_EQ(mixer.IsActive(stream), kActiveStopped) << c.what;

        // A seek lands where it aims: the frames the straight play had there follow, so the chirp
        // from that point comes as late as the start did, and near the end just the rest is left.
        const auto playFrom = [&](uint64_t to) {
            EXPECT_TRUE(mixer.SetPosition(stream, to * 2, kPosByte)) << c.what << " " << to;
            EXPECT_TRUE(mixer.Play(stream, false));
            const std::vector<Frame> after = Render(mixer, 1200);
            const size_t n = std::min<uint64_t>(1200, c.frames - to);
            float worst = 0.0f;
            for (size_t i = 0; i < n; ++i)
                worst = std::max(worst, std::fabs(after[i].l - whole[to + i].l));
            EXPECT_LT(worst, 1e-4f) << c.what << " " << to;
            return after;
        };
        EXPECT_EQ(ChirpLag(playFrom(4000), 4000), c.lag) << c.what;
        EXPECT_EQ(Rms(playFrom(c.frames - 700), false, 700, 1200), 0.0) << c.what;
        EXPECT_EQ(mixer.IsActive(stream), kActiveStopped) << c.what;
    }
}

TEST(AudioMixer, FlacWithoutATotalSampleCountIsRead)
{
    // Written by flac to a pipe, which leaves the count in its header 0: 2000 frames at 8000 Hz.
    const std::string flac = DataFile("valid-flac-unknown-length.flac");
    ASSERT_FALSE(flac.empty());
    CAudioMixer mixer(8000);
    const AudioHandle sample = mixer.SampleLoad(flac.data(), flac.size(), 1);
    ASSERT_NE(sample, 0u);
    AudioSampleInfo info{};
    ASSERT_TRUE(mixer.SampleGetInfo(sample, &info));
    EXPECT_EQ(info.length, 4000u);
    const AudioHandle stream = mixer.StreamCreateFile(flac.data(), flac.size(), kFlagLoop);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(mixer.GetLength(stream, kPosByte), 4000u);
    ASSERT_TRUE(mixer.Play(stream, true));
    const std::vector<Frame> out = Render(mixer, 5000);
    EXPECT_GT(Rms(out, false, 0, 2000), 0.3);
    EXPECT_NEAR(Rms(out, false, 2000, 4000), Rms(out, false, 0, 2000), 0.01);
    // Seeking works in it too.
    EXPECT_TRUE(mixer.SetPosition(stream, 2 * 1000, kPosByte));
}

// A sample is decoded whole into memory, so it may hold no more than a limit of samples (frames
// times channels): a sound at the limit is kept whole, one a frame over it is refused as too long,
// whether its length comes exact from its header (refused before anything is decoded), is only
// estimated (an MP3 without a frame count, read until it passes the limit) or is not given at all
// (a FLAC written to a pipe, counted no further than the limit).
TEST(AudioMixer, ASampleOverTheLimitIsRefusedHoweverItsLengthIsKnown)
{
    const char* files[] = {"valid-stereo.flac",
                           "valid-mono.wav",
                           "valid-mono.ogg",
                           "valid-flac-unknown-length.flac",
                           "valid-mp3-chirp-without-xing.mp3",
                           "valid-mp3-vbr-pipe.mp3"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string bytes = DataFile(name);
        ASSERT_FALSE(bytes.empty());
        int error = -1;
        const std::shared_ptr<const SampleData> whole =
            CAudioMixer::DecodeSample(bytes.data(), bytes.size(), &error);
        ASSERT_NE(whole, nullptr);
        const int64_t samples = whole->frames * whole->channels;
        const std::shared_ptr<const SampleData> atLimit =
            CAudioMixer::DecodeSample(bytes.data(), bytes.size(), &error, samples);
        ASSERT_NE(atLimit, nullptr);
        EXPECT_EQ(error, kErrorOk);
        EXPECT_EQ(atLimit->pcm, whole->pcm);
        EXPECT_EQ(CAudioMixer::DecodeSample(bytes.data(), bytes.size(), &error, samples - 1), nullptr);
        EXPECT_EQ(error, kErrorTooLong);
        // Streamed, the same sound plays whatever its length.
        CAudioMixer mixer(kOut);
        EXPECT_NE(mixer.StreamCreateFile(bytes.data(), bytes.size(), 0), 0u);
    }
}

TEST(AudioMixer, KeptSoundFileInputsReplayWithoutFault)
{
    // Seeds and inputs kept from fuzzing: files named valid-* must load as samples, the rest not.
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("sound_file", zqfuzz::CheckSoundFileInput);
    EXPECT_GT(counts.valid, 0);
    EXPECT_GT(counts.invalid, 0);
}

} // namespace
