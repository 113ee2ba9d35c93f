#include "game/ProfileManager.h"

#include "game/GameOptions.h"
#include "game/SavesFile.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include <iterator>

namespace tavo {

namespace {

constexpr const char* kChannel = "game";
constexpr const wchar_t* kFileName = L"saves.xml";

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
    m_SavesFolder = folder;
    CSavesFile::EnsureFolder(folder);
}

bool CProfileManager::Load()
{
    const CSavesFile::LoadResult result =
        CSavesFile::Load(zq::core::AppendPath(m_SavesFolder, kFileName), "Profiles", m_Document);
    ReadDocument();
    return result == CSavesFile::Loaded;
}

bool CProfileManager::LoadText(const char* text, std::size_t size)
{
    const bool accepted = CSavesFile::Parse(text, size, "Profiles", m_Document);
    ReadDocument();
    return accepted;
}

void CProfileManager::ReadDocument()
{
    const zq::core::CSettingsGroup& profiles = m_Document.GetChild("Profiles");
    for (const zq::core::CSettingsGroup* element = profiles.GetFirstChildRef(); element;
         element = element->GetNextSiblingRef()) {
        if (element->GetId() != "profile")
            continue;
        CProfile* profile = CreateProfile(zq::misc::Utf8ToWide(element->GetValue("name")), false);
        profile->Load(*element);
    }
    SetCurrentProfile(zq::misc::Utf8ToWide(profiles.GetValue("current_profile_name")));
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
    root.Attr("current_profile_name", m_CurrentProfile ? m_CurrentProfile->GetName() : std::wstring());
    for (const CProfile& profile : m_Profiles) {
        zq::misc::CXmlElement element(root, "profile");
        profile.Save(element);
    }
}

CProfile* CProfileManager::CreateProfile(const std::wstring& name, bool makeCurrent)
{
    CProfile& profile = m_Profiles.emplace_back(name);
    profile.SetSavesFolder(&m_SavesFolder);
    if (makeCurrent)
        SetCurrentProfile(EnumProfiles() - 1);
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
    if (found == m_Profiles.end())
        return false;
    CProfile* const current = m_CurrentProfile;
    if (m_CurrentProfile && m_CurrentProfile->GetName() == name)
        m_CurrentProfile = nullptr;
    // Scripts may still hold the profile: it leaves the list but lives on with the manager.
    const std::list<CProfile>::iterator next = std::next(found);
    m_Deleted.splice(m_Deleted.end(), m_Profiles, found);
    // The list goes first: a profile removed from it with its data still there loses nothing, while
    // data removed first would leave it listed without them after a kill.
    if (!m_SavesFolder.empty() && !Save()) {
        m_Profiles.splice(next, m_Deleted, found);
        m_CurrentProfile = current;
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogError,
                                          L"the profile %ls is not deleted: %ls cannot be written", name.c_str(),
                                          zq::core::AppendPath(m_SavesFolder, kFileName).c_str());
        return false;
    }
    DeleteProfileData(*found);
    return true;
}

// A profile read from an edited file may share its identity, or its save file's name, with another
// one: what that one still uses stays.
void CProfileManager::DeleteProfileData(const CProfile& profile)
{
    bool sharedOptions = false;
    bool sharedSave = false;
    for (const CProfile& other : m_Profiles) {
        sharedOptions = sharedOptions || other.GetGUID() == profile.GetGUID();
        sharedSave = sharedSave || other.GetSaveFileName() == profile.GetSaveFileName();
    }
    if (!sharedOptions)
        m_Options.DeleteProfileOptions(profile.GetGUID());
    // Without a saves folder the profile has no file of its own.
    if (!sharedSave && !m_SavesFolder.empty())
        CSavesFile::RemoveWithCopies(profile.GetSaveFileName());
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
