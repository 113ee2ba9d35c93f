// The library's C entry points. Every call is serialised by one lock, which the device's audio
// thread takes too while it mixes; the error code of the last call is kept per thread.

#include "engine/platform/audio/AudioLibraryTypes.h"
#include "engine/platform/audio/lib/AudioDevice.h"
#include "engine/platform/audio/lib/AudioMixer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>

#define ZQ_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

using namespace zq::platform::audio;

namespace {

struct LibraryState {
    std::mutex mutex;
    CAudioMixer* mixer = nullptr;
    CAudioDevice* device = nullptr;
    bool manual = false;
};

// Nothing here is destroyed at exit, when the device's thread may still be mixing; and the state
// lives in the library's own data, so no block of it is left behind when the library is unloaded.
static_assert(std::is_trivially_destructible_v<LibraryState>, "the library state outlives static destruction");
LibraryState g_State;

LibraryState& State()
{
    return g_State;
}

thread_local int t_Error = kErrorOk;

void Feed(void*, float* out, uint32_t frames)
{
    LibraryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.mixer || s.manual) {
        std::fill(out, out + std::size_t(frames) * 2, 0.0f);
        return;
    }
    s.mixer->Render(out, frames);
}

// Runs an operation on the mixer under the lock; without an initialised library it fails with
// kErrorInit and gives `failed`. Memory running out fails the call with kErrorMemory: no exception
// leaves the library, whose callers are C.
template <typename R, typename F> R Call(R failed, F operation)
{
    LibraryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.mixer) {
        t_Error = kErrorInit;
        return failed;
    }
    try {
        const R result = operation(*s.mixer);
        t_Error = s.mixer->GetError();
        return result;
    } catch (const std::bad_alloc&) {
        t_Error = kErrorMemory;
        return failed;
    }
}

bool IsInitialised()
{
    LibraryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mixer != nullptr;
}

int Bool(bool value)
{
    return value ? 1 : 0;
}

} // namespace

ZQ_AUDIO_EXPORT int BASS_Init(int device, uint32_t freq, uint32_t, void*, const void*)
{
    LibraryState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.mixer) {
            t_Error = kErrorAlready;
            return 0;
        }
    }
    if (device < -1) {
        t_Error = kErrorDevice;
        return 0;
    }
    if (freq == 0 || freq > 384000)
        freq = 44100;
    auto* mixer = new CAudioMixer(freq);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.mixer = mixer;
        s.manual = false;
    }
    // Device 0 is no output at all: the mixer runs only when a test renders it.
    if (device != 0) {
        auto* output = new CAudioDevice();
        if (!output->Open(device, freq, &Feed, nullptr)) {
            delete output;
            std::lock_guard<std::mutex> lock(s.mutex);
            s.mixer = nullptr;
            delete mixer;
            t_Error = kErrorDriver;
            return 0;
        }
        s.device = output;
    }
    t_Error = kErrorOk;
    return 1;
}

ZQ_AUDIO_EXPORT int BASS_Stop()
{
    return Call(0, [](CAudioMixer& m) {
        m.StopAll();
        return 1;
    });
}

ZQ_AUDIO_EXPORT int BASS_Free()
{
    LibraryState& s = State();
    // The device closes outside the lock: closing waits for its thread, which takes the lock.
    CAudioDevice* output = s.device;
    s.device = nullptr;
    delete output;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.mixer) {
        t_Error = kErrorInit;
        return 0;
    }
    delete s.mixer;
    s.mixer = nullptr;
    s.manual = false;
    t_Error = kErrorOk;
    return 1;
}

ZQ_AUDIO_EXPORT AudioHandle BASS_SampleLoad(int mem, const void* file, uint64_t offset, uint32_t length,
                                            uint32_t max, uint32_t)
{
    if (!mem) {
        t_Error = kErrorNotAvailable; // sounds come as file images only
        return 0;
    }
    if (!IsInitialised()) {
        t_Error = kErrorInit;
        return 0;
    }
    // Decoded before taking the lock, so the device's thread is not kept waiting meanwhile.
    int error = kErrorOk;
    std::shared_ptr<const SampleData> pcm =
        CAudioMixer::DecodeSample(file ? static_cast<const uint8_t*>(file) + offset : nullptr, length, &error);
    if (!pcm) {
        t_Error = error;
        return 0;
    }
    return Call(AudioHandle(0), [&](CAudioMixer& m) { return m.SampleAdd(std::move(pcm), max); });
}

ZQ_AUDIO_EXPORT int BASS_SampleFree(AudioHandle sample)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.SampleFree(sample)); });
}

ZQ_AUDIO_EXPORT AudioHandle BASS_SampleGetChannel(AudioHandle sample, int onlyNew)
{
    return Call(AudioHandle(0), [&](CAudioMixer& m) { return m.SampleGetChannel(sample, onlyNew != 0); });
}

