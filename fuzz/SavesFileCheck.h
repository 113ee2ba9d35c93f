#pragma once

// One input of the fuzz targets of the saves folder's files ("records.xml", "saves.xml",
// "options.xml"). Shared with the ordinary tests, which replay the inputs kept under
// tests/data/records_file/, tests/data/profiles_file/ and tests/data/options_file/ through them.

#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"

#include "engine/core/SettingsGroup.h"
#include "engine/misc/XmlWriter.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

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
// was read survives a save: the saved text loads again and saves to the same text. A file the game
// wrote must never read back as damaged, or the next load would start from the defaults. Returns
// whether the bytes were accepted; a broken promise aborts.
template <class T, class Make, class Check>
bool CheckSavesInput(const uint8_t* data, std::size_t size, Make make, Check check)
{
    const auto copy = ExactCopy<char>(data, size);
    std::unique_ptr<T> first = make();
    const bool accepted = first->LoadText(copy.get(), size);
    const std::string saved = SavedText(*first);
    check(*first);
    std::unique_ptr<T> second = make();
    if (!second->LoadText(saved.data(), saved.size()) || SavedText(*second) != saved)
        std::abort();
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
        if (current && manager.GetProfile(current->GetName()) != current)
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

} // namespace zqfuzz
