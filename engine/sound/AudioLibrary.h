#pragma once

#include "engine/platform/audio/AudioLibraryTypes.h"

#include <cstdint>

namespace zq::sound {

using platform::audio::AudioHandle;

// The process-wide binding of the audio library: its module and one slot per entry point, filled in
// this order by LoadBass. Written once on the main thread, only read afterwards.
struct BassTable {
    void* module = nullptr;
    platform::audio::FnInit BASS_Init = nullptr;
    platform::audio::FnStop BASS_Stop = nullptr;
    platform::audio::FnFree BASS_Free = nullptr;
    platform::audio::FnSampleLoad BASS_SampleLoad = nullptr;
    platform::audio::FnSampleFree BASS_SampleFree = nullptr;
    platform::audio::FnSampleGetChannel BASS_SampleGetChannel = nullptr;
    platform::audio::FnSampleGetInfo BASS_SampleGetInfo = nullptr;
    platform::audio::FnStreamCreate BASS_StreamCreate = nullptr;
    platform::audio::FnStreamPutData BASS_StreamPutData = nullptr;
    platform::audio::FnStreamFree BASS_StreamFree = nullptr;
    platform::audio::FnStreamCreateFile BASS_StreamCreateFile = nullptr;
    platform::audio::FnErrorGetCode BASS_ErrorGetCode = nullptr;
    platform::audio::FnChannelGetInfo BASS_ChannelGetInfo = nullptr;
    platform::audio::FnChannelBytes2Seconds BASS_ChannelBytes2Seconds = nullptr;
    platform::audio::FnChannelSeconds2Bytes BASS_ChannelSeconds2Bytes = nullptr;
    platform::audio::FnChannelGetLength BASS_ChannelGetLength = nullptr;
    platform::audio::FnChannelStop BASS_ChannelStop = nullptr;
    platform::audio::FnChannelGetAttribute BASS_ChannelGetAttribute = nullptr;
    platform::audio::FnChannelSetAttribute BASS_ChannelSetAttribute = nullptr;
    platform::audio::FnChannelPlay BASS_ChannelPlay = nullptr;
    platform::audio::FnChannelPause BASS_ChannelPause = nullptr;
    platform::audio::FnChannelIsActive BASS_ChannelIsActive = nullptr;
    platform::audio::FnChannelGetPosition BASS_ChannelGetPosition = nullptr;
    platform::audio::FnChannelSetPosition BASS_ChannelSetPosition = nullptr;
    platform::audio::FnChannelFlags BASS_ChannelFlags = nullptr;
};

extern BassTable g_Bass;

// Loads "bass.dll", binds the entry points and opens the first output device at 44100 Hz; true only
// when the device opened. False and nothing changed when the library is loaded already. A library
// that cannot be loaded, or lacks an entry point, ends the process (after a line on stderr): the
// sound classes call the table without checks.
bool LoadBass();
// The same for another module name (tests).
bool LoadBassFrom(const char* moduleName);
// Stops and frees the library's device, then releases the module; nothing when it is not loaded.
void UnloadBass();

// The video sound's push stream of 32-bit float samples. Without a loaded library each answers 0
// (kFailed32 for BassStreamPutData).
AudioHandle BassStreamCreate(uint32_t rate, uint32_t channels);
uint32_t BassStreamPutData(AudioHandle stream, const float* samples, uint32_t bytes);
// The error of the calling thread's last call (kErrorInit without a loaded library).
int BassErrorGetCode();
int BassChannelPlay(AudioHandle handle, bool restart);
int BassChannelPause(AudioHandle handle);
// Volume 0 to 100.
int BassChannelSetVolume(AudioHandle handle, float volume);
int BassStreamFree(AudioHandle stream);
int BassChannelSetPositionSeconds(AudioHandle handle, float seconds);
float BassChannelGetPositionSeconds(AudioHandle handle);

} // namespace zq::sound
