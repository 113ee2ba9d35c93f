/*
 * Moves the options between m_Document and options.xml in the saves folder, using CSavesFile for
 * reading, parsing and writing. Load and LoadText both fill the document and then rebuild the
 * profile table with ReadDocument. Save writes the table rather than m_Current, and
 * DeleteProfileOptions rewrites the file without one profile.
 */
#include "game/GameOptions.h"

#include "game/OptionElement.h"
#include "game/SavesFile.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

namespace tavo {

namespace {

constexpr const wchar_t* kFileName = L"options.xml";

// The shape WriteText uses for every option; the full-screen flag and the difficulty are written
// inline in the same shape with bool and int values.
void WriteOption(zq::misc::CXmlElement& parent, const char* id, float value)
{
    zq::misc::CXmlElement option(parent, "option");
    option.Attr("id", id);
    option.Attr("value", value);
}

} // namespace

bool CGameOptions::Load()
{
    const CSavesFile::LoadResult result =
        CSavesFile::Load(zq::core::AppendPath(m_SavesFolder, kFileName), "Options", m_Document);
    // ReadDocument runs whatever the result was, so the table and the screen mode are rebuilt even
    // after a failed load.
    ReadDocument();
    return result == CSavesFile::Loaded;
}

std::wstring CGameOptions::TakeUnreadFile()
{
    return CSavesFile::TakeKeptAside(zq::core::AppendPath(m_SavesFolder, kFileName));
}

bool CGameOptions::LoadText(const char* text, std::size_t size)
{
    const bool accepted = CSavesFile::Parse(text, size, "Options", m_Document);
    ReadDocument();
    return accepted;
}

void CGameOptions::ReadDocument()
{
    const zq::core::CSettingsGroup& options = m_Document.GetChild("Options");
    // Cleared first, so no entry survives from an earlier load or from scripts.
    m_ProfileOptions.clear();
    const zq::core::CSettingsGroup& profiles = options.GetChild("Profiles_Options");
    for (const zq::core::CSettingsGroup* element = profiles.GetFirstChildRef(); element;
         element = element->GetNextSiblingRef()) {
        if (element->GetId() != "profile_options")
            continue;
        // One entry a profile is what a save writes: a second one of the same identity (an edited
        // file) is read over the first, its options in place of the first one's.
        const std::string& guid = element->GetValue("guid");
        if (m_ProfileOptions.count(guid) != 0)
            zq::diag::CLog::Instance().Print(
                "game", zq::diag::LogWarning,
                "options.xml holds the options of the profile %s twice: the later are read over the earlier",
                guid.c_str());
        // GetOrCreateProfileOptions returns the existing entry for a repeated identity, so no
        // second entry is made.
        ProfileOptions& entry = *GetOrCreateProfileOptions(guid);
        element->ReadValue("guid", entry.Guid);
        ReadOptionElement(*element, "brightness", entry.Brightness);
        ReadOptionElement(*element, "sound_volume", entry.SoundVolume);
        ReadOptionElement(*element, "music_volume", entry.MusicVolume);
        ReadOptionElement(*element, "voice_volume", entry.VoiceVolume);
        ReadOptionElement(*element, "dificulty_level", entry.DificultyLevel);
        // Applied after all fields are read, so an edited file with a volume of 250 loads as 100.
        KeepInRange(entry);
    }
    if (const zq::core::CSettingsGroup* common = options.GetChildRef("Common_Options")) {
        ReadOptionElement(*common, "full_screen", m_ScreenMode.FullScreen);
    }
    // Only the screen-mode snapshot is taken here; the options snapshot changes when a profile
    // becomes current or on Save.
    m_SavedScreenMode = m_ScreenMode;
}

bool CGameOptions::Save()
{
    // The snapshot is taken even after a failed write, so RestoreOptions then goes back to values
    // that were never written.
    const bool saved = WriteFile();
    m_SavedOptions = m_Current;
    m_SavedScreenMode = m_ScreenMode;
    return saved;
}

bool CGameOptions::DeleteProfileOptions(const std::string& guid)
{
    // Having nothing to remove, or having no folder, counts as success.
    if (m_ProfileOptions.erase(guid) == 0 || m_SavesFolder.empty())
        return true;
    return WriteFile();
}

bool CGameOptions::WriteFile() const
{
    zq::misc::CXmlWriter writer(true);
    WriteText(writer);
    return CSavesFile::Save(writer, zq::core::AppendPath(m_SavesFolder, kFileName));
}

void CGameOptions::WriteText(zq::misc::CXmlWriter& writer) const
{
    // Each CXmlElement closes when it leaves scope, so the inner block ends Common_Options before
    // Profiles_Options opens beside it under Options.
    zq::misc::CXmlElement root(writer, "Options");
    {
        zq::misc::CXmlElement common(root, "Common_Options");
        zq::misc::CXmlElement option(common, "option");
        option.Attr("id", "full_screen");
        option.Attr("value", m_ScreenMode.FullScreen);
    }
    zq::misc::CXmlElement profiles(root, "Profiles_Options");
    // Entries come out in std::map order of identity, not in the order they were created.
    for (const auto& [guid, options] : m_ProfileOptions) {
        zq::misc::CXmlElement element(profiles, "profile_options");
        element.AttrEscaped("guid", guid);
        WriteOption(element, "sound_volume", options.SoundVolume);
        WriteOption(element, "music_volume", options.MusicVolume);
        WriteOption(element, "voice_volume", options.VoiceVolume);
        WriteOption(element, "brightness", options.Brightness);
        zq::misc::CXmlElement difficulty(element, "option");
        difficulty.Attr("id", "dificulty_level");
        difficulty.Attr("value", options.DificultyLevel);
    }
}

} // namespace tavo
