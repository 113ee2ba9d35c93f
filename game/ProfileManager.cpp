#include "game/ProfileManager.h"

#include "game/GameOptions.h"
#include "game/SavesFile.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace tavo {

namespace {

constexpr const char* kChannel = "game";
constexpr const wchar_t* kFileName = L"saves.xml";
// The record of a deletion whose data may still be there. Versions that know no such element pass
// over it (they read "profile" elements alone), so a file taken back to one loses no player.
constexpr const char* kDeletedElement = "deleted";

// Finds that very profile, not one of the same name or identity.
auto IsProfile(const CProfile* profile)
{
    return [profile](const CProfile& listed) { return &listed == profile; };
}

} // namespace

CProfileManager& CProfileManager::Instance()
{
    static CProfileManager manager;
    return manager;
}

CProfileManager::CProfileManager() : CProfileManager(CGameOptions::Instance())
{
}

CProfileManager::CProfileManager(CGameOptions& options) : m_Options(options)
{
}

void CProfileManager::SetSavesFolder(const std::wstring& folder)
{
    // What is left of deletions lies in the folder whose saves.xml records it.
    if (folder != m_SavesFolder)
        m_PendingDeletions.clear();
    m_SavesFolder = folder;
    CSavesFile::EnsureFolder(folder);
}

bool CProfileManager::Load()
{
    const CSavesFile::LoadResult result =
        CSavesFile::Load(zq::core::AppendPath(m_SavesFolder, kFileName), "Profiles", m_Document);
    ReadDocument();
    StoreNewIdentities();
    FinishDeletions();
    return result == CSavesFile::Loaded;
}

// A profile the file lists without an identity (an edited file, or one of an older version) was
// given a new one; stored at once, it stays that profile's, with its save file, its options and its
// records, instead of another at every start.
void CProfileManager::StoreNewIdentities()
{
    if (m_NewIdentities == 0 || m_SavesFolder.empty())
        return;
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    if (Save())
        log.PrintW(kChannel, zq::diag::LogInfo, L"%ls listed %u profiles without an identity: each has one now",
                   kFileName, m_NewIdentities);
    else
        log.PrintW(kChannel, zq::diag::LogError,
                   L"%ls lists %u profiles without an identity: the ones given cannot be stored, so the next start "
                   L"gives others",
                   kFileName, m_NewIdentities);
}

std::wstring CProfileManager::TakeUnreadList()
{
    return CSavesFile::TakeKeptAside(zq::core::AppendPath(m_SavesFolder, kFileName));
}

bool CProfileManager::LoadText(const char* text, std::size_t size)
{
    const bool accepted = CSavesFile::Parse(text, size, "Profiles", m_Document);
    ReadDocument();
    return accepted;
}

void CProfileManager::ReadDocument()
{
    m_NewIdentities = 0;
    const zq::core::CSettingsGroup& profiles = m_Document.GetChild("Profiles");
    for (const zq::core::CSettingsGroup* element = profiles.GetFirstChildRef(); element;
         element = element->GetNextSiblingRef()) {
        if (element->GetId() == kDeletedElement) {
            const std::string& guid = element->GetValue("guid");
            if (!guid.empty() && std::find(m_PendingDeletions.begin(), m_PendingDeletions.end(), guid) ==
                                     m_PendingDeletions.end())
                m_PendingDeletions.push_back(guid);
            continue;
        }
        if (element->GetId() != "profile")
            continue;
        // Without an identity the profile keeps the new one it was made with; Load stores it.
        m_NewIdentities += element->GetValue("guid").empty();
        AddProfile(zq::misc::Utf8ToWide(element->GetValue("name"))).Load(*element);
    }
    SelectStoredCurrent(profiles);
    ReportShared();
}

// The current profile is kept by its identity: two profiles may share a name, and the second of them
// chosen must not come back as the first. The name alone is what older files have, and what an
// identity no profile has any more falls back to; of profiles sharing the identity too (an edited
// file), the one of that name is taken. Written only with a current profile, whose name may be
// empty: without either no profile becomes current, as none was when the file was saved.
void CProfileManager::SelectStoredCurrent(const zq::core::CSettingsGroup& profiles)
{
    const std::wstring name = zq::misc::Utf8ToWide(profiles.GetValue("current_profile_name"));
    const std::string& guid = profiles.GetValue("current_profile_guid");
    CProfile* byIdentity = nullptr;
    for (CProfile& profile : m_Profiles) {
        if (guid.empty() || profile.GetGUID() != guid)
            continue;
        if (!byIdentity || (byIdentity->GetName() != name && profile.GetName() == name))
            byIdentity = &profile;
    }
    if (byIdentity)
        MakeCurrent(*byIdentity);
    else if (profiles.IsValue("current_profile_name"))
        SetCurrentProfile(name);
}

