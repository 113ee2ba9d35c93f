/*
 * Loads the audio of one declared sound into the library and decides whether another instance may
 * start. Load picks a stream from a kept memory image, an immediate sample, or a sample deferred
 * until GetChannel first needs it. CSound calls IncPlaying and DecPlaying as its instances start,
 * pause and stop. CanStart compares that count and the last start time with the declared limits.
 */
#include "engine/sound/SoundType.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/sound/AudioManager.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zq::sound {

namespace {

using platform::audio::AudioChannelInfo;
using platform::audio::AudioSampleInfo;

// The images of streamed files, read once per path and kept for the run: a stream reads from them
// while it plays. They are copies, so that they outlive a reopened pack or a released loose file;
// the map is never destroyed, since at exit the library's thread may still read a stream.
std::map<std::string, std::vector<uint8_t>>& StreamImages()
{
    static auto* images = new std::map<std::string, std::vector<uint8_t>>();
    return *images;
}

const std::vector<uint8_t>* StreamImage(const char* path)
{
    auto& images = StreamImages();
    // Images are cached by their exact path text.
    if (const auto it = images.find(path); it != images.end())
        return &it->second;
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return nullptr;
    // The bytes are copied so that the pack's buffer can be released at once.
    std::vector<uint8_t> image(data, data + size);
    pack.ReleaseFileData(data);
    // A std::map node does not move when other entries are added, so the returned pointer stays
    // valid.
    return &(images[path] = std::move(image));
}

// What a failure to make a sound means to the game's maker, for the codes that loading a file gives.
const char* LoadErrorReason(int code)
{
    switch (code) {
    case platform::audio::kErrorFileFormat:
        return "not a sound file the audio library reads";
    case platform::audio::kErrorTooLong:
        return "longer than a sound kept in memory may be (3 minutes of stereo at 48 kHz); declare it "
               "streamed "
               "(max_concurrent_sound_play=\"1\")";
    case platform::audio::kErrorMemory:
        return "out of memory";
    default:
        return nullptr;
    }
}

void LogCannotCreate(const char* path)
{
    // The code is read right after the failed call so that it still describes that call.
    const int code = g_Bass.BASS_ErrorGetCode();
    const char* reason = LoadErrorReason(code);
    diag::CLog::Instance().Print("sound", diag::LogError,
                                 "Cannot create sound from file \"%s\", error=%d%s%s%s", path, code,
                                 reason ? " (" : "", reason ? reason : "", reason ? ")" : "");
}

} // namespace

CSoundType::CSoundType()
    : m_Clock(core::CTimeManager::Instance().AttachTimer(core::CAudioManager::Instance().GetGroupTimer()))
{
}

float CSoundType::Now() const
{
    const core::CTimer* timer = m_Clock.Get();
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

void CSoundType::Measure(uint32_t rate)
{
    m_BaseFrequency = static_cast<float>(rate);
    // Length in bytes is turned into seconds and then ms.
    const uint64_t bytes = g_Bass.BASS_ChannelGetLength(m_Handle, platform::audio::kPosByte);
    m_Length = g_Bass.BASS_ChannelBytes2Seconds(m_Handle, bytes) * 1000.0;
}

bool CSoundType::Load(const char* path, int maximum, bool onDemand)
{
    // A type holds one handle; a second Load is refused.
    if (m_Handle)
        return false;
    m_Maximum = maximum;
    if (maximum == 1) {
        const std::vector<uint8_t>* image = StreamImage(path);
        if (!image)
            return false;
        // The stream reads from the kept image while it plays, which is why images are never
        // dropped.
        m_Handle = g_Bass.BASS_StreamCreateFile(1, image->data(), 0, image->size(), 0);
        if (!m_Handle) {
            LogCannotCreate(path);
            return false;
        }
        AudioChannelInfo info{};
        // Measure runs even when the info call fails, and the result is still returned.
        const bool ok = g_Bass.BASS_ChannelGetInfo(m_Handle, &info) != 0;
        Measure(info.freq);
        return ok;
    }
    // Existence is checked even for on-demand sounds, so a missing file fails at load rather than
    // at first play.
    if (!core::CGamePack::Instance().FileExists(path))
        return false;
    if (onDemand) {
        m_FilePath = path;
        return true;
    }
    return LoadSample(path);
}

bool CSoundType::LoadSample(const char* path)
{
    if (m_Handle)
        return false;
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return false;
    // A file size that does not fit 32 bits is never passed; it yields a 0 handle and is logged as
    // a failure.
    m_Handle = size <= UINT32_MAX ? g_Bass.BASS_SampleLoad(1, data, 0, static_cast<uint32_t>(size), 8, 0) : 0;
    pack.ReleaseFileData(data);
    if (!m_Handle) {
        LogCannotCreate(path);
        return false;
    }
    AudioSampleInfo info{};
    g_Bass.BASS_SampleGetInfo(m_Handle, &info);
    Measure(info.freq);
    return true;
}

AudioHandle CSoundType::GetChannel()
{
    // A deferred sample is loaded at its first request; if that fails, the handle stays 0 and the
    // next request retries.
    if (!m_Handle && !m_FilePath.empty())
        LoadSample(m_FilePath.c_str());
    if (!m_Handle)
        return 0;
    // A stream is its own channel, so every request returns the same handle.
    if (m_Maximum == 1)
        return m_Handle;
    return g_Bass.BASS_SampleGetChannel(m_Handle, 0);
}

bool CSoundType::CanStart() const
{
    // A negative maximum means no limit. Example: with maximum 3, three playing refuse a fourth;
    // with an interval of 500 and a last start at 1000, a request at 1200 is refused until 1500.
    bool allowed = m_Maximum < 0 || m_Playing < m_Maximum;
    if (m_MinInterval >= 0.0f && Now() < m_LastStart + m_MinInterval)
        allowed = false;
    return allowed;
}

void CSoundType::IncPlaying()
{
    ++m_Playing;
    // The time is kept for the minimum-interval check in CanStart.
    m_LastStart = Now();
}

void CSoundType::DecPlaying()
{
    // The count never drops below zero.
    if (m_Playing > 0)
        --m_Playing;
}

void CSoundType::Free()
{
    // The handle is freed by the call that matches how it was made, chosen by the same
    // maximum-of-1 test used in Load.
    if (m_Maximum == 1)
        g_Bass.BASS_StreamFree(m_Handle);
    else
        g_Bass.BASS_SampleFree(m_Handle);
    m_Handle = 0;
}

void CSoundType::UnloadIfOnDemand()
{
    // Only on-demand types keep a path, so only they can be reloaded later by GetChannel.
    if (!m_FilePath.empty())
        Free();
}

} // namespace zq::sound