ZQ_AUDIO_EXPORT int BASS_SampleGetInfo(AudioHandle sample, AudioSampleInfo* info)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.SampleGetInfo(sample, info)); });
}

ZQ_AUDIO_EXPORT AudioHandle BASS_StreamCreate(uint32_t freq, uint32_t chans, uint32_t flags, void* proc, void*)
{
    if (proc != PushStreamProc()) {
        t_Error = kErrorNotAvailable; // only push streams: nothing calls back into the caller
        return 0;
    }
    return Call(AudioHandle(0), [&](CAudioMixer& m) { return m.StreamCreatePush(freq, chans, flags); });
}

ZQ_AUDIO_EXPORT uint32_t BASS_StreamPutData(AudioHandle stream, const void* buffer, uint32_t length)
{
    return Call(kFailed32, [&](CAudioMixer& m) { return m.StreamPutData(stream, buffer, length); });
}

ZQ_AUDIO_EXPORT int BASS_StreamFree(AudioHandle stream)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.StreamFree(stream)); });
}

ZQ_AUDIO_EXPORT AudioHandle BASS_StreamCreateFile(int mem, const void* file, uint64_t offset, uint64_t length,
                                                  uint32_t flags)
{
    if (!mem) {
        t_Error = kErrorNotAvailable;
        return 0;
    }
    if (length > std::numeric_limits<std::size_t>::max()) {
        t_Error = kErrorIllegalParam;
        return 0;
    }
    return Call(AudioHandle(0), [&](CAudioMixer& m) {
        return m.StreamCreateFile(file ? static_cast<const uint8_t*>(file) + offset : nullptr,
                                  static_cast<std::size_t>(length), flags);
    });
}

ZQ_AUDIO_EXPORT int BASS_ErrorGetCode()
{
    return t_Error;
}

ZQ_AUDIO_EXPORT int BASS_ChannelGetInfo(AudioHandle handle, AudioChannelInfo* info)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.ChannelGetInfo(handle, info)); });
}

ZQ_AUDIO_EXPORT double BASS_ChannelBytes2Seconds(AudioHandle handle, uint64_t bytes)
{
    return Call(-1.0, [&](CAudioMixer& m) { return m.Bytes2Seconds(handle, bytes); });
}

ZQ_AUDIO_EXPORT uint64_t BASS_ChannelSeconds2Bytes(AudioHandle handle, double seconds)
{
    return Call(kFailed64, [&](CAudioMixer& m) { return m.Seconds2Bytes(handle, seconds); });
}

ZQ_AUDIO_EXPORT uint64_t BASS_ChannelGetLength(AudioHandle handle, uint32_t mode)
{
    return Call(kFailed64, [&](CAudioMixer& m) { return m.GetLength(handle, mode); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelStop(AudioHandle handle)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.ChannelStop(handle)); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelGetAttribute(AudioHandle handle, uint32_t attrib, float* value)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.GetAttribute(handle, attrib, value)); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelSetAttribute(AudioHandle handle, uint32_t attrib, float value)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.SetAttribute(handle, attrib, value)); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelPlay(AudioHandle handle, int restart)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.Play(handle, restart != 0)); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelPause(AudioHandle handle)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.Pause(handle)); });
}

ZQ_AUDIO_EXPORT uint32_t BASS_ChannelIsActive(AudioHandle handle)
{
    return Call(kActiveStopped, [&](CAudioMixer& m) { return m.IsActive(handle); });
}

ZQ_AUDIO_EXPORT uint64_t BASS_ChannelGetPosition(AudioHandle handle, uint32_t mode)
{
    return Call(kFailed64, [&](CAudioMixer& m) { return m.GetPosition(handle, mode); });
}

ZQ_AUDIO_EXPORT int BASS_ChannelSetPosition(AudioHandle handle, uint64_t pos, uint32_t mode)
{
    return Call(0, [&](CAudioMixer& m) { return Bool(m.SetPosition(handle, pos, mode)); });
}

ZQ_AUDIO_EXPORT uint32_t BASS_ChannelFlags(AudioHandle handle, uint32_t flags, uint32_t mask)
{
    return Call(kFailed32, [&](CAudioMixer& m) { return m.Flags(handle, flags, mask); });
}

ZQ_AUDIO_EXPORT void zqaudio_SetManualMixing(int on)
{
    LibraryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = on != 0;
}

ZQ_AUDIO_EXPORT uint32_t zqaudio_Render(float* stereoOut, uint32_t frames)
{
    LibraryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.mixer || !stereoOut)
        return 0;
    s.mixer->Render(stereoOut, frames);
    return frames;
}