// An edited file may give two profiles one name, or one save file (one identity, or two that make
// the same file name). Both are kept, as the file has them; the log says what was found, since a name
// then finds the first of them, and deleting one leaves the save to the other.
void CProfileManager::ReportShared() const
{
    std::map<std::wstring, unsigned> names;
    std::map<std::wstring, std::vector<std::wstring>> saves;
    for (const CProfile& profile : m_Profiles) {
        ++names[profile.GetName()];
        saves[profile.GetSaveFileName()].push_back(zq::misc::Utf8ToWide(profile.GetGUID()));
    }
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    for (const auto& [name, count] : names) {
        if (count > 1)
            log.PrintW(kChannel, zq::diag::LogWarning,
                       L"%ls lists %u profiles named \"%ls\": all are kept, and a lookup by name finds the first",
                       kFileName, count, name.c_str());
    }
    for (const auto& [save, guids] : saves) {
        if (guids.size() > 1)
            log.PrintW(kChannel, zq::diag::LogWarning,
                       L"%ls lists %u profiles whose save is %ls (identity %ls, and %ls): all are kept, and "
                       L"deleting one leaves the save to the others",
                       kFileName, static_cast<unsigned>(guids.size()), save.c_str(), guids[0].c_str(),
                       guids[1].c_str());
    }
}

bool CProfileManager::Save() const
{
    zq::misc::CXmlWriter writer(true);
    WriteText(writer);
    return CSavesFile::Save(writer, zq::core::AppendPath(m_SavesFolder, kFileName));
}

void CProfileManager::WriteText(zq::misc::CXmlWriter& writer) const
{
    zq::misc::CXmlElement root(writer, "Profiles");
    // The name for versions that know the current profile by it alone.
    if (m_CurrentProfile) {
        root.Attr("current_profile_name", m_CurrentProfile->GetName());
        root.AttrEscaped("current_profile_guid", m_CurrentProfile->GetGUID());
    }
    for (const CProfile& profile : m_Profiles) {
        zq::misc::CXmlElement element(root, "profile");
        profile.Save(element);
    }
    for (const std::string& guid : m_PendingDeletions) {
        zq::misc::CXmlElement element(root, kDeletedElement);
        element.AttrEscaped("guid", guid);
    }
}

CProfile& CProfileManager::AddProfile(const std::wstring& name)
{
    CProfile& profile = m_Profiles.emplace_back(name);
    profile.SetSavesFolder(&m_SavesFolder);
    return profile;
}

CProfile* CProfileManager::CreateProfile(const std::wstring& name, bool makeCurrent)
{
    CProfile& profile = AddProfile(name);
    // The list is written with the new profile before anyone is told of it: a player greeted, who
    // plays and is gone at the next start, would have played for nothing.
    if (!m_SavesFolder.empty()) {
        CProfile* const current = m_CurrentProfile;
        if (makeCurrent)
            m_CurrentProfile = &profile;
        if (!Save()) {
            m_CurrentProfile = current;
            m_Profiles.pop_back();
            zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                              L"the profile %ls is not created: %ls cannot be written", name.c_str(),
                                              zq::core::AppendPath(m_SavesFolder, kFileName).c_str());
            return nullptr;
        }
    }
    if (makeCurrent)
        MakeCurrent(profile);
    return &profile;
}

std::list<CProfile>::iterator CProfileManager::Find(const std::wstring& name)
{
    std::list<CProfile>::iterator it = m_Profiles.begin();
    while (it != m_Profiles.end() && it->GetName() != name)
        ++it;
    return it;
}

bool CProfileManager::DeleteProfile(const std::wstring& name)
{
    const std::list<CProfile>::iterator found = Find(name);
    return found != m_Profiles.end() && Delete(found);
}

bool CProfileManager::DeleteProfile(const CProfile* profile)
{
    const std::list<CProfile>::iterator found = std::find_if(m_Profiles.begin(), m_Profiles.end(), IsProfile(profile));
    return found != m_Profiles.end() && Delete(found);
}

int CProfileManager::IndexOf(const CProfile* profile) const
{
    const auto found = std::find_if(m_Profiles.begin(), m_Profiles.end(), IsProfile(profile));
    return found == m_Profiles.end() ? -1 : static_cast<int>(std::distance(m_Profiles.begin(), found));
}

