#include "media/MediaTestSupport.h"
#include "media/VideoEncoder.h"

#include "sound/WavFixture.h"
#include "support/ProbeRun.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zqtest::DecodeMemoryCase;
using zqtest::ExpectDecodeMemory;
using zqtest::VideoSpec;
constexpr long kMiB = zqtest::kMiBInKiB;

std::string SoundFile(const char* name)
{
    return zqtest::ReadFile(zqtest::TestDataPath("sound_memory") + "/" + name);
}

// Silence in 16-bit mono at 8 kHz, written whole: tens of megabytes sample by sample would be slow.
std::string SilentWav(uint32_t seconds)
{
    const uint32_t bytes = seconds * 8000 * 2;
    std::string wav = zqtest::MakeWav({}, 1, 8000);
    wav.replace(4, 4, zqtest::Le32(36 + bytes));
    wav.replace(40, 4, zqtest::Le32(bytes));
    return wav.append(bytes, '\0');
}

} // namespace

// Videos and sounds, measured as pictures are (tests/graphics/PictureMemory_test.cpp): a file that
// claims more than it holds, or more than the engine keeps, takes no memory for the claim. A video's
// decoder is sized by the coded frame its headers give, whatever its picture, so each reader refuses
// a frame over the largest side before the decoder is made; a sound track beside the pictures is
// buffered by the frames it takes at a time, not by the rate its header claims, which a 32-bit field
// may put at 2^31-1 Hz. A sound kept in memory is decoded to floats, so a kilobyte of FLAC silence
// may claim gigabytes: its header's count is refused past the limit before anything is decoded, and
// a count the header does not give is found by reading no further than the limit. A video's sound
// track is decoded a little ahead of what has played, however long it runs past the pictures, and a
// streamed sound is read as it plays, however long it is (its file, read whole by the probe before
// the measure, counts for nothing).
// Whole files, and a sound at the limit, take what their result needs, which shows the probe sees
// that memory.
TEST(MediaMemory, AFileThatClaimsMoreThanItHoldsTakesNoMemoryForTheClaim)
{
    std::string hugeFrame = zqtest::ReadFile(zqtest::TestDataPath("video_file") + "/valid-solid.ogv");
    ASSERT_TRUE(zqtest::SetTheoraFrameSize(hugeFrame, 8192, 8192));
    const std::string wholeVideo = zqtest::EncodeVideo(zqtest::SolidFrames(1024, 768, {zqtest::kRed}));
    const auto soundRated = [](uint32_t rate) {
        std::string bytes = zqtest::ReadFile(zqtest::TestDataPath("video_file") + "/valid-sound-32.ogv");
        return zqtest::SetVorbisRate(bytes, rate) ? bytes : std::string();
    };

    // Three minutes of stereo behind one picture are 23 MB of floats when decoded whole; the
    // pictures end at once, and the sound is decoded as it plays.
    VideoSpec longTrack = zqtest::SolidFrames(16, 16, {zqtest::kRed});
    longTrack.audioChannels = 2;
    longTrack.audioRate = 16000;
    longTrack.audio.resize(2 * 16000 * 180);
    for (size_t i = 0; i < longTrack.audio.size(); ++i)
        longTrack.audio[i] = 0.1f * static_cast<float>(std::sin(static_cast<double>(i / 2) * 0.1));

    // 2,646,000 stereo frames are 21 MB of floats, reached in steps that double; the sanitizer's
    // allocator keeps each step's memory after it is freed.
    const DecodeMemoryCase cases[] = {
        {"a coded frame of 8192x8192 to the kit", "ogv-clip", hugeFrame, false, 0, 4 * kMiB},
        {"a coded frame of 8192x8192 to the stream", "ogv-stream", hugeFrame, false, 0, 4 * kMiB},
        {"a whole video of 1024x768 to the kit", "ogv-clip", wholeVideo, true, 8 * kMiB, 32 * kMiB},
        {"a whole video of 1024x768 to the stream", "ogv-stream", wholeVideo, true, 4 * kMiB, 32 * kMiB},
        {"a sound track claiming 32 channels at 2^31-1 Hz", "ogv-sound", soundRated(0x7FFFFFFF), true, 0,
         4 * kMiB},
        {"a sound track of the largest shape, 32 channels at 1 MHz", "ogv-sound", soundRated(1000000), true,
         0, 8 * kMiB},
        {"three minutes of stereo behind one picture", "ogv-sound", zqtest::EncodeVideo(longTrack), true, 0,
         8 * kMiB},
        {"a frame over the limit by its header's count", "sound",
         SoundFile("silence-a-frame-over-the-sample-limit.flac"), false, 0, 4 * kMiB},
        {"eight minutes of mono without a count", "sound", SoundFile("silence-8min-mono-unknown-length.flac"),
         false, 0, 4 * kMiB},
        {"ten minutes of mono at 8 kHz (a file of 9.6 MB), streamed", "sound-stream", SilentWav(600), true, 0,
         4 * kMiB},
        {"a whole minute of stereo", "sound", SoundFile("silence-60s-stereo.flac"), true, 20 * kMiB,
         96 * kMiB},
    };
    zqtest::TempDir folder;
    for (const DecodeMemoryCase& c : cases)
        ExpectDecodeMemory(c, folder.Path());
}

// Memory running out while a sound decodes (here the address space allowed a few MiB more than the
// probe had) fails the decode: the process goes on, and the sound is one that does not play.
TEST(MediaMemory, RunningOutOfMemoryWhileASoundDecodesFailsTheDecodeAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process when memory runs out";
#endif
    zqtest::TempDir folder;
    const std::string path = folder.File("sound.flac");
    ASSERT_TRUE(zqtest::WriteFile(path, SoundFile("silence-60s-stereo.flac")));
    const zqtest::DecodeMemoryReport report = zqtest::RunDecodeMemoryProbe("sound", path, 8);
    ASSERT_TRUE(report.read) << report.text;
    EXPECT_FALSE(report.decoded);
}

// A video at the largest picture, 4096 x 4096 (made by ffmpeg), takes 64 MiB a frame besides its
// decoder. Memory running out for a frame, here with room for the decoder and no frame, ends the
// video where it is: the process goes on.
TEST(MediaMemory, RunningOutOfMemoryForAVideoFrameEndsTheVideoAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process when memory runs out";
#endif
    const zqtest::DecodeMemoryReport report = zqtest::RunDecodeMemoryProbe(
        "ogv-clip", zqtest::TestDataPath("video_file") + "/valid-4096-solid.ogv", 170);
    ASSERT_TRUE(report.read) << report.text;
    EXPECT_TRUE(report.decoded) << report.text;
    EXPECT_LT(report.grewKiB, 170 * kMiB) << report.text;
}
