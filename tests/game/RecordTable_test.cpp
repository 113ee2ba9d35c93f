/*
 * Tests CRecordTable, the records table, against records.xml text. The table loads rows, takes new
 * scores, fills default names from the constants, saves, reloads and handles damaged or missing
 * files. Cases are written as "name:score:game" rows: LoadRows builds the XML from them and Rows
 * renders the table back the same way, so each check compares whole ordered row lists. Tests that
 * touch the disk call SetSavesFolder on a fresh SavesFolder before Load or Save.
 */
#include "SavesTestFolder.h"

#include "game/Profile.h"
#include "game/RecordTable.h"
#include "game/SavesFile.h"

#include "engine/core/Settings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using gametest::kDeclaration;
using gametest::SavesFolder;
using gametest::TextOf;
using tavo::CProfile;
using tavo::CRecordTable;
using tavo::RecordInfo;

namespace {

// "name:score:game" for every record, best first.
std::vector<std::string> Rows(const CRecordTable& table)
{
    std::vector<std::string> rows;
    // The list order is kept as is, so comparing these strings checks each record's place as well
    // as its content.
    for (const RecordInfo& record : table.GetRecordList())
        rows.push_back(zq::misc::WideToUtf8(record.Name) + ":" + std::to_string(record.Score) + ":" + record.GameGuid);
    return rows;
}

// AddRecord tells runs apart by the game GUID set here; the name is only what the new record
// shows.
CProfile Player(const wchar_t* name, const char* game)
{
    CProfile profile(name);
    profile.SetGameGUID(game);
    return profile;
}

// A table holding these rows ("name:score:game") in this order, read as records.xml.
void LoadRows(CRecordTable& table, const std::vector<std::string>& rows, int last = -1)
{
    // last goes into last_record_num unchanged, so a case can check which position a load marks
    // and whether AddRecord moves that mark.
    std::string text = kDeclaration + "<Records last_record_num=\"" + std::to_string(last) + "\">";
    for (const std::string& row : rows) {
        // Split at the first two colons: for "a:900:ga" a is 1 and b is 5, giving name "a", score
        // "900" and game "ga". Nothing is escaped, so rows used with this helper hold no colon in
        // the name and no XML special characters.
        const size_t a = row.find(':');
        const size_t b = row.find(':', a + 1);
        text += "<record name=\"" + row.substr(0, a) + "\" score=\"" + row.substr(a + 1, b - a - 1) +
                "\" game_guid=\"" + row.substr(b + 1) + "\"/>";
    }
    text += "</Records>";
    // An ASSERT in a void helper ends only the helper; the calling test records the failure and
    // goes on.
    ASSERT_TRUE(table.LoadText(text.data(), text.size())) << text;
}

// Ten rows with strictly falling scores, the tenth at 50, so a new score must beat 50 to enter a
// full table.
const std::vector<std::string> kTen = {"a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "e:500:ge",
                                       "f:400:gf", "g:300:gg", "h:200:gh", "i:100:gi", "j:50:gj"};

} // namespace

TEST(RecordTable, DefaultPlayerNameComesFromTheConstantsAndFillsAClearedTable)
{
    struct Case {
        const char* constants;
        const wchar_t* name;
    };
    // An empty or missing def_player_name falls back to "Player". A records_window that is not a
    // direct child, or a root other than Constants, leaves the name empty.
    const Case cases[] = {
        {"<Constants><records_window def_player_name=\"Ann\"/></Constants>", L"Ann"},
        {"<Constants><records_window def_player_name=\"\"/></Constants>", L"Player"},
        {"<Constants><records_window/></Constants>", L"Player"},
        // Only a direct child of the constants counts.
        {"<Constants><other><records_window def_player_name=\"X\"/></other></Constants>", L""},
        {"<Other/>", L""},
    };
    for (const Case& c : cases) {
        zq::core::CSettings settings;
        ASSERT_TRUE(settings.ParseXml(kDeclaration + c.constants));
        CRecordTable table(settings);
        EXPECT_EQ(table.GetDefaultPlayerName(), c.name) << c.constants;
        // Clear gives ten rows with the default name, a score of 0 and an empty game, and marks no
        // row (-1).
        table.Clear();
        ASSERT_EQ(table.GetRecordList().size(), 10u);
        for (const RecordInfo& record : table.GetRecordList()) {
            EXPECT_EQ(record.Name, c.name);
            EXPECT_EQ(record.Score, 0);
            EXPECT_EQ(record.GameGuid, "");
        }
        EXPECT_EQ(table.GetLastRecordPos(), -1);
    }
}

