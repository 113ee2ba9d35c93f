#include "game/ProgramEntry.h"

#include "game/App.h"

#include "core/ScopedEnv.h"
#include "support/CurrentFolder.h"
#include "support/AsPlayer.h"
#include "support/FifoAtName.h"
#include "support/FileSizeLimit.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include "engine/core/GamePack.h"
#include "engine/core/Language.h"
#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using zq::misc::Utf8ToWide;
using zq::misc::WideToUtf8;

namespace {

// Writes the steps down; the application is made but not started.
class RecordingEntry : public tavo::CEntrySteps {
public:
    explicit RecordingEntry(bool initResult, bool texturesWritten = true, bool othersWritten = true)
        : m_InitResult(initResult), m_TexturesWritten(texturesWritten), m_OthersWritten(othersWritten)
    {
    }

    std::vector<std::string> events;

    void EnterExecutableFolder() override { events.push_back("EnterExecutableFolder"); }
    void SetFileWatchingDisabled(bool disabled) override
    {
        events.push_back(std::string("SetFileWatchingDisabled ") + (disabled ? "1" : "0"));
    }
    std::unique_ptr<tavo::CApp> CreateApp() override
    {
        events.push_back("CreateApp");
        return CEntrySteps::CreateApp();
    }
    bool InitApp(tavo::CApp&) override
    {
        events.push_back("InitApp");
        return m_InitResult;
    }
    bool WriteTexturesCache() override
    {
        events.push_back("WriteTexturesCache");
        return m_TexturesWritten;
    }
    bool WriteOtherCaches() override
    {
        events.push_back("WriteOtherCaches");
        return m_OthersWritten;
    }
    void RunLoadingWindow(tavo::CApp&) override { events.push_back("RunLoadingWindow"); }
    void Shutdown(tavo::CApp&) override { events.push_back("Shutdown"); }

private:
    bool m_InitResult;
    bool m_TexturesWritten;
    bool m_OthersWritten;
};

// A user data folder and a game folder of its own; the interface language reads as "fr".
class ProgramEntryTest : public ::testing::Test {
protected:
    ProgramEntryTest()
    {
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        zq::core::SetForcedLanguage("fr");
    }
    ~ProgramEntryTest() override
    {
        zq::core::SetForcedLanguage(nullptr);
        zq::misc::SetFileWatchingDisabled(false);
        zq::diag::CLog::Instance().Close();
    }

    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Data;
    zqtest::TempDir m_Game;
};

TEST_F(ProgramEntryTest, TheLanguageFileForcesOnlyATwoLetterCodeAndIsRewrittenOtherwise)
{
    struct Case {
        const char* content; // null: no file
        const char* code;    // in force afterwards
        const char* file;    // the file afterwards
    };
    const Case cases[] = {
        {"de", "de", "de"},
        {"de\n", "de", "de\n"},
        {nullptr, "fr", "fr"},
        {"", "fr", "fr"},
        {"x", "fr", "fr"},
        {"DE", "fr", "fr"},
        {"d1", "fr", "fr"},
        {"\xc3\xa9t", "fr", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        zq::core::SetForcedLanguage("fr");
        zqtest::TempDir data;
        const std::string saves = data.Path() + "/a/saves";
        if (c.content) {
            ASSERT_TRUE(zq::platform::CreateFolderTree(saves));
            ASSERT_TRUE(zqtest::WriteFile(saves + "/lang", c.content));
        }
        EXPECT_EQ(tavo::PrepareLanguage(Utf8ToWide(saves)), c.code);
        EXPECT_EQ(zqtest::ReadFile(saves + "/lang"), c.file);
        std::string forced;
        ASSERT_TRUE(zq::core::GetUserLanguageCode(forced));
        EXPECT_EQ(forced, c.code);
    }
}

// The language file is written as the saves are: for the user alone whatever the umask or the old
// file, never through a link at its name, and not at all (the old file whole, a log line) when the
// disk refuses.
TEST_F(ProgramEntryTest, TheLanguageFileIsWrittenLikeTheSaves)
{
    zqtest::TempDir data;
    const std::string saves = data.Path() + "/saves";
    const std::string lang = saves + "/lang";
    const std::string victim = data.Path() + "/victim";
    ASSERT_TRUE(zq::platform::CreateFolderTree(saves));
    const mode_t umask = ::umask(022);

    ASSERT_TRUE(zqtest::WriteFile(lang, "x"));
    ASSERT_EQ(::chmod(lang.c_str(), 0644), 0);
    EXPECT_EQ(tavo::PrepareLanguage(Utf8ToWide(saves)), "fr");
    struct stat st {};
    ASSERT_EQ(::lstat(lang.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(zqtest::ReadFile(lang), "fr");

    // A link to another file, and one to nothing: the link is replaced, nothing written through it.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link");
        ::unlink(victim.c_str());
        if (!dangling) {
            ASSERT_TRUE(zqtest::WriteFile(victim, "KEEP"));
        }
        ::unlink(lang.c_str());
        ASSERT_EQ(::symlink(victim.c_str(), lang.c_str()), 0);
        EXPECT_EQ(tavo::PrepareLanguage(Utf8ToWide(saves)), "fr");
        ASSERT_EQ(::lstat(lang.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(zqtest::ReadFile(lang), "fr");
        EXPECT_EQ(zqtest::ReadFile(victim), dangling ? "" : "KEEP");
        EXPECT_EQ(::access(victim.c_str(), F_OK) == 0, !dangling);
    }
    ::umask(umask);

    ASSERT_TRUE(zqtest::WriteFile(lang, "x"));
    zqtest::LogCapture log;
    {
        zqtest::ScopedDiskCalls disk(zqtest::FullDiskCalls());
        EXPECT_EQ(tavo::PrepareLanguage(Utf8ToWide(saves)), "fr");
    }
    EXPECT_EQ(zqtest::ReadFile(lang), "x");
    EXPECT_TRUE(log.Contains("[game][3]: cannot write the language file " + lang + ": No space left on device"))
        << log.Text();

    // Renamed into place, but the folder cannot be synced: written, and the log says what is missing.
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.SyncFolder = [](int) { return errno = EIO, -1; };
    {
        zqtest::ScopedDiskCalls disk(calls);
        EXPECT_EQ(tavo::PrepareLanguage(Utf8ToWide(saves)), "fr");
    }
    EXPECT_EQ(zqtest::ReadFile(lang), "fr");
    EXPECT_TRUE(log.Contains("[game][2]: the language file " + lang + " is written, but not synced: Input/output error"))
        << log.Text();
}

TEST_F(ProgramEntryTest, TheProductIsOneFolderUnderTheFixedCompany)
{
    const std::wstring data = Utf8ToWide(m_Data.Path());
    const struct {
        const char* product;
        std::string saves;
    } cases[] = {
        {"Tavo Demo", "/Vorlane Kestrin/Tavo Demo/saves"},
        {"../../escape", "/Vorlane Kestrin/.._.._escape/saves"},
        {"a\\b", "/Vorlane Kestrin/a_b/saves"},
        {"..", "/Vorlane Kestrin/_/saves"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(tavo::MakeSavesFolder(data, c.product)), m_Data.Path() + c.saves) << c.product;

    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("game.xml"), "<?xml version=\"1.0\"?><settings product=\"Tavo Demo\"/>"));
    EXPECT_EQ(tavo::ReadProduct(Utf8ToWide(m_Game.File("game.xml"))), "Tavo Demo");
    EXPECT_EQ(tavo::ReadProduct(Utf8ToWide(m_Game.File("missing.xml"))), "");
}

TEST_F(ProgramEntryTest, TheEntryRunsItsStepsInOrder)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("game.xml"), "<?xml version=\"1.0\"?><settings product=\"Tavo Test\"/>"));
    zqtest::CurrentFolder folder(m_Game.Path());
    const std::vector<std::string> start = {"EnterExecutableFolder", "SetFileWatchingDisabled 1", "CreateApp",
                                            "InitApp"};
    struct Case {
        const char* commandLine;
        bool init;
        std::vector<std::string> then;
    };
    const Case cases[] = {
        {"", true, {"RunLoadingWindow", "Shutdown"}},
        {"--dump-textures", true, {"WriteTexturesCache", "Shutdown"}},
        {"-x --create-dumps", true, {"WriteTexturesCache", "WriteOtherCaches", "Shutdown"}},
        {"--dump-textures x--create-dumpsy", true, {"WriteTexturesCache", "WriteOtherCaches", "Shutdown"}},
        {"--create-dumps", false, {"Shutdown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        RecordingEntry entry(c.init);
        EXPECT_EQ(tavo::WinMain(c.commandLine, entry), c.init ? 0 : 1);
        std::vector<std::string> expected = start;
        expected.insert(expected.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(entry.events, expected);
    }
    // The saves folder and its language file are made once the application has started.
    EXPECT_EQ(zqtest::ReadFile(m_Data.Path() + "/Vorlane Kestrin/Tavo Test/saves/lang"), "fr");
}

// A copy whose start is refused (another copy holds the saves) ends with 1 and has written nothing
// into the saves: neither the folder nor a language file, missing or to be rewritten. The language
// read from a good file is in force all the same.
TEST_F(ProgramEntryTest, ARefusedStartEndsWithOneAndWritesNothingIntoTheSaves)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("game.xml"), "<?xml version=\"1.0\"?><settings product=\"Tavo Test\"/>"));
    zqtest::CurrentFolder folder(m_Game.Path());
    const std::string saves = m_Data.Path() + "/Vorlane Kestrin/Tavo Test/saves";
    const struct {
        const char* lang; // null: none
        const char* language;
    } cases[] = {{nullptr, "fr"}, {"x", "fr"}, {"de", "de"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "no file");
        std::filesystem::remove_all(m_Data.Path() + "/Vorlane Kestrin");
        if (c.lang) {
            ASSERT_TRUE(zq::platform::CreateFolderTree(saves));
            ASSERT_TRUE(zqtest::WriteFile(saves + "/lang", c.lang));
        }
        const auto listing = [&] {
            return std::filesystem::exists(saves) ? zqtest::FolderListing(saves, false)
                                                  : std::map<std::string, std::string>{{"", "none"}};
        };
        const std::map<std::string, std::string> before = listing();
        RecordingEntry entry(false);
        EXPECT_EQ(tavo::WinMain("", entry), 1);
        EXPECT_EQ(listing(), before);
        std::string language;
        EXPECT_TRUE(zq::core::GetUserLanguageCode(language));
        EXPECT_EQ(language, c.language);
        zq::core::SetForcedLanguage("fr");
    }
}

// A cache that could not be written ends the program with 1: the build that runs it checks only that
// each cache is there, and would pack an earlier one beside the new XML. The real step tells a cache
// built in this run and not written (past a file size limit, as on a full disk) from one read in.
TEST_F(ProgramEntryTest, ACacheThatCannotBeWrittenEndsTheProgramWithOne)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("game.xml"),
                                  "<?xml version=\"1.0\"?><settings product=\"Tavo Test\"/>"));
    zqtest::CurrentFolder folder(m_Game.Path());
    const struct
    {
        const char* commandLine;
        bool textures;
        bool others;
        int status;
    } cases[] = {
        {"--create-dumps", true, true, 0},   {"--create-dumps", false, true, 1},
        {"--create-dumps", true, false, 1},  {"--dump-textures", false, true, 1},
        {"--dump-textures", true, false, 0}, {"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.textures ? " textures" : "") +
                     (c.others ? " others" : ""));
        RecordingEntry entry(true, c.textures, c.others);
        EXPECT_EQ(tavo::WinMain(c.commandLine, entry), c.status);
    }

    std::filesystem::create_directories(m_Game.File("properties"));
    ASSERT_TRUE(
        zqtest::WriteFile(m_Game.File("properties/resources.xml"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources >\n<surfaces >\n"
                          "<surface path=\"a.png\" width=\"2\" height=\"2\" />\n</surfaces>\n"
                          "<group id=\"g\" >\n<image id=\"a\" path=\"a.png\" />\n</group>\n</resources>\n"));
    zq::core::CGamePack::Reopen(m_Game.Path());
    const std::string cache = m_Game.File("properties/resources.bindump");
    EXPECT_EQ(zqtest::InChildProcess([] { return tavo::CEntrySteps().WriteTexturesCache() ? "written" : ""; },
                                     [] { return zqtest::LimitFileSizes(16); }),
              "");
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_TRUE(tavo::CEntrySteps().WriteTexturesCache());
    EXPECT_TRUE(std::filesystem::exists(cache));
    // Read in from the cache now: nothing to write, and nothing failed.
    EXPECT_EQ(zqtest::InChildProcess([] { return tavo::CEntrySteps().WriteTexturesCache() ? "" : "refused"; },
                                     [] { return zqtest::LimitFileSizes(16); }),
              "");
    zq::core::CGamePack::Reopen(".");
}

