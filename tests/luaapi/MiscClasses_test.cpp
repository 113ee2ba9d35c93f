#include "LuaApiFixture.h"

#include "engine/misc/StringTable.h"
#include "support/TempDir.h"

#include <string>
#include <sys/stat.h>

using namespace luaapitest;

namespace {

class MiscClassesTest : public LuaApiTest {
protected:
    // The file that the chunk's writer w is saved to, from the code that fills w; the save answers
    // that it wrote the file.
    std::string Written(const std::string& code)
    {
        const std::string path = m_Dir.File("out.xml");
        EXPECT_EQ(Eval(code + "\nreturn w.SaveToFile('" + path + "')"), "true");
        return zqtest::ReadFile(path);
    }

    zqtest::TempDir m_Dir;
};

TEST_F(MiscClassesTest, XmlWriterAndElementsWriteTheDocument)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TakeLog();
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter()"), declaration);
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter(true)"), declaration);
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter(false)"), "");
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter(false) w.Write('abc', 2) w.Write('xyz')"), "abxyz");
    // A length beyond the text writes the text and no more; a negative one the whole text.
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter(false) w.Write('abc', 100000) w.Write('de', -1)"), "abcde");
    EXPECT_EQ(Written("local w = zq.misc.CXmlWriter(false) "
                      "local e = zq.misc.CXmlElement(w, 'root') e.Attr('a', '1') "
                      "local c = zq.misc.CXmlElement(e, 'child') c.Flush() e.Flush()"),
              "<root a=\"1\" >\n<child />\n</root>\n");
    EXPECT_EQ(TakeLog(), "");
}

// What a script saves is a player's save: the user's alone whatever the umask or the old file, and a
// save that fails answers so, the old file kept.
TEST_F(MiscClassesTest, XmlWriterSavesForTheUserAloneAndTellsAFailure)
{
    const std::string path = m_Dir.File("level.sav");
    ASSERT_TRUE(zqtest::WriteFile(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const mode_t umask = ::umask(022);
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) w.Write('new') return w.SaveToFile('" + path + "')"), "true");
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(zqtest::ReadFile(path), "new");

    TakeLog();
    const std::string nowhere = m_Dir.File("no/such/folder/level.sav");
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) w.Write('new') return w.SaveToFile('" + nowhere + "')"),
              "false");
    EXPECT_NE(TakeLog().find("[xmlwriter][3]: Cannot open file to save"), std::string::npos);
}

TEST_F(MiscClassesTest, ElementKeepsItsWriterAlive)
{
    TakeLog();
    // The writer has no other holder when the collector runs; the element still writes into it.
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) __e = zq.misc.CXmlElement(w, 'root') w = nil "
                   "collectgarbage() collectgarbage() __e.Attr('a', 'b') __e.Flush() __e = nil collectgarbage()"),
              "none");
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(MiscClassesTest, StringTableSingletonAndSeparateTables)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<strings><string id=\"7\">seven</string><string id=\"12\">twelve</string></strings>";
    ASSERT_TRUE(zq::misc::CStringTable::Instance().BuildFromXml(xml.data(), xml.size()));
    const Case cases[] = {
        // Both calls reach the one table the engine filled; a table of its own would not know id 7.
        {"local a = zq.misc.g_StringTable.Instance() local b = zq.misc.g_StringTable.Instance() "
         "return a.GetString(7) .. ',' .. b.GetString(7)",
         "seven,seven"},
        {"return zq.misc.g_StringTable.Instance().GetString(12)", "twelve"},
        {"return zq.misc.g_StringTable.Instance().FormatByStringsID('$7 and $12').c_str()", "seven and twelve"},
        {"return zq.misc.g_StringTable.Instance().FormatByStringsID(std.wstring('$$7')).c_str()", "$7"},
        // A table of its own is empty.
        {"return zq.misc.CStringTable().GetString(7)", "String \"$7\" has not found!"},
        {"return zq.misc.CLocalString('plain').c_str()", "plain"},
        {"return zq.misc.CLocalString().c_str()", ""},
        {"return zq.misc.CLocalString(zq.misc.CLocalString('copy')).c_str()", "copy"},
        {"return zq.misc.CRefCountedObj ~= nil", "true"},
    };
    ExpectCases(cases);
    const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings></strings>";
    zq::misc::CStringTable::Instance().BuildFromXml(empty.data(), empty.size());
}

TEST_F(MiscClassesTest, FileWatcherReportsChangedFiles)
{
    const std::string path = m_Dir.File("watched.txt");
    ASSERT_TRUE(zqtest::WriteFile(path, "x"));
    const std::string code[] = {
        "__w = zq.misc.CFileWatcher(false, 0) return __w.WatchFile('" + path + "', true)",
        "return __w.IsFilesChanged()",
        "return __w.GetChangedFiles().size()",
        "return __w.GetChangedFiles().at(0).c_str()",
        "__w.ResetChanges() return __w.IsFilesChanged()",
        "return __w.GetChangedFiles().size()",
        "__w.ClearWatches(true) __w = nil collectgarbage()",
    };
    const Case cases[] = {
        {code[0].c_str(), "true"},  {code[1].c_str(), "true"},  {code[2].c_str(), "1"},
        {code[3].c_str(), path.c_str()}, {code[4].c_str(), "false"}, {code[5].c_str(), "0"},
        {code[6].c_str(), "none"},
    };
    ExpectCases(cases);
}

} // namespace
