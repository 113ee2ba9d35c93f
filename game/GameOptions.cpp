/*
 * Holds the player's current options, a snapshot to return to, and a table of stored entries keyed
 * by profile identity, with defaults taken from Constants/default_options of whichever settings
 * root Settings() finds. Setters check each value before it reaches m_Current, so scripts cannot
 * store NaN or an unknown level. SetCurrentProfileOptions copies a stored entry into both
 * m_Current and the snapshot, then pushes the screen mode to the application and the volumes to
 * the audio manager. Edits stay in m_Current until UpdateLocalSettings copies them back into the
 * table that the file is written from.
 */
#include "game/GameOptions.h"

#include "game/OptionElement.h"
#include "game/SavesFile.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/graphics/Renderer.h"
#include "engine/sound/AudioManager.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr const char* kChannel = "game";

// Inclusive range check: with the levels 0 and 1, only those two values pass, and a level added
// past DificultyLevelHard would be refused unless this bound changes.
bool IsDificultyLevel(int level)
{
    return level >= CGameOptions::DificultyLevelNoirmal && level <= CGameOptions::DificultyLevelHard;
}

// NaN is no volume; anything else is brought into 0..100.
void TakeVolume(float& field, float volume, const char* what)
{
    // NaN has to be caught before clamping, because every comparison with NaN is false and
    // std::clamp would return it unchanged.
    if (std::isnan(volume)) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning, "options: %s(NaN) refused", what);
        return;
    }
    // Out-of-range values go to the nearer end: 150 becomes 100, -5 becomes 0, and infinities are
    // clamped the same way.
    field = std::clamp(volume, 0.0f, CGameOptions::kMaxVolume);
}

} // namespace

// A function-local static built on first call with no settings root, so its defaults come from
// g_Application's settings only if the application exists by then.
CGameOptions& CGameOptions::Instance()
{
    static CGameOptions options;
    return options;
}

CGameOptions::CGameOptions(const zq::core::CSettingsGroup* settings) : m_Settings(settings)
{
    m_ScreenMode = NewScreenMode();
    m_SavedScreenMode = NewScreenMode();
    LoadDefaultOptions(m_Current);
    m_SavedOptions = m_Current;
}

// The order is the root given to the constructor, then the application's settings, then an empty
// group, so the lookups below always have a group to read from.
const zq::core::CSettingsGroup& CGameOptions::Settings() const
{
    if (m_Settings)
        return *m_Settings;
    if (zq::core::g_Application)
        return zq::core::g_Application->GetSettings();
    return zq::core::CSettingsGroup::Empty();
}

ScreenModeInfo CGameOptions::NewScreenMode() const
{
    ScreenModeInfo mode;
    const zq::core::CSettingsGroup& constants = Settings().GetChild("Constants");
    ReadOptionElement(constants.GetChild("default_options"), "full_screen", mode.FullScreen);
    return mode;
}

void CGameOptions::LoadDefaultOptions(ProfileOptions& options) const
{
    const zq::core::CSettingsGroup& defaults = Settings().GetChild("Constants").GetChild("default_options");
    ReadOptionElement(defaults, "sound_volume", options.SoundVolume);
    ReadOptionElement(defaults, "music_volume", options.MusicVolume);
    ReadOptionElement(defaults, "voice_volume", options.VoiceVolume);
    ReadOptionElement(defaults, "brightness", options.Brightness);
    ReadOptionElement(defaults, "dificulty_level", options.DificultyLevel);
    KeepInRange(options);
}

void CGameOptions::SetDificultyLevel(int level)
{
    if (!IsDificultyLevel(level)) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning,
                                         "options: difficulty %d refused: no such level", level);
        return;
    }
    m_Current.DificultyLevel = level;
}

void CGameOptions::SetSoundVolume(float volume)
{
    TakeVolume(m_Current.SoundVolume, volume, "SetSoundVolume");
}

void CGameOptions::SetMusicVolume(float volume)
{
    TakeVolume(m_Current.MusicVolume, volume, "SetMusicVolume");
}

void CGameOptions::SetVoiceVolume(float volume)
{
    TakeVolume(m_Current.VoiceVolume, volume, "SetVoiceVolume");
}

