#pragma once

#include "game/ProfileOptions.h"
#include "game/ScreenModeInfo.h"

#include "engine/core/Settings.h"

#include <cstddef>
#include <map>
#include <string>

namespace zq::misc {
class CXmlWriter;
}

namespace tavo {

// The player's options: volumes, brightness and difficulty per profile, and the screen mode of all
// profiles, kept in "options.xml" in the saves folder. Scripts change the current values, apply
// them, and save them or go back to the last saved state. Main thread only.
class CGameOptions {
public:
    enum DificultyLevel {
        DificultyLevelNoirmal = 0,
        DificultyLevelHard = 1,
    };
    static constexpr float kMaxVolume = 100.0f;

    static CGameOptions& Instance();

    // The default options come from the settings root given, or from the application's settings
    // (Constants/default_options) when there is none.
    explicit CGameOptions(const zq::core::CSettingsGroup* settings = nullptr);
    CGameOptions(const CGameOptions&) = delete;
    CGameOptions& operator=(const CGameOptions&) = delete;

    void SetSavesFolder(const std::wstring& folder);
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }

    // Reads the options of every profile and the full-screen flag. A missing or damaged file leaves
    // no profile entries; every profile then starts from the defaults. True when the file was read.
    bool Load();
    // Where the options the last Load could not read are kept (see CProfileManager::TakeUnreadList),
    // handed out once; empty when they were read or there were none.
    std::wstring TakeUnreadFile();
    // The same from the bytes of a file.
    bool LoadText(const char* text, std::size_t size);
    // Writes the stored options of every profile (not the current ones: see UpdateLocalSettings)
    // and takes the snapshot RestoreOptions returns to, also when writing fails. False when the
    // file could not be written (logged; the old file is kept).
    bool Save();
    void WriteText(zq::misc::CXmlWriter& writer) const;
    // Takes the stored options of the profile away and writes the file without them; the current
    // options and the snapshot stay. Nothing is written when the profile had none, nor by options
    // without a saves folder. False when the file could not be written (logged; the old file is kept).
    bool DeleteProfileOptions(const std::string& guid);

    // Copies the current options into the stored entry of their profile, when there is one.
    void UpdateLocalSettings();
    // The snapshot's options and screen mode become current and are applied.
    bool RestoreOptions();
    // Only the snapshot's screen mode becomes current and is applied.
    bool RestoreResolution();
    // The stored entry of the profile, entered with the defaults first when there is none.
    ProfileOptions* GetOrCreateProfileOptions(const std::string& guid);
    // The profile's options become current and the snapshot; the screen mode and volumes are applied.
    void SetCurrentProfileOptions(const std::string& guid);
    void LoadDefaultOptions(ProfileOptions& options) const;

    // Full screen asks for the desktop mode; the flag then follows the mode really in force.
    bool ApplyOptionsChanges();
    void ApplyMusicChanges();

    // The options keep their ranges, whatever scripts and files say: a volume lies in 0..100 (the
    // mixer's range; beyond it is brought to the nearer end), the difficulty is one of the levels
    // and a brightness is finite. NaN, and a difficulty that is no level, are refused (reported).
    int GetDificultyLevel() const { return m_Current.DificultyLevel; }
    void SetDificultyLevel(int level);
    float GetSoundVolume() const { return m_Current.SoundVolume; }
    void SetSoundVolume(float volume);
    float GetMusicVolume() const { return m_Current.MusicVolume; }
    void SetMusicVolume(float volume);
    float GetVoiceVolume() const { return m_Current.VoiceVolume; }
    void SetVoiceVolume(float volume);
    float GetBrightness() const { return m_Current.Brightness; }
    void SetBrightness(float brightness);
    bool GetFullScreenMode() const { return m_ScreenMode.FullScreen; }
    void SetFullScreenMode(bool fullScreen) { m_ScreenMode.FullScreen = fullScreen; }
    ScreenModeInfo GetScreenMode() const { return m_ScreenMode; }
    bool SetScreenMode(const ScreenModeInfo& mode);

    const ProfileOptions& GetCurrentOptions() const { return m_Current; }
    const std::map<std::string, ProfileOptions>& GetProfileOptionsTable() const { return m_ProfileOptions; }

private:
    const zq::core::CSettingsGroup& Settings() const;
    bool WriteFile() const;
    ScreenModeInfo NewScreenMode() const;
    void ReadDocument();
    // Brings the options read from a file into their ranges (a refused difficulty is the normal one).
    static void KeepInRange(ProfileOptions& options);

    std::map<std::string, ProfileOptions> m_ProfileOptions;
    zq::core::CSettings m_Document;
    ProfileOptions m_Current;
    ScreenModeInfo m_ScreenMode;
    ProfileOptions m_SavedOptions;
    ScreenModeInfo m_SavedScreenMode;
    std::wstring m_SavesFolder;
    const zq::core::CSettingsGroup* m_Settings;
};

} // namespace tavo