// A FIFO at the language file's name once held the start before the log and the window, and a
// folder there was read as an empty file; each is now refused without waiting, and what the start
// says of it reaches the log, which opens only with the application.
TEST_F(ProgramEntryTest, AFifoOrAFolderAtTheLanguageFileNeitherHoldsTheStartNorGoesUnlogged)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("game.xml"),
                                  "<?xml version=\"1.0\"?><settings company=\"Co\" product=\"Tavo Test\"/>"));
    zqtest::CurrentFolder folder(m_Game.Path());
    const std::string saves = m_Data.Path() + "/Vorlane Kestrin/Tavo Test/saves";
    const std::string lang = saves + "/lang";
    const std::string logFile = m_Data.Path() + "/Co/Tavo Test/log.zqlog";
    const struct {
        bool fifo;
        const char* logged;
        const char* then;
    } cases[] = {
        {true, " (not a regular file); the language is chosen again", nullptr},
        {false, " (Is a directory); the language is chosen again", "[game][3]: cannot write the language file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifo ? "FIFO" : "folder");
        std::filesystem::remove_all(m_Data.Path() + "/Vorlane Kestrin");
        ASSERT_TRUE(zq::platform::CreateFolderTree(saves));
        std::unique_ptr<zqtest::FifoAtName> fifo;
        if (c.fifo) {
            fifo = std::make_unique<zqtest::FifoAtName>(lang);
            ASSERT_TRUE(fifo->IsMade());
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(lang));
        }
        RecordingEntry entry(true);
        EXPECT_EQ(tavo::WinMain("", entry), 0);
        zq::diag::CLog::Instance().Close();
        const std::string log = zqtest::ReadFile(logFile);
        EXPECT_NE(log.find("[game][2]: cannot read the language file " + lang + c.logged), std::string::npos) << log;
        if (c.then) {
            EXPECT_NE(log.find(c.then + lang + ": Is a directory"), std::string::npos) << log;
        }
        // The FIFO gives way to the file; a folder is not the game's to remove.
        if (c.fifo) {
            EXPECT_EQ(zqtest::ReadFile(lang), "fr");
        }
        EXPECT_EQ(std::filesystem::is_directory(lang), !c.fifo);
    }
}

} // namespace