TEST(RecordTable, AddRecordPlacesImprovesOrRefusesTheScore)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        const char* game;
        int score;
        int answer;
        std::vector<std::string> after;
    };
    // Fewer than ten rows: a score may still enter below the others, as long as it beats the last
    // row.
    const std::vector<std::string> three = {"a:300:ga", "b:200:gb", "c:100:gc"};
    // answer is the index the record takes, or -1 when refused. With kTen, 600 ties d at index 3,
    // so P goes to index 4 and j drops off the end.
    const Case cases[] = {
        {"an equal score goes below", kTen, "new", 600, 4,
         {"a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "P:600:new", "e:500:ge", "f:400:gf", "g:300:gg",
          "h:200:gh", "i:100:gi"}},
        {"below all ten", kTen, "new", 49, -1, kTen},
        {"equal to the tenth", kTen, "new", 50, -1, kTen},
        {"a short table takes a score above its last", three, "new", 150, 2,
         {"a:300:ga", "b:200:gb", "P:150:new", "c:100:gc"}},
        {"a short table refuses a score below its last", three, "new", 99, -1, three},
        {"the run's own record moves up", three, "gc", 250, 1, {"a:300:ga", "P:250:gc", "b:200:gb"}},
        {"an equal score of the run replaces its name", three, "gb", 200, 1, {"a:300:ga", "P:200:gb", "c:100:gc"}},
        {"a worse score of the run adds a record", three, "ga", 150, 2,
         {"a:300:ga", "b:200:gb", "P:150:ga", "c:100:gc"}},
        {"a worse score of the run that does not rank", three, "ga", 50, -1, three},
        // The improved record is marked, not the better record of the same run above it.
        {"the run's lower record improves", {"a:300:g", "b:200:x", "c:100:g"}, "g", 250, 1,
         {"a:300:g", "P:250:g", "b:200:x"}},
        // A longer table from a file: a place past the tenth would be cut off at once.
        {"past the tenth of a longer table",
         {"a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "e:500:ge", "f:400:gf", "g:300:gg", "h:200:gh",
          "i:100:gi", "j:50:gj", "k:40:gk", "l:30:gl"},
         "new", 35, -1,
         {"a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "e:500:ge", "f:400:gf", "g:300:gg", "h:200:gh",
          "i:100:gi", "j:50:gj", "k:40:gk", "l:30:gl"}},
        {"a longer table is cut to ten on entry",
         {"a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "e:500:ge", "f:400:gf", "g:300:gg", "h:200:gh",
          "i:100:gi", "j:50:gj", "k:40:gk"},
         "new", 950, 0,
         {"P:950:new", "a:900:ga", "b:800:gb", "c:700:gc", "d:600:gd", "e:500:ge", "f:400:gf", "g:300:gg",
          "h:200:gh", "i:100:gi"}},
    };
    for (const Case& c : cases) {
        CRecordTable table(zq::core::CSettingsGroup::Empty());
        LoadRows(table, c.rows, 0);
        EXPECT_EQ(table.AddRecord(Player(L"P", c.game), c.score), c.answer) << c.what;
        EXPECT_EQ(Rows(table), c.after) << c.what;
        EXPECT_EQ(table.GetLastRecordPos(), c.answer == -1 ? 0 : c.answer) << c.what;
    }
}

TEST(RecordTable, AGameRunKeepsImprovingItsOwnRecordInAClearedTable)
{
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    table.Clear();
    const CProfile first = Player(L"First", "run1");
    const CProfile second = Player(L"Second", "run2");
    // Trace: 100 takes index 0 of a zero-filled table. Second's equal 100 goes below it, to 1.
    // Second's 300 improves its own record and moves it to 0. First's 50 is worse than run1's 100,
    // so it adds a new row at 2.
    EXPECT_EQ(table.AddRecord(first, 100), 0);
    EXPECT_EQ(table.AddRecord(second, 100), 1);
    EXPECT_EQ(table.AddRecord(second, 300), 0);
    EXPECT_EQ(table.AddRecord(first, 50), 2);
    EXPECT_EQ(table.GetLastRecordPos(), 2);
    // The empty settings give an empty default name, so the cleared rows read ":0:".
    const std::vector<std::string> expected = {"Second:300:run2", "First:100:run1", "First:50:run1", ":0:",
                                               ":0:", ":0:", ":0:", ":0:", ":0:", ":0:"};
    EXPECT_EQ(Rows(table), expected);
}

