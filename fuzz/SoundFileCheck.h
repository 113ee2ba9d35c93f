#pragma once

// One input of the sound file fuzz target: the bytes as a sound file image given to the audio
// library (as a sample and as a stream). Shared with the ordinary tests, which replay the inputs kept
// under tests/data/sound_file/ through it.

#include "engine/platform/audio/lib/AudioMixer.h"

#include <cmath>
#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zqfuzz {

inline volatile float g_SoundFileSink = 0.0f;

// Mixes a while: every output sample must be a number within -1..1.
inline float MixChecked(zq::platform::audio::CAudioMixer& mixer, uint32_t frames)
{
    std::vector<float> out(frames * 2);
    mixer.Render(out.data(), frames);
    float sum = 0.0f;
    for (float v : out) {
        if (!(v >= -1.0f && v <= 1.0f))
            std::abort();
        sum += v;
    }
    return sum;
}

// Returns whether the bytes were accepted as a sample; any memory fault or broken promise aborts.
inline bool CheckSoundFileInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::platform::audio;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CAudioMixer mixer(44100);
    float sum = 0.0f;
    const AudioHandle sample = mixer.SampleLoad(copy.get(), size, 2);
    if (sample) {
        AudioSampleInfo info{};
        if (!mixer.SampleGetInfo(sample, &info) || info.freq == 0 || info.chans == 0 || info.length == 0 ||
            info.length % (info.chans * 2) != 0 || mixer.GetLength(sample, kPosByte) != info.length)
            std::abort();
        const AudioHandle channel = mixer.SampleGetChannel(sample, false);
        if (!channel || !mixer.SetAttribute(channel, kAttribFreq, 3.5f * 44100.0f) || !mixer.Play(channel, true))
            std::abort();
        mixer.Flags(channel, kFlagLoop, kFlagLoop);
        sum += MixChecked(mixer, 2048);
        mixer.ChannelStop(channel);
    } else if (mixer.GetError() == kErrorOk) {
        std::abort();
    }
    // A stream decodes while it plays: forwards, looping, and after a seek.
    const AudioHandle stream = mixer.StreamCreateFile(copy.get(), size, kFlagLoop);
    if (stream) {
        const uint64_t length = mixer.GetLength(stream, kPosByte);
        if (!mixer.Play(stream, true))
            std::abort();
        sum += MixChecked(mixer, 4096);
        if (length > 8)
            mixer.SetPosition(stream, length / 2, kPosByte);
        sum += MixChecked(mixer, 1024);
        if (!mixer.StreamFree(stream))
            std::abort();
    }
    g_SoundFileSink = sum;
    return sample != 0;
}

} // namespace zqfuzz