bool CProfileManager::Delete(std::list<CProfile>::iterator found)
{
    const std::wstring name = found->GetName();
    CProfile* const current = m_CurrentProfile;
    if (m_CurrentProfile == &*found)
        m_CurrentProfile = nullptr;
    // Scripts may still hold the profile: it leaves the list but lives on with the manager.
    const std::list<CProfile>::iterator next = std::next(found);
    m_Deleted.splice(m_Deleted.end(), m_Profiles, found);
    const std::string& guid = found->GetGUID();
    if (m_SavesFolder.empty()) {
        DeleteProfileData(guid);
        return true;
    }
    // The list goes first, with the record of what is left to remove: a profile removed from it with
    // its data still there loses nothing and is finished later, while data removed first would leave
    // it listed without them after a kill.
    const bool newRecord =
        std::find(m_PendingDeletions.begin(), m_PendingDeletions.end(), guid) == m_PendingDeletions.end();
    if (newRecord)
        m_PendingDeletions.push_back(guid);
    if (!Save()) {
        if (newRecord)
            m_PendingDeletions.pop_back();
        m_Profiles.splice(next, m_Deleted, found);
        m_CurrentProfile = current;
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"the profile %ls is not deleted: %ls cannot be written", name.c_str(),
                                          zq::core::AppendPath(m_SavesFolder, kFileName).c_str());
        return false;
    }
    if (!DeleteProfileData(guid)) {
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"the profile %ls is deleted, but not all of its data yet; the next start "
                                          L"removes the rest",
                                          name.c_str());
        return true;
    }
    m_PendingDeletions.erase(std::find(m_PendingDeletions.begin(), m_PendingDeletions.end(), guid));
    // Should the record stay, the next start finds nothing left and drops it.
    Save();
    return true;
}

void CProfileManager::FinishDeletions()
{
    if (m_PendingDeletions.empty() || m_SavesFolder.empty())
        return;
    const std::size_t pending = m_PendingDeletions.size();
    m_PendingDeletions.erase(std::remove_if(m_PendingDeletions.begin(), m_PendingDeletions.end(),
                                            [this](const std::string& guid) { return DeleteProfileData(guid); }),
                             m_PendingDeletions.end());
    zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogInfo, L"%u of %u deletions cut short are finished",
                                      static_cast<unsigned>(pending - m_PendingDeletions.size()),
                                      static_cast<unsigned>(pending));
    if (m_PendingDeletions.size() != pending)
        Save();
}

// Only what no listed profile uses goes: a profile read from an edited file may share its identity,
// or its save file's name, with another one. True when nothing of the profile's is left.
bool CProfileManager::DeleteProfileData(const std::string& guid)
{
    const std::wstring saveFile = CProfile::SaveFileName(m_SavesFolder, guid);
    bool sharedOptions = false;
    bool sharedSave = false;
    for (const CProfile& other : m_Profiles) {
        sharedOptions = sharedOptions || other.GetGUID() == guid;
        sharedSave = sharedSave || other.GetSaveFileName() == saveFile;
    }
    bool removed = true;
    if (!sharedOptions)
        removed = m_Options.DeleteProfileOptions(guid);
    // Without a saves folder the profile has no file of its own.
    if (!sharedSave && !m_SavesFolder.empty())
        removed = CSavesFile::RemoveWithCopies(saveFile) && removed;
    return removed;
}

void CProfileManager::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    const std::list<CProfile>::iterator found = Find(oldName);
    if (found != m_Profiles.end())
        found->SetName(newName);
}

const CProfile* CProfileManager::GetProfile(unsigned index) const
{
    if (index >= m_Profiles.size())
        return nullptr;
    return &*std::next(m_Profiles.begin(), index);
}

const CProfile* CProfileManager::GetProfile(const std::wstring& name) const
{
    for (const CProfile& profile : m_Profiles) {
        if (profile.GetName() == name)
            return &profile;
    }
    return nullptr;
}

void CProfileManager::SetCurrentProfile(const std::wstring& name)
{
    const std::list<CProfile>::iterator found = Find(name);
    if (found != m_Profiles.end())
        MakeCurrent(*found);
}

void CProfileManager::SetCurrentProfile(unsigned index)
{
    if (index < m_Profiles.size())
        MakeCurrent(*std::next(m_Profiles.begin(), index));
}

void CProfileManager::MakeCurrent(CProfile& profile)
{
    m_CurrentProfile = &profile;
    m_Options.SetCurrentProfileOptions(profile.GetGUID());
}

} // namespace tavo