void CGameOptions::SetBrightness(float brightness)
{
    if (!std::isfinite(brightness)) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning,
                                         "options: SetBrightness refused: not a finite number");
        return;
    }
    m_Current.Brightness = brightness;
}

void CGameOptions::KeepInRange(ProfileOptions& options)
{
    // Difficulty is not clamped the way the volumes are: an unknown level falls back to normal, so
    // 5 becomes 0, not 1.
    for (float* volume : {&options.SoundVolume, &options.MusicVolume, &options.VoiceVolume})
        *volume = std::clamp(*volume, 0.0f, kMaxVolume);
    if (!IsDificultyLevel(options.DificultyLevel)) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning, "options: difficulty %d is no level: normal",
                                         options.DificultyLevel);
        options.DificultyLevel = DificultyLevelNoirmal;
    }
}

void CGameOptions::SetSavesFolder(const std::wstring& folder)
{
    m_SavesFolder = folder;
    CSavesFile::EnsureFolder(folder);
}

// Without a current identity, or with one not yet in the table, nothing is written back, so this
// never creates entries.
void CGameOptions::UpdateLocalSettings()
{
    if (m_Current.Guid.empty())
        return;
    const auto entry = m_ProfileOptions.find(m_Current.Guid);
    if (entry != m_ProfileOptions.end())
        entry->second = m_Current;
}

// Returns what the application answered for the screen mode; the restored volumes land in
// m_Current but are not sent to the audio manager here.
bool CGameOptions::RestoreOptions()
{
    m_Current = m_SavedOptions;
    m_ScreenMode = m_SavedScreenMode;
    return ApplyOptionsChanges();
}

bool CGameOptions::RestoreResolution()
{
    m_ScreenMode = m_SavedScreenMode;
    return ApplyOptionsChanges();
}

// New entries get the defaults before their identity; the pointer stays valid while the entry
// remains, since std::map does not move elements on insert.
ProfileOptions* CGameOptions::GetOrCreateProfileOptions(const std::string& guid)
{
    auto entry = m_ProfileOptions.find(guid);
    if (entry == m_ProfileOptions.end()) {
        ProfileOptions options;
        LoadDefaultOptions(options);
        options.Guid = guid;
        entry = m_ProfileOptions.emplace(guid, options).first;
    }
    return &entry->second;
}

void CGameOptions::SetCurrentProfileOptions(const std::string& guid)
{
    // A copy, so later edits change only m_Current until UpdateLocalSettings writes them back.
    m_Current = *GetOrCreateProfileOptions(guid);
    m_SavedOptions = m_Current;
    ApplyOptionsChanges();
    ApplyMusicChanges();
}

bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode)
{
    m_ScreenMode = mode;
    return true;
}

bool CGameOptions::ApplyOptionsChanges()
{
    zq::core::CApplication* application = zq::core::g_Application;
    if (!application) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "no application to apply the screen mode to");
        return false;
    }
    const bool fullScreen = m_ScreenMode.FullScreen;
    // In full screen the desktop's own mode is used.
    const unsigned width = fullScreen ? 0u : static_cast<unsigned>(m_ScreenMode.Width);
    const unsigned height = fullScreen ? 0u : static_cast<unsigned>(m_ScreenMode.Height);
    const bool changed = application->ChangeScreenMode(fullScreen, m_ScreenMode.Bpp32, width, height);
    // The requested flag is replaced by what the renderer reports, so a refused switch to full
    // screen leaves FullScreen false and a later Save writes the real state.
    if (const zq::graphics::CRenderer* renderer = application->GetRenderer())
        m_ScreenMode.FullScreen = renderer->IsFullscreen();
    return changed;
}

void CGameOptions::ApplyMusicChanges()
{
    zq::core::CAudioManager& audio = zq::core::CAudioManager::Instance();
    audio.SetGroupVolume("music", m_Current.MusicVolume);
    audio.SetGroupVolume("sound", m_Current.SoundVolume);
    audio.SetGroupVolume("voice", m_Current.VoiceVolume);
}

} // namespace tavo
