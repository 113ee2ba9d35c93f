#pragma once

#include "game/RecordInfo.h"

#include "engine/misc/GenericIterator.h"

#include <cstddef>
#include <list>
#include <string>

namespace zq::core {
class CSettingsGroup;
}
namespace zq::misc {
class CXmlWriter;
}

namespace tavo {

class CProfile;

// The high-score table, best score first, kept in "records.xml" in the saves folder. Scripts enter
// scores and show it. Main thread only.
class CRecordTable {
public:
    using Records = std::list<RecordInfo>;
    using RecordsIterator = zq::misc::CGenericIterator<Records>;

    static constexpr std::size_t kRecordCount = 10;

    static CRecordTable& Instance();

    // The default player name comes from the application's settings (Constants/records_window).
    CRecordTable();
    // The same from the given settings root.
    explicit CRecordTable(const zq::core::CSettingsGroup& settings);
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    void SetSavesFolder(const std::wstring& folder);
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }

    // A missing or damaged file gives the ten default records. True when the file was read.
    bool Load();
    // Where the table the last Load could not read is kept (see CProfileManager::TakeUnreadList),
    // handed out once; empty when it was read or there was none.
    std::wstring TakeUnreadFile();
    // The same from the bytes of a file.
    bool LoadText(const char* text, std::size_t size);
    // False, the old file kept, when the file cannot be written (logged).
    bool Save() const;
    void WriteText(zq::misc::CXmlWriter& writer) const;

    // Ten records of the default player with score 0; no last record.
    void Clear();
    // Enters the score of the profile's game run; its place, or -1 when it does not rank.
    int AddRecord(const CProfile& profile, int score);
    int GetLastRecordPos() const { return m_LastRecordPos; }
    RecordsIterator GetRecords() { return RecordsIterator(&m_Records); }
    const Records& GetRecordList() const { return m_Records; }
    const std::wstring& GetDefaultPlayerName() const { return m_DefaultPlayerName; }

private:
    void ReadDocument(const zq::core::CSettingsGroup& document);

    int m_LastRecordPos = -1;
    Records m_Records;
    std::wstring m_SavesFolder;
    std::wstring m_DefaultPlayerName;
};

} // namespace tavo