TEST(RecordTable, SaveWritesTheFileThatLoadReadsBack)
{
    SavesFolder folder;
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    table.SetSavesFolder(folder.Path());
    table.Clear();
    // A name with letters outside ASCII and characters XML must escape; a run id with them too.
    table.AddRecord(Player(L"Jürgen \"<&>\" Ω", "run&\"1"), 70);
    table.AddRecord(Player(L"B", "b"), 20);
    ASSERT_TRUE(table.Save());

    const std::string text = folder.Read("records.xml");
    // rfind with position 0 checks only that the file starts with this text. Names and run ids
    // come out XML-escaped, one record per line.
    EXPECT_EQ(text.rfind(kDeclaration + "<Records last_record_num=\"1\" >\n"
                                        "<record name=\"Jürgen &quot;&lt;&amp;&gt;&quot; Ω\" score=\"70\" "
                                        "game_guid=\"run&amp;&quot;1\" />\n"
                                        "<record name=\"B\" score=\"20\" game_guid=\"b\" />\n",
                         0),
              0u)
        << text;
    // Beyond the prefix, the file must equal TextOf for the same table.
    EXPECT_EQ(text, TextOf(table));

    CRecordTable loaded(zq::core::CSettingsGroup::Empty());
    loaded.SetSavesFolder(folder.Path());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(Rows(loaded), Rows(table));
    // Non-ASCII letters and escaped characters come back unchanged after a save and a load.
    EXPECT_EQ(loaded.GetRecordList().front().Name, L"Jürgen \"<&>\" Ω");
    EXPECT_EQ(loaded.GetLastRecordPos(), 1);
}

// Runs whose identities differ only in bytes that are not UTF-8 are read as a save writes them
// (U+FFFD for each such byte): one run from the start, as it is after a save, so that the table reads
// back as it was read and a run's score improves the same record before a save and after.
TEST(RecordTable, RunIdentitiesAreReadAsASaveWritesThem)
{
    SavesFolder folder;
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    table.SetSavesFolder(folder.Path());
    ASSERT_TRUE(folder.Write("records.xml", kDeclaration + "<Records last_record_num=\"-1\">"
                                                           "<record name=\"a\" score=\"20\" game_guid=\"x\xff\"/>"
                                                           "<record name=\"b\" score=\"10\" game_guid=\"x\xfe\"/></Records>"));
    ASSERT_TRUE(table.Load());
    // Each byte that is not UTF-8 becomes U+FFFD (EF BF BD), so both ids read as the same run.
    const std::vector<std::string> read = {"a:20:x\xEF\xBF\xBD", "b:10:x\xEF\xBF\xBD"};
    EXPECT_EQ(Rows(table), read);
    ASSERT_TRUE(table.Save());
    CRecordTable loaded(zq::core::CSettingsGroup::Empty());
    loaded.SetSavesFolder(folder.Path());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(Rows(loaded), read);
    // Because the two ids are now one run, 30 replaces a's record instead of adding a row; the
    // loaded table keeps its two rows.
    EXPECT_EQ(loaded.AddRecord(Player(L"c", "x\xEF\xBF\xBD"), 30), 0);
    EXPECT_EQ(Rows(loaded), (std::vector<std::string>{"c:30:x\xEF\xBF\xBD", "b:10:x\xEF\xBF\xBD"}));
}

TEST(RecordTable, LoadKeepsTheFileOrderAndSkipsOtherElements)
{
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    const std::string text = kDeclaration +
                             "<Records last_record_num=\"2\"><record name=\"low\" score=\"1\"/><note/>"
                             "<record score=\"9\" game_guid=\"g\"/><record name=\"x\"/></Records>";
    // A record without an attribute gets an empty name, a score of 0 or an empty game. The
    // unsorted file order is kept, and other elements such as note are skipped.
    ASSERT_TRUE(table.LoadText(text.data(), text.size()));
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"low:1:", ":9:g", "x:0:"}));
    EXPECT_EQ(table.GetLastRecordPos(), 2);
}

