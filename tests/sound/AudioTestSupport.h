#pragma once

// A fresh audio manager per test on a fake clock, with the library mixing only when told to (so a
// test knows exactly how far each channel played), and declarations built from XML over a pack of
// generated sound files.

#include "sound/WavFixture.h"
#include "support/ScopedPack.h"

#include "engine/core/TimeManager.h"
#include "engine/platform/audio/Module.h"
#include "engine/platform/sys/Clock.h"
#include "engine/sound/AudioLibrary.h"
#include "engine/sound/AudioManager.h"
#include "engine/sound/SoundsLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zqtest {

using zq::core::CAudioManager;
using zq::platform::audio::AudioHandle;

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CAudioManager::DestroyInstance();
        zq::core::CTimeManager::DestroyInstance();
        m_Clock = std::make_unique<zq::platform::FakeClock>(0.0);
        zq::core::CTimeManager::Instance();
        // The time tree lags the clock by a fixed offset: after this update every step is whole.
        m_Clock->Advance(20.0);
        zq::core::CTimeManager::Instance().Update();
        // Every test here plays: without an output device it fails at once instead of on a handle of 0.
        ASSERT_TRUE(Manager().IsAudioAvailable()) << "no audio output device could be opened";
        SetManualMixing(true);
    }

    void TearDown() override
    {
        CAudioManager::DestroyInstance();
        m_Pack.reset();
        zq::core::CTimeManager::DestroyInstance();
        m_Clock.reset();
    }

    static CAudioManager& Manager() { return CAudioManager::Instance(); }

    static void SetManualMixing(bool on)
    {
        auto fn = reinterpret_cast<zq::platform::audio::FnSetManualMixing>(
            zq::platform::CModule::Symbol(zq::sound::g_Bass.module, "zqaudio_SetManualMixing"));
        ASSERT_NE(fn, nullptr);
        fn(on ? 1 : 0);
    }

    // Mixes `frames` output frames (44100 Hz): channels advance that far.
    static std::vector<float> Mix(uint32_t frames)
    {
        auto fn = reinterpret_cast<zq::platform::audio::FnRender>(
            zq::platform::CModule::Symbol(zq::sound::g_Bass.module, "zqaudio_Render"));
        std::vector<float> out(frames * 2);
        EXPECT_NE(fn, nullptr);
        if (fn)
            fn(out.data(), frames);
        return out;
    }

    // Moves the clock on (the time tree steps at most 100 ms per update), then runs one audio update.
    void Frame(double ms)
    {
        while (ms > 0.0) {
            const double step = ms > 100.0 ? 100.0 : ms;
            m_Clock->Advance(step);
            zq::core::CTimeManager::Instance().Update();
            ms -= step;
        }
        Manager().Update();
    }

    // Puts the files in a pack and declares the sounds of the XML body (inside <sounds>).
    void Declare(const ScopedPack::Files& files, const std::string& body)
    {
        m_Pack = std::make_unique<ScopedPack>(files);
        zq::core::CSoundsLoader loader;
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n" + body + "</sounds>\n";
        ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
        Manager().LoadSoundDeclarations(loader);
    }

    // One declaration with the usual defaults; `more` adds or overrides attributes.
    static std::string Sound(const std::string& id, const std::string& file, const std::string& more = "")
    {
        std::string attributes = " balance=\"0\" volume=\"100\" priority=\"0\" repeat=\"1\""
                                 " max_concurrent_sound_play=\"-1\" concurrent_sound_play_delay=\"-1\" speed=\"1\""
                                 " group_template=\"sfx\"";
        const std::string extra = " " + more;
        // Later attributes of the same name are not allowed in XML: drop the defaults given in `more`.
        for (const char* name : {"balance", "volume", "priority", "repeat", "max_concurrent_sound_play",
                                 "concurrent_sound_play_delay", "speed", "group_template"}) {
            const std::string key = std::string(" ") + name + "=\"";
            if (extra.find(key) == std::string::npos)
                continue;
            const size_t at = attributes.find(key);
            const size_t end = attributes.find('"', at + key.size());
            attributes.erase(at, end + 1 - at);
        }
        return "<sound id=\"" + id + "\" file=\"" + file + "\"" + attributes + extra + "/>\n";
    }

    static const zq::sound::CSound* Live(unsigned handle) { return Manager().GetSound(handle); }

    static AudioHandle ChannelOf(unsigned handle) { return Live(handle) ? Live(handle)->GetChannel() : 0; }

    static float Attribute(unsigned handle, uint32_t attribute)
    {
        float value = -99.0f;
        zq::sound::g_Bass.BASS_ChannelGetAttribute(ChannelOf(handle), attribute, &value);
        return value;
    }

    static uint32_t ActiveState(unsigned handle) { return zq::sound::g_Bass.BASS_ChannelIsActive(ChannelOf(handle)); }

    std::unique_ptr<zq::platform::FakeClock> m_Clock;
    std::unique_ptr<ScopedPack> m_Pack;
};

} // namespace zqtest
