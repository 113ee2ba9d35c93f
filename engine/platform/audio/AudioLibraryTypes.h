#pragma once

#include <cstdint>

// The C interface of the audio library (libbass.so, loaded at run time as "bass.dll"): the records,
// constants and entry-point types shared by the library and the engine that binds it by name.
// Handles of samples, streams and channels share one 32-bit space; 0 is none.
namespace zq::platform::audio {

using AudioHandle = uint32_t;

// Filled by BASS_SampleGetInfo; the rate comes first, callers rely on that.
struct AudioSampleInfo {
    uint32_t freq;     // default rate in Hz
    uint32_t chans;    // 1 mono, 2 stereo, ...
    uint32_t flags;
    uint32_t length;   // in bytes
    uint32_t max;      // simultaneous playbacks
};

// Filled by BASS_ChannelGetInfo; the rate comes first, callers rely on that.
struct AudioChannelInfo {
    uint32_t freq;
    uint32_t chans;
    uint32_t flags;
    uint32_t kind;     // one of AudioKind
};

enum AudioKind : uint32_t { kKindSample = 1, kKindChannel = 2, kKindFileStream = 3, kKindPushStream = 4 };

constexpr uint32_t kAttribFreq = 1;    // rate in Hz; 0 restores the sound's own rate
constexpr uint32_t kAttribVolume = 2;  // 0 .. 1
constexpr uint32_t kAttribPan = 3;     // -1 full left .. +1 full right

constexpr uint32_t kFlagLoop = 4;
constexpr uint32_t kFlagFloat = 256;   // 32-bit float samples (push streams); others count 16-bit bytes
constexpr uint32_t kPosByte = 0;

constexpr uint32_t kActiveStopped = 0;
constexpr uint32_t kActivePlaying = 1;
constexpr uint32_t kActiveStalled = 2; // a push stream waiting for data
constexpr uint32_t kActivePaused = 3;

// The procedure argument of BASS_StreamCreate that makes a push stream.
inline void* PushStreamProc() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

// The shape of every sound the library plays, decoded from a file or pushed: 1 to 32 channels at
// 1 Hz to 1 MHz. A header claiming more is refused before anything is sized by it.
constexpr uint32_t kMaxSoundChannels = 32;
constexpr uint32_t kMaxSoundRate = 1000000;
constexpr bool IsPlayableShape(int64_t channels, int64_t rate)
{
    return channels >= 1 && channels <= kMaxSoundChannels && rate >= 1 && rate <= kMaxSoundRate;
}

// The most samples (frames times channels) a sample may decode to: three minutes of stereo at
// 48 kHz, 66 MiB of floats. A sound kept whole in memory is an effect of seconds, played many times
// at once; music and speech are streamed (a declared maximum of 1), decoded as they play. Without a
// limit a small file claims gigabytes: a FLAC of silence packs a minute into a kilobyte or two.
constexpr int64_t kMaxSampleSamples = int64_t(3) * 60 * 48000 * 2;

// Results of BASS_ErrorGetCode.
enum AudioError : int {
    kErrorOk = 0,
    kErrorMemory = 1,
    kErrorFileOpen = 2,
    kErrorDriver = 3,
    kErrorHandle = 4,
    kErrorPosition = 5,
    kErrorInit = 6,
    kErrorAlready = 7,
    kErrorNoChannel = 8,
    kErrorIllegalType = 9,
    kErrorIllegalParam = 10,
    kErrorDevice = 11,
    kErrorNotPlaying = 12,
    kErrorNotAvailable = 13,
    kErrorFileFormat = 14,
    kErrorTooLong = 15, // a sample of more than the library keeps decoded in memory
    kErrorFull = 16,    // a push stream's queue is at its limit: put again once some has played
    kErrorUnknown = -1,
};

constexpr uint32_t kFailed32 = 0xFFFFFFFFu;
constexpr uint64_t kFailed64 = ~uint64_t(0);

// The 25 entry points, in the order the engine binds them.
using FnInit = int (*)(int device, uint32_t freq, uint32_t flags, void* window, const void* clsid);
using FnStop = int (*)();
using FnFree = int (*)();
using FnSampleLoad = AudioHandle (*)(int mem, const void* file, uint64_t offset, uint32_t length, uint32_t max,
                                     uint32_t flags);
using FnSampleFree = int (*)(AudioHandle sample);
using FnSampleGetChannel = AudioHandle (*)(AudioHandle sample, int onlyNew);
using FnSampleGetInfo = int (*)(AudioHandle sample, AudioSampleInfo* info);
using FnStreamCreate = AudioHandle (*)(uint32_t freq, uint32_t chans, uint32_t flags, void* proc, void* user);
using FnStreamPutData = uint32_t (*)(AudioHandle stream, const void* buffer, uint32_t length);
using FnStreamFree = int (*)(AudioHandle stream);
using FnStreamCreateFile = AudioHandle (*)(int mem, const void* file, uint64_t offset, uint64_t length,
                                           uint32_t flags);
using FnErrorGetCode = int (*)();
using FnChannelGetInfo = int (*)(AudioHandle handle, AudioChannelInfo* info);
using FnChannelBytes2Seconds = double (*)(AudioHandle handle, uint64_t bytes);
using FnChannelSeconds2Bytes = uint64_t (*)(AudioHandle handle, double seconds);
using FnChannelGetLength = uint64_t (*)(AudioHandle handle, uint32_t mode);
using FnChannelStop = int (*)(AudioHandle handle);
using FnChannelGetAttribute = int (*)(AudioHandle handle, uint32_t attrib, float* value);
using FnChannelSetAttribute = int (*)(AudioHandle handle, uint32_t attrib, float value);
using FnChannelPlay = int (*)(AudioHandle handle, int restart);
using FnChannelPause = int (*)(AudioHandle handle);
using FnChannelIsActive = uint32_t (*)(AudioHandle handle);
using FnChannelGetPosition = uint64_t (*)(AudioHandle handle, uint32_t mode);
using FnChannelSetPosition = int (*)(AudioHandle handle, uint64_t pos, uint32_t mode);
using FnChannelFlags = uint32_t (*)(AudioHandle handle, uint32_t flags, uint32_t mask);

// Extra entry points of our library for tests: with manual mixing on, the device plays silence and
// nothing advances unless zqaudio_Render mixes, so a test hears exactly what it renders.
using FnSetManualMixing = void (*)(int on);
using FnRender = uint32_t (*)(float* stereoOut, uint32_t frames);

} // namespace zq::platform::audio
