/*
 * Binds the audio library's entry points at run time into the process-wide table g_Bass and opens
 * its output device. It also wraps the few calls that the video sound's push stream needs.
 * LoadBassFrom binds every entry point into a local table and publishes that table only when all
 * are bound, so a non-null g_Bass.module marks a complete binding. A missing module or symbol ends
 * the process. Each wrapper tests g_Bass.module first and answers a fixed failure value when
 * nothing is loaded.
 */
#include "engine/sound/AudioLibrary.h"

#include "engine/core/Log.h"
#include "engine/platform/audio/Module.h"
#include "engine/platform/sys/StandardErrorCapture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zq::sound {

// Null module until LoadBassFrom succeeds, and null again after UnloadBass; every wrapper below
// tests that field alone.
BassTable g_Bass;

namespace {

using platform::CModule;

// Writes what failed and the loader's last error, then aborts; the flush comes first because abort
// need not flush open streams.
[[noreturn]] void Abandon(const char* what)
{
    std::fprintf(stderr, "audio library: %s: %s\n", what, CModule::LastError().c_str());
    std::fflush(stderr);
    std::abort();
}

// F is deduced from the slot's function-pointer type, so one template serves every entry point; an
// absent symbol aborts with that symbol's name.
template <typename F> void Bind(void* module, const char* name, F* slot)
{
    void* address = CModule::Symbol(module, name);
    if (!address)
        Abandon(name);
    *slot = reinterpret_cast<F>(address);
}

// What the sound system below the library wrote to the terminal while it looked for a device goes
// to the log. Without a device the player reads one line that says so, in place of that probing.
void ReportProbing(bool opened, const std::string& said)
{
    diag::CLog& log = diag::CLog::Instance();
    if (!opened) {
        log.Print("sound", diag::LogWarning, "no sound device: playing without sound");
        std::fputs("No sound device was found: playing without sound (the log tells what was tried).\n", stderr);
        std::fflush(stderr);
    }
    // Splits the captured text at newlines and logs each non-empty line: "a\n\nb" gives the two
    // lines "a" and "b", and a last line without a newline is still logged because npos is taken
    // as the end.
    std::size_t from = 0;
    while (from < said.size()) {
        std::size_t end = said.find('\n', from);
        if (end == std::string::npos)
            end = said.size();
        if (end > from)
            log.Print("sound", diag::LogInfo, "looking for a sound device: %s", said.substr(from, end - from).c_str());
        from = end + 1;
    }
}

} // namespace

bool LoadBass()
{
    return LoadBassFrom("bass.dll");
}

bool LoadBassFrom(const char* moduleName)
{
    // A second load leaves the bound table and the open device untouched.
    if (g_Bass.module)
        return false;
    void* module = CModule::Load(moduleName);
    if (!module)
        Abandon(moduleName);
    BassTable table;
    table.module = module;
    Bind(module, "BASS_Init", &table.BASS_Init);
    Bind(module, "BASS_Stop", &table.BASS_Stop);
    Bind(module, "BASS_Free", &table.BASS_Free);
    Bind(module, "BASS_SampleLoad", &table.BASS_SampleLoad);
    Bind(module, "BASS_SampleFree", &table.BASS_SampleFree);
    Bind(module, "BASS_SampleGetChannel", &table.BASS_SampleGetChannel);
    Bind(module, "BASS_SampleGetInfo", &table.BASS_SampleGetInfo);
    Bind(module, "BASS_StreamCreate", &table.BASS_StreamCreate);
    Bind(module, "BASS_StreamPutData", &table.BASS_StreamPutData);
    Bind(module, "BASS_StreamFree", &table.BASS_StreamFree);
    Bind(module, "BASS_StreamCreateFile", &table.BASS_StreamCreateFile);
    Bind(module, "BASS_ErrorGetCode", &table.BASS_ErrorGetCode);
    Bind(module, "BASS_ChannelGetInfo", &table.BASS_ChannelGetInfo);
    Bind(module, "BASS_ChannelBytes2Seconds", &table.BASS_ChannelBytes2Seconds);
    Bind(module, "BASS_ChannelSeconds2Bytes", &table.BASS_ChannelSeconds2Bytes);
    Bind(module, "BASS_ChannelGetLength", &table.BASS_ChannelGetLength);
    Bind(module, "BASS_ChannelStop", &table.BASS_ChannelStop);
    Bind(module, "BASS_ChannelGetAttribute", &table.BASS_ChannelGetAttribute);
    Bind(module, "BASS_ChannelSetAttribute", &table.BASS_ChannelSetAttribute);
    Bind(module, "BASS_ChannelPlay", &table.BASS_ChannelPlay);
    Bind(module, "BASS_ChannelPause", &table.BASS_ChannelPause);
    Bind(module, "BASS_ChannelIsActive", &table.BASS_ChannelIsActive);
    Bind(module, "BASS_ChannelGetPosition", &table.BASS_ChannelGetPosition);
    Bind(module, "BASS_ChannelSetPosition", &table.BASS_ChannelSetPosition);
    Bind(module, "BASS_ChannelFlags", &table.BASS_ChannelFlags);
    g_Bass = table;
    // Capture starts before BASS_Init, so whatever is printed while devices are probed is
    // collected instead of reaching the terminal.
    platform::CStandardErrorCapture probing;
    // Only a return of exactly 1 counts as opened; on failure the module stays loaded and bound,
    // so the wrappers still pass their calls through.
    const bool opened = g_Bass.BASS_Init(1, 44100, 0, nullptr, nullptr) == 1;
    ReportProbing(opened, probing.Finish());
    return opened;
}

