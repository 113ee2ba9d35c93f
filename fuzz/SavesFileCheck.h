#pragma once

// One input of the fuzz targets of the saves folder's files ("records.xml", "saves.xml",
// "options.xml", a player's level save). Shared with the ordinary tests, which replay the inputs kept
// under tests/data/records_file/, tests/data/profiles_file/, tests/data/options_file/ and
// tests/data/level_save/ through them.

#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "game/SavesFile.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

// What an object read from a file holds, as one text (each field with its length, so that no value
// can pass for two): loaded, saved and loaded again, it must hold the same.
class StateText {
public:
    StateText& operator<<(const std::string& text)
    {
        m_Text += std::to_string(text.size()) + ':' + text;
        return *this;
    }
    StateText& operator<<(const std::wstring& text) { return *this << zq::misc::WideToUtf8(text); }
    StateText& operator<<(int value) { return *this << std::to_string(value); }
    StateText& operator<<(float value)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%a", static_cast<double>(value));
        return *this << std::string(text);
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

inline std::string StateOf(const tavo::CRecordTable& table)
{
    StateText state;
    state << table.GetLastRecordPos();
    for (const tavo::RecordInfo& record : table.GetRecordList())
        state << record.Name << record.Score << record.GameGuid;
    return state.Text();
}

inline std::string StateOf(const tavo::CProfileManager& manager)
{
    StateText state;
    // The current profile by its place: two may share a name, or an identity.
    state << manager.IndexOf(manager.GetCurrentProfile());
    for (unsigned i = 0; i < manager.EnumProfiles(); ++i) {
        const tavo::CProfile& p = *manager.GetProfile(i);
        state << p.GetName() << p.GetGUID() << p.GetGameGUID() << p.GetStep() << p.GetStepType() << p.GetPointsCount()
              << p.GetHintsCount() << p.GetThermometerPoints() << p.GetAlphaThermometerPoints() << p.GetLevelState()
              << p.GetHintsUseCount() << p.GetHintsUseFlag() << p.GetSaveFileName();
    }
    return state.Text();
}

inline std::string StateOf(const tavo::CGameOptions& options)
{
    StateText state;
    state << static_cast<int>(options.GetFullScreenMode());
    for (const auto& [guid, entry] : options.GetProfileOptionsTable())
        state << guid << entry.Guid << entry.SoundVolume << entry.MusicVolume << entry.VoiceVolume << entry.Brightness
              << entry.DificultyLevel;
    return state.Text();
}

// The text the object saves.
template <class T>
std::string SavedText(const T& object)
{
    zq::misc::CXmlWriter writer(true);
    object.WriteText(writer);
    std::string text;
    writer.GetText(text);
    return text;
}

// Loads the bytes into a fresh object, checks it (the check may change it), and checks that whatever
// was read survives a save: the saved text loads again into an object that holds what the first did,
// and saves to the same text. A file the game wrote must never read back as damaged, or the next load
// would start from the defaults. Returns whether the bytes were accepted; a broken promise aborts.
template <class T, class Make, class Check>
bool CheckSavesInput(const uint8_t* data, std::size_t size, Make make, Check check)
{
    const auto copy = ExactCopy<char>(data, size);
    std::unique_ptr<T> first = make();
    const bool accepted = first->LoadText(copy.get(), size);
    const std::string saved = SavedText(*first);
    std::unique_ptr<T> second = make();
    if (!second->LoadText(saved.data(), saved.size()) || StateOf(*second) != StateOf(*first) ||
        SavedText(*second) != saved)
        std::abort();
    check(*first);
    check(*second);
    return accepted;
}

inline bool CheckRecordsInput(const uint8_t* data, std::size_t size)
{
    auto make = [] { return std::make_unique<tavo::CRecordTable>(zq::core::CSettingsGroup::Empty()); };
    auto check = [](tavo::CRecordTable& table) {
        const int count = static_cast<int>(table.GetRecordList().size());
        if (count == 0 || table.GetLastRecordPos() < -1 || table.GetLastRecordPos() >= count)
            std::abort();
        tavo::CProfile player(L"fuzz");
        player.SetGameGUID(table.GetRecordList().back().GameGuid);
        const int place = table.AddRecord(player, table.GetRecordList().back().Score);
        const int after = static_cast<int>(table.GetRecordList().size());
        if (place < -1 || place >= after || after > (count > 10 ? count : 10))
            std::abort();
    };
    return CheckSavesInput<tavo::CRecordTable>(data, size, make, check);
}

inline bool CheckProfilesInput(const uint8_t* data, std::size_t size)
{
    // The options selected with a profile live in an object of this input's own.
    tavo::CGameOptions options(&zq::core::CSettingsGroup::Empty());
    auto make = [&options] { return std::make_unique<tavo::CProfileManager>(options); };
    auto check = [](tavo::CProfileManager& manager) {
        for (unsigned i = 0; i < manager.EnumProfiles(); ++i) {
            // The save file is one name in the (here empty) saves folder, whatever the file said.
            if (manager.GetProfile(i)->GetSaveFileName().find(L'/') != std::wstring::npos)
                std::abort();
        }
        const tavo::CProfile* current = manager.GetCurrentProfile();
        if (current && manager.IndexOf(current) < 0)
            std::abort();
    };
    return CheckSavesInput<tavo::CProfileManager>(data, size, make, check);
}

inline bool CheckOptionsInput(const uint8_t* data, std::size_t size)
{
    auto make = [] { return std::make_unique<tavo::CGameOptions>(&zq::core::CSettingsGroup::Empty()); };
    auto check = [](tavo::CGameOptions& options) {
        for (const auto& [guid, entry] : options.GetProfileOptionsTable()) {
            if (entry.Guid != guid || entry.SoundVolume != entry.SoundVolume || entry.Brightness != entry.Brightness)
                std::abort();
        }
    };
    return CheckSavesInput<tavo::CGameOptions>(data, size, make, check);
}

// Whether every value of the document reads back as itself once a save writes it (escaped, as the
// level's and the game's writers write every text of the player's).
inline bool ValuesReadBackAsWritten(const zq::core::CSettingsGroup& group)
{
    for (unsigned i = 0; i < group.EnumAttributes(); ++i) {
        const std::string& value = group.GetValue(group.GetAttribute(i));
        zq::misc::CXmlWriter writer(true);
        {
            zq::misc::CXmlElement element(writer, "v");
            element.AttrEscaped("a", value);
        }
        std::string text;
        writer.GetText(text);
        zq::core::CSettings back;
        if (!tavo::CSavesFile::Parse(text.data(), text.size(), "v", back) || back.GetChild("v").GetValue("a") != value)
            return false;
    }
    for (const zq::core::CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        if (!ValuesReadBackAsWritten(*child))
            return false;
    }
    return true;
}

// A player's level save, read as the game reads it: whatever it holds, each value the level's state
// is put back from reads back the same after the next save, so that a save made from what was read
// matches it again.
inline bool CheckLevelSaveInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<char>(data, size);
    zq::core::CSettings document;
    const bool accepted = tavo::CSavesFile::Parse(copy.get(), size, "Save", document);
    if (!ValuesReadBackAsWritten(document))
        std::abort();
    return accepted;
}

} // namespace zqfuzz
