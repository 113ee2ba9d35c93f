/*
 * Keeps the high-score table as a list sorted best score first, stored as records.xml in the saves
 * folder through CSavesFile. The saves folder has to be set before Load or Save, since both build
 * the file's path from it. Reading a document replaces every row, and a document with no rows
 * gives kRecordCount default rows instead. AddRecord keeps the list at most kRecordCount long and
 * moves the marked last position.
 */
#include "game/RecordTable.h"

#include "game/Profile.h"
#include "game/SavesFile.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include <iterator>
#include <memory>

namespace tavo {

namespace {

constexpr const wchar_t* kFileName = L"records.xml";

// Without a running application, the empty settings group is read instead, so the table can be
// built before one exists.
const zq::core::CSettingsGroup& ApplicationSettings()
{
    if (zq::core::g_Application)
        return zq::core::g_Application->GetSettings();
    return zq::core::CSettingsGroup::Empty();
}

} // namespace

CRecordTable& CRecordTable::Instance()
{
    static CRecordTable table;
    return table;
}

CRecordTable::CRecordTable() : CRecordTable(ApplicationSettings())
{
}

CRecordTable::CRecordTable(const zq::core::CSettingsGroup& settings)
{
    const zq::core::CSettingsGroup* constants = settings.GetChildRef("Constants");
    const zq::core::CSettingsGroup* window = constants ? constants->GetChildRef("records_window") : nullptr;
    // Without a records_window group, the default name stays empty. With one, an empty
    // def_player_name falls back to "Player".
    if (window) {
        m_DefaultPlayerName = zq::misc::AnsiToWide(window->GetValue("def_player_name"));
        if (m_DefaultPlayerName.empty())
            m_DefaultPlayerName = L"Player";
    }
}

void CRecordTable::SetSavesFolder(const std::wstring& folder)
{
    m_SavesFolder = folder;
    // EnsureFolder logs a folder that cannot be made and notes it for the player rather than
    // returning it, so a later Save reports the failure.
    CSavesFile::EnsureFolder(folder);
}

bool CRecordTable::Load()
{
    zq::core::CSettings document;
    const CSavesFile::LoadResult result =
        CSavesFile::Load(zq::core::AppendPath(m_SavesFolder, kFileName), "Records", document);
    // A missing or damaged file still leaves a usable table, because ReadDocument falls back to
    // the default rows. Only a clean read returns true.
    ReadDocument(document);
    return result == CSavesFile::Loaded;
}

std::wstring CRecordTable::TakeUnreadFile()
{
    return CSavesFile::TakeKeptAside(zq::core::AppendPath(m_SavesFolder, kFileName));
}

bool CRecordTable::LoadText(const char* text, std::size_t size)
{
    zq::core::CSettings document;
    const bool accepted = CSavesFile::Parse(text, size, "Records", document);
    // Parse empties the document before parsing, so refused text also ends in the default rows.
    ReadDocument(document);
    return accepted;
}

void CRecordTable::ReadDocument(const zq::core::CSettingsGroup& document)
{
    m_Records.clear();
    const zq::core::CSettingsGroup* records = document.GetChildRef("Records");
    if (records) {
        records->ReadValue("last_record_num", m_LastRecordPos);
        for (const zq::core::CSettingsGroup* child = records->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef()) {
            // Other children neither add rows nor shift the positions that last_record_num counts.
            if (child->GetId() != "record")
                continue;
            RecordInfo& record = m_Records.emplace_back();
            // A record without a name keeps an empty name, not the default player's.
            if (child->IsValue("name"))
                record.Name = zq::misc::Utf8ToWide(child->GetValue("name"));
            child->ReadValue("score", record.Score);
            child->ReadValue("game_guid", record.GameGuid);
        }
    }
    // A table without rows could never take a score: it starts again from the default rows.
    if (m_Records.empty()) {
        Clear();
        return;
    }
    // -1 means no record is marked. With 10 rows, values from -1 to 9 stand, and 10 or -2 are
    // reset to -1.
    if (m_LastRecordPos < -1 || m_LastRecordPos >= static_cast<int>(m_Records.size())) {
        zq::diag::CLog::Instance().Print("game", zq::diag::LogWarning,
                                         "records.xml: last_record_num %d names no record, none is marked",
                                         m_LastRecordPos);
        m_LastRecordPos = -1;
    }
}

bool CRecordTable::Save() const
{
    zq::misc::CXmlWriter writer(true);
    WriteText(writer);
    return CSavesFile::Save(writer, zq::core::AppendPath(m_SavesFolder, kFileName));
}

void CRecordTable::WriteText(zq::misc::CXmlWriter& writer) const
{
    zq::misc::CXmlElement root(writer, "Records");
    root.Attr("last_record_num", m_LastRecordPos);
    for (const RecordInfo& record : m_Records) {
        zq::misc::CXmlElement element(root, "record");
        element.Attr("name", record.Name);
        element.Attr("score", record.Score);
        element.AttrEscaped("game_guid", record.GameGuid);
    }
}

void CRecordTable::Clear()
{
    m_Records.assign(kRecordCount, RecordInfo{m_DefaultPlayerName, 0, std::string()});
    m_LastRecordPos = -1;
}

int CRecordTable::AddRecord(const CProfile& profile, int score)
{
    const std::string& game = profile.GetGameGUID();
    for (Records::iterator it = m_Records.begin(); it != m_Records.end(); ++it) {
        // Only a row of the same run whose score is not above the new one is raised. A higher row
        // of that run is passed over, and the search goes on.
        if (it->GameGuid != game || score < it->Score)
            continue;
        it->Score = score;
        it->Name = profile.GetName();
        // A stable sort of the list's nodes: the improved record keeps its iterator, and its new
        // place is the one to mark even when a better record of the same run stands above it.
        m_Records.sort([](const RecordInfo& a, const RecordInfo& b) { return a.Score > b.Score; });
        // List iterators stay valid through sort, so the distance from begin is the improved row's
        // new index.
        m_LastRecordPos = static_cast<int>(std::distance(m_Records.begin(), it));
        return m_LastRecordPos;
    }

    Records::iterator place = m_Records.begin();
    int position = 0;
    // Ties go below equal scores. With 50, 40, 40, 30 and a new 40, the place stops at 30, which
    // is position 3.
    while (place != m_Records.end() && place->Score >= score) {
        ++place;
        ++position;
    }
    // Below every record, or below the tenth of a longer table read from a file: it would be cut
    // off again at once.
    if (place == m_Records.end() || position >= static_cast<int>(kRecordCount))
        return -1;
    m_Records.insert(place, RecordInfo{profile.GetName(), score, game});
    // The insert can push the table to eleven rows; the lowest one is dropped.
    if (m_Records.size() > kRecordCount)
        m_Records.resize(kRecordCount);
    m_LastRecordPos = position;
    return position;
}

} // namespace tavo