void UnloadBass()
{
    if (!g_Bass.module)
        return;
    // The device is stopped and freed while the module's code is still mapped; the table is then
    // reset so its module is null again.
    g_Bass.BASS_Stop();
    g_Bass.BASS_Free();
    CModule::Unload(g_Bass.module);
    g_Bass = BassTable();
}

AudioHandle BassStreamCreate(uint32_t rate, uint32_t channels)
{
    if (!g_Bass.module)
        return 0;
    return g_Bass.BASS_StreamCreate(rate, channels, platform::audio::kFlagFloat, platform::audio::PushStreamProc(),
                                    nullptr);
}

uint32_t BassStreamPutData(AudioHandle stream, const float* samples, uint32_t bytes)
{
    if (!g_Bass.module)
        return platform::audio::kFailed32;
    return g_Bass.BASS_StreamPutData(stream, samples, bytes);
}

int BassErrorGetCode()
{
    if (!g_Bass.module)
        return platform::audio::kErrorInit;
    return g_Bass.BASS_ErrorGetCode();
}

int BassChannelPlay(AudioHandle handle, bool restart)
{
    if (!g_Bass.module)
        return 0;
    return g_Bass.BASS_ChannelPlay(handle, restart ? 1 : 0);
}

int BassChannelPause(AudioHandle handle)
{
    if (!g_Bass.module)
        return 0;
    return g_Bass.BASS_ChannelPause(handle);
}

int BassChannelSetVolume(AudioHandle handle, float volume)
{
    if (!g_Bass.module)
        return 0;
    // The 0 to 100 scale becomes the library's fraction: 50 is passed as 0.5.
    return g_Bass.BASS_ChannelSetAttribute(handle, platform::audio::kAttribVolume, volume / 100.0f);
}

int BassStreamFree(AudioHandle stream)
{
    if (!g_Bass.module)
        return 0;
    return g_Bass.BASS_StreamFree(stream);
}

int BassChannelSetPositionSeconds(AudioHandle handle, float seconds)
{
    if (!g_Bass.module)
        return 0;
    // The library converts the seconds into a byte offset for this channel, and the position is
    // then set by bytes.
    return g_Bass.BASS_ChannelSetPosition(handle, g_Bass.BASS_ChannelSeconds2Bytes(handle, seconds),
                                          platform::audio::kPosByte);
}

float BassChannelGetPositionSeconds(AudioHandle handle)
{
    if (!g_Bass.module)
        return 0.0f;
    // The byte position is turned back into seconds by the library and narrowed from double to
    // float.
    return static_cast<float>(
        g_Bass.BASS_ChannelBytes2Seconds(handle, g_Bass.BASS_ChannelGetPosition(handle, platform::audio::kPosByte)));
}

} // namespace zq::sound
