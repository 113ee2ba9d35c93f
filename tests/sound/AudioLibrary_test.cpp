/*
 * Tests the platform's module loader and the sound layer's table of audio library functions,
 * g_Bass, whose pointers the tests call directly or through the Bass wrappers. Each fixture test
 * starts with the module loaded. The tests cover how module names map to shared libraries, how
 * repeated loads and unloads behave, which error codes come from calls made without an open
 * device, and how a pushed stream plays through Mix. The last test checks that a missing library
 * ends the process.
 */
#include "sound/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace zq::platform::audio;
using zq::platform::CModule;

namespace zqtest {
namespace {

TEST(AudioModule, WindowsModuleNamesMapToSharedLibraries)
{
    // A trailing ".dll", in any case, becomes ".so" with "lib" before the file part, and
    // backslashes become slashes; names without that suffix, and a bare ".dll", pass through
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"bass.dll", "libbass.so"},         {"Flash.DLL", "libFlash.so"}, {"plugins\\fx.dll", "plugins/libfx.so"},
        {"libz.so.1", "libz.so.1"},         {".dll", ".dll"},             {"x.dll.bak", "x.dll.bak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CModule::FileName(c.first), c.second) << c.first;
    EXPECT_EQ(CModule::Load("no_such_module_anywhere.dll"), nullptr);
    EXPECT_NE(CModule::LastError(), "");
}

using AudioLibraryTest = AudioFixture;

TEST_F(AudioLibraryTest, ASecondLoadChangesNothingAndUnloadingTwiceIsHarmless)
{
    ASSERT_NE(zq::sound::g_Bass.module, nullptr);
    const zq::sound::BassTable before = zq::sound::g_Bass;
    // A second load reports false and keeps the same module and function pointers.
    EXPECT_FALSE(zq::sound::LoadBass());
    EXPECT_EQ(zq::sound::g_Bass.module, before.module);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ChannelPlay, before.BASS_ChannelPlay);
    // The device stays open: a sample still loads.
    const std::string wav = MakeConstantWav(0.5f, 10);
    const AudioHandle sample = zq::sound::g_Bass.BASS_SampleLoad(1, wav.data(), 0, uint32_t(wav.size()), 8, 0);
    EXPECT_NE(sample, 0u);

    // Destroying the manager unloads the library and clears both the module and the function
    // pointers.
    CAudioManager::DestroyInstance();
    EXPECT_EQ(zq::sound::g_Bass.module, nullptr);
    EXPECT_EQ(zq::sound::g_Bass.BASS_Init, nullptr);
    zq::sound::UnloadBass();
    EXPECT_EQ(zq::sound::g_Bass.module, nullptr);
    // Wrappers without a library answer 0 rather than calling nothing.
    EXPECT_EQ(zq::sound::BassStreamCreate(44100, 2), 0u);
    EXPECT_EQ(zq::sound::BassChannelGetPositionSeconds(1), 0.0f);
}

TEST_F(AudioLibraryTest, CallsOutsideAnOpenDeviceFailWithAnErrorCode)
{
    zq::sound::g_Bass.BASS_Stop();
    ASSERT_EQ(zq::sound::g_Bass.BASS_Free(), 1);
    EXPECT_EQ(zq::sound::g_Bass.BASS_Free(), 0);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ErrorGetCode(), kErrorInit);
    const std::string wav = MakeConstantWav(0.5f, 10);
    EXPECT_EQ(zq::sound::g_Bass.BASS_SampleLoad(1, wav.data(), 0, uint32_t(wav.size()), 8, 0), 0u);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ErrorGetCode(), kErrorInit);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ChannelIsActive(1), kActiveStopped);
    // Open again (no output: device 0), twice is refused.
    ASSERT_EQ(zq::sound::g_Bass.BASS_Init(0, 44100, 0, nullptr, nullptr), 1);
    EXPECT_EQ(zq::sound::g_Bass.BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ErrorGetCode(), kErrorAlready);
    EXPECT_NE(zq::sound::g_Bass.BASS_SampleLoad(1, wav.data(), 0, uint32_t(wav.size()), 8, 0), 0u);
    EXPECT_EQ(zq::sound::g_Bass.BASS_ErrorGetCode(), kErrorOk);
}

TEST_F(AudioLibraryTest, VideoPushStreamWrappers)
{
    using namespace zq::sound;
    const AudioHandle stream = BassStreamCreate(44100, 2);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BassChannelPlay(stream, true), 1);
    EXPECT_EQ(BassChannelSetVolume(stream, 50.0f), 1);
    // This is 4410 stereo frames, or 0.1 s at 44100 Hz, and the call returns the number of bytes
    // taken, 35280.
    std::vector<float> samples(2 * 4410, 0.5f);
    EXPECT_EQ(BassStreamPutData(stream, samples.data(), uint32_t(samples.size() * sizeof(float))),
              samples.size() * sizeof(float));
    const std::vector<float> out = Mix(2205);
    // At volume 50, a sample value of 0.5 mixes out as 0.25.
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.25f);
    // 2205 frames at 44100 Hz is 0.05 s.
    EXPECT_FLOAT_EQ(BassChannelGetPositionSeconds(stream), 0.05f);
    EXPECT_EQ(BassChannelPause(stream), 1);
    Mix(100);
    EXPECT_FLOAT_EQ(BassChannelGetPositionSeconds(stream), 0.05f);
    EXPECT_EQ(BassChannelSetPositionSeconds(stream, 0.0f), 0); // pushed data cannot seek
    EXPECT_EQ(BassChannelPlay(stream, false), 1);
    Mix(2205);
    EXPECT_FLOAT_EQ(BassChannelGetPositionSeconds(stream), 0.1f);
    EXPECT_EQ(g_Bass.BASS_ChannelIsActive(stream), kActivePlaying);
    Mix(1);
    // Once all the pushed data is mixed, one more frame turns playing into stalled.
    EXPECT_EQ(g_Bass.BASS_ChannelIsActive(stream), kActiveStalled);
    EXPECT_EQ(BassStreamFree(stream), 1);
    EXPECT_EQ(BassStreamFree(stream), 0);
}

TEST(AudioLibraryDeathTest, AMissingLibraryEndsTheProcess)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test program;
    // the expected output must name the missing library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(zq::sound::LoadBassFrom("no_such_audio_library.dll"), "no_such_audio_library");
}

} // namespace
} // namespace zqtest