TEST(RecordTable, FilesWithoutUsableRowsGiveTheDefaultTable)
{
    struct Case {
        const char* what;
        const char* file;  // null: no file
        bool read;
        int last;
    };
    // read is Load's result. Every case must still leave at least one row that takes a score of 5
    // at index 0, and a mark past the rows loaded reads as -1.
    const Case cases[] = {
        {"no file", nullptr, false, -1},
        {"an empty file", "", false, -1},
        {"no Records element", "<Other/>", false, -1},
        {"Records without children", "<Records last_record_num=\"3\"/>", true, -1},
        {"Records without record rows", "<Records last_record_num=\"0\"><row/></Records>", true, -1},
        {"a marked row that does not exist", "<Records last_record_num=\"5\"><record score=\"1\"/></Records>", true,
         -1},
    };
    for (const Case& c : cases) {
        SavesFolder folder;
        CRecordTable table(zq::core::CSettingsGroup::Empty());
        table.SetSavesFolder(folder.Path());
        if (c.file) {
            // An empty case writes a truly empty file, without even the declaration.
            ASSERT_TRUE(folder.Write("records.xml", *c.file ? kDeclaration + c.file : std::string()));
        }
        zqtest::LogCapture log;
        EXPECT_EQ(table.Load(), c.read) << c.what;
        EXPECT_EQ(table.GetLastRecordPos(), c.last) << c.what;
        EXPECT_GE(table.GetRecordList().size(), 1u) << c.what;
        EXPECT_EQ(table.AddRecord(Player(L"P", "g"), 5), 0) << c.what;
    }
}

TEST(RecordTable, ADamagedFileIsKeptAsideAndNotReplacedUntilSaved)
{
    SavesFolder folder;
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    table.SetSavesFolder(folder.Path());
    const std::string damaged = kDeclaration + "<Records last_record_num=\"0\"><record name=\"a\" score=\"5\"";
    ASSERT_TRUE(folder.Write("records.xml", damaged));
    zqtest::LogCapture log;
    // A parse failure returns false and falls back to ten default rows. The damaged text stays in
    // records.xml and a copy is written beside it as records.xml.damaged.
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.GetRecordList().size(), 10u);
    EXPECT_EQ(table.GetLastRecordPos(), -1);
    EXPECT_EQ(folder.Read("records.xml"), damaged);
    EXPECT_EQ(folder.Read("records.xml.damaged"), damaged);
    EXPECT_TRUE(log.Contains("records.xml is damaged, defaults are used; its content is kept in")) << log.Text();
}

TEST(RecordTable, AFailedSaveIsReportedAndTouchesNothing)
{
    SavesFolder folder;
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    table.SetSavesFolder(folder.Path());
    table.Clear();
    ASSERT_TRUE(table.Save());
    const std::string before = folder.Read("records.xml");
    // A saves folder that is a file: nothing can be written into it.
    CRecordTable elsewhere(zq::core::CSettingsGroup::Empty());
    // This saves folder is the path of an existing file, so nothing can be opened beneath it.
    elsewhere.SetSavesFolder(zq::misc::Utf8ToWide(folder.File("records.xml")));
    elsewhere.Clear();
    zqtest::LogCapture log;
    EXPECT_FALSE(elsewhere.Save());
    EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save")) << log.Text();
    // The failed save leaves the earlier records.xml exactly as it was.
    EXPECT_EQ(folder.Read("records.xml"), before);
}

TEST(RecordTable, SetSavesFolderCreatesTheFolderForTheUserOnly)
{
    SavesFolder folder;
    CRecordTable table(zq::core::CSettingsGroup::Empty());
    const std::wstring nested = zq::misc::Utf8ToWide(folder.File("a/b"));
    // Neither a nor a/b exists beforehand; the stat below shows the whole path is created.
    table.SetSavesFolder(nested);
    struct stat info {};
    ASSERT_EQ(::stat(folder.File("a/b").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the permission bits are compared: owner read, write and search, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(table.GetSavesFolder(), nested);
}
