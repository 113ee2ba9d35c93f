#pragma once

#include "game/Profile.h"

#include "engine/core/Settings.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace zq::misc {
class CXmlWriter;
}

namespace tavo {

class CGameOptions;

// The player profiles in creation order, the current one, and "saves.xml" in the saves folder.
// Selecting a profile selects its options. Pointers to profiles stay valid until the profile is
// deleted. Main thread only.
class CProfileManager {
public:
    static CProfileManager& Instance();

    // Profiles select their options in the given options object (the game's one by default).
    CProfileManager();
    explicit CProfileManager(CGameOptions& options);
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Another folder drops the deletions left to finish in the one before.
    void SetSavesFolder(const std::wstring& folder);
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }

    // Adds the profiles of the file to those held and selects the stored current profile, by its
    // identity (by its name in files that have no identity of it). A profile listed without an
    // identity is given one, and the file is written at once so that it keeps it. A missing or
    // damaged file adds none. Then it finishes the deletions the file records as cut short (see
    // DeleteProfile), so the options are loaded first. Profiles that share a name or a save file (an
    // edited file) are all kept, and logged. True when the file was read.
    bool Load();
    // Where the list the last Load could not read is kept, handed out once (CSavesFile::TakeKeptAside
    // for saves.xml); empty when the list was read or there was none.
    std::wstring TakeUnreadList();
    // The same from the bytes of a file.
    bool LoadText(const char* text, std::size_t size);
    // False, the old file kept, when the file cannot be written (logged).
    bool Save() const;
    void WriteText(zq::misc::CXmlWriter& writer) const;

    // Names need not be unique; lookups by name find the first profile of that name. With a saves
    // folder, writes "saves.xml" with the new profile (current, when asked); when it cannot be
    // written (logged), nothing changes and the answer is null: a player is made only once the list
    // keeps them. Without a saves folder the list lives in memory alone.
    CProfile* CreateProfile(const std::wstring& name, bool makeCurrent);
    // Writes "saves.xml" without the profile and with a record of its deletion first, and only then
    // lets the player's data go with it: its save file, the copies of it kept as damaged and the
    // temporary files of killed saves leave the saves folder, and its options leave "options.xml"
    // (written at once); then the record goes (saves.xml written again). A deletion cut short (a kill,
    // a power cut, a file that cannot be removed) is finished by the next Load. So a kill at any point
    // leaves the profile listed with all its data, or unlisted, and then without any file of it once
    // the game has started again. True once the profile is unlisted, also when some of its data stays
    // for now (logged): the player sees the profile gone, as it is, and has nothing to do for the rest.
    // False, with nothing changed (the profile listed, and current if it was), when the list cannot
    // be written (logged), and for a name no profile has. Without a saves folder the list lives in
    // memory alone.
    bool DeleteProfile(const std::wstring& name);
    // The same for that very profile, which may share its name with another; false when it is not
    // listed (deleted already).
    bool DeleteProfile(const CProfile* profile);
    // The place of that very profile in the list; -1 when it is not listed (deleted already).
    int IndexOf(const CProfile* profile) const;
    void Rename(const std::wstring& oldName, const std::wstring& newName);
    const CProfile* GetProfile(unsigned index) const;
    const CProfile* GetProfile(const std::wstring& name) const;
    unsigned EnumProfiles() const { return static_cast<unsigned>(m_Profiles.size()); }
    CProfile* GetCurrentProfile() { return m_CurrentProfile; }
    const CProfile* GetCurrentProfile() const { return m_CurrentProfile; }
    // Nothing changes for an unknown name or an index out of range.
    void SetCurrentProfile(const std::wstring& name);
    void SetCurrentProfile(unsigned index);

private:
    std::list<CProfile>::iterator Find(const std::wstring& name);
    CProfile& AddProfile(const std::wstring& name);
    bool Delete(std::list<CProfile>::iterator found);
    void MakeCurrent(CProfile& profile);
    void ReportShared() const;
    bool DeleteProfileData(const std::string& guid);
    void FinishDeletions();
    void ReadDocument();
    void SelectStoredCurrent(const zq::core::CSettingsGroup& profiles);
    void StoreNewIdentities();

    zq::core::CSettings m_Document;
    std::list<CProfile> m_Profiles;
    // Deleted profiles, kept so that pointers handed out (to scripts) never dangle.
    std::list<CProfile> m_Deleted;
    // The identities of deleted profiles whose data may still be in the saves folder, recorded in
    // saves.xml until it is gone.
    std::vector<std::string> m_PendingDeletions;
    CProfile* m_CurrentProfile = nullptr;
    // Profiles the last document read listed without an identity.
    unsigned m_NewIdentities = 0;
    std::wstring m_SavesFolder;
    CGameOptions& m_Options;
};

} // namespace tavo
