#include "engine/core/Log.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/LogFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

using zq::diag::CLog;
using zq::platform::FakeClock;

namespace {

const char kCreated[] = "[00:00:00:000][log][1]: log created\n";

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { CLog::Instance().Close(); }
    void TearDown() override { CLog::Instance().Close(); }

    void Open() { CLog::Instance().Open(zq::misc::Utf8ToWide(m_Path)); }
    std::string Content() const { return zqtest::ReadFile(m_Path); }

    zqtest::TempDir m_Dir;
    FakeClock m_Clock{5000.0};
    std::string m_Path = m_Dir.File("log.zqlog");
};

} // namespace

TEST_F(LogTest, PrefixCarriesTimeSinceOpenChannelAndLevel)
{
    struct Case {
        double openAt;
        double elapsed;
        int level;
        const char* line;
    };
    const Case cases[] = {
        {0.0, 0.0, 3, "[00:00:00:000][test][3]: x\n"},
        {0.0, 3725004.0, 3, "[01:02:05:004][test][3]: x\n"},
        {1000.0, 999.9, 3, "[00:00:00:999][test][3]: x\n"},
        {0.0, 100.0 * 3600000.0 + 59999.0, 3, "[100:00:59:999][test][3]: x\n"},
        // The tick counter wraps at 2^32 ms; the difference stays right across it.
        {4294967296.0 - 10.0, 25.0, 3, "[00:00:00:025][test][3]: x\n"},
        {0.0, 1.0, 7, "[00:00:00:001][test][7]: x\n"},
    };
    for (const Case& c : cases) {
        m_Clock.Set(c.openAt);
        Open();
        m_Clock.Advance(c.elapsed);
        CLog::Instance().Print("test", c.level, "%s", "x");
        // Levels of 3 and more are flushed by the call itself; each Open replaces the old file.
        EXPECT_EQ(Content(), std::string(kCreated) + c.line) << c.line;
    }
}

// Every line is on the disk once the call returns: the log can be watched while the program runs,
// and a crash loses nothing logged before it.
TEST_F(LogTest, EveryLineIsOnDiskRightAfterTheCall)
{
    Open();
    std::string expected = kCreated;
    const struct {
        int level;
        const char* line;
    } cases[] = {
        {zq::diag::LogTrace, "[00:00:00:000][core][0]: line 0\n"},
        {zq::diag::LogInfo, "[00:00:00:000][core][1]: line 1\n"},
        {zq::diag::LogWarning, "[00:00:00:000][core][2]: line 2\n"},
        {zq::diag::LogError, "[00:00:00:000][core][3]: line 3\n"},
    };
    for (const auto& c : cases) {
        CLog::Instance().Print("core", c.level, "line %d", c.level);
        expected += c.line;
        EXPECT_EQ(Content(), expected) << c.level;
    }
}

// A copy that opens the log another running copy writes, waiting to learn whether it is the second:
// the other's file stays as it is; the lines are written behind the other's once this copy runs, and
// dropped when it ends as the second.
TEST_F(LogTest, ALogAnotherCopyWritesIsLeftAloneUntilThisCopyRuns)
{
    CLog& log = CLog::Instance();
    for (const bool runs : {true, false}) {
        SCOPED_TRACE(runs ? "runs" : "ends as the second");
        std::FILE* first = zq::platform::OpenLogFile(m_Path);
        ASSERT_NE(first, nullptr);
        std::fputs("first 1\n", first);
        std::fflush(first);
        log.Open(zq::misc::Utf8ToWide(m_Path), true);
        EXPECT_TRUE(log.IsOpen());
        log.Print("app", zq::diag::LogError, "second");
        EXPECT_EQ(Content(), "first 1\n");
        std::fputs("first 2\n", first);
        std::fflush(first);
        if (runs)
            log.Claim();
        else
            log.Abandon();
        log.Print("app", zq::diag::LogInfo, "later");
        EXPECT_EQ(Content(), runs ? std::string("first 1\nfirst 2\n") + kCreated +
                                        "[00:00:00:000][app][3]: second\n[00:00:00:000][app][1]: later\n"
                                  : "first 1\nfirst 2\n");
        log.Close();
        std::fclose(first);
    }
    // Nobody else writes it: the file is this copy's at once, and Claim changes nothing.
    log.Open(zq::misc::Utf8ToWide(m_Path), true);
    log.Claim();
    EXPECT_EQ(Content(), kCreated);
}

TEST_F(LogTest, NothingIsRecordedBeforeOpenOrWithoutAFile)
{
    CLog& log = CLog::Instance();
    EXPECT_FALSE(log.IsOpen());
    log.Print("early", 3, "lost");
    log.PrintW("early", 3, L"lost");
    log.PrintText("early", 3, "lost");
    log.PrintTextW("early", 3, L"lost");
    log.Flush();

    Open();
    ASSERT_TRUE(log.IsOpen());
    log.Flush();
    EXPECT_EQ(Content(), kCreated);

    // A folder that does not exist: the log ends up without a file and drops lines silently.
    const std::string missing = m_Dir.File("no/such/folder/log.zqlog");
    log.Open(zq::misc::Utf8ToWide(missing));
    EXPECT_FALSE(log.IsOpen());
    log.Print("late", 3, "lost");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A program that asks for it keeps what it logs before it knows where its log goes: the lines are
// written when the log opens, after "log created" and timed at the opening; a log that cannot be
// opened drops them, and a later one does not bring them back.
TEST_F(LogTest, EarlyLinesAreHeldUntilTheLogOpensWhenAsked)
{
    CLog& log = CLog::Instance();
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opens" : "cannot open");
        log.HoldEarlyLines();
        log.Print("early", 2, "narrow %d", 1);
        log.PrintW("early", 3, L"wide %ls", L"\u00e9");
        log.PrintText("early", 1, "100%");
        m_Clock.Advance(700.0);
        if (opens) {
            Open();
        } else {
            log.Open(zq::misc::Utf8ToWide(m_Dir.File("no/such/folder/log.zqlog")));
            EXPECT_FALSE(log.IsOpen());
            log.Print("late", 3, "lost");
            Open();
        }
        log.Print("later", 1, "on");
        log.Flush();
        EXPECT_EQ(Content(), std::string(kCreated) +
                                 (opens ? "[00:00:00:000][early][2]: narrow 1\n[00:00:00:000][early][3]: wide \u00e9\n"
                                          "[00:00:00:000][early][1]: 100%\n"
                                        : "") +
                                 "[00:00:00:000][later][1]: on\n");
        log.Close();
    }
}

TEST_F(LogTest, NarrowAndWideLinesShareOneUtf8File)
{
    CLog& log = CLog::Instance();
    Open();
    log.Print("app", 1, "narrow %s %d", "\xD0\x96", 7);
    log.PrintW("app", 2, L"wide %ls %d %s", L"\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600", 8, "ascii");
    log.Print("app", 1, "narrow again");
    log.PrintTextW("app", 3, L"\u00e9t\u00e9");
    EXPECT_EQ(Content(), std::string(kCreated) +
                             "[00:00:00:000][app][1]: narrow \xD0\x96 7\n"
                             "[00:00:00:000][app][2]: wide \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                             "\xF0\x9F\x98\x80 8 ascii\n"
                             "[00:00:00:000][app][1]: narrow again\n"
                             "[00:00:00:000][app][3]: \xC3\xA9t\xC3\xA9\n");
}

TEST_F(LogTest, LiteralTextKeepsPercentSigns)
{
    CLog& log = CLog::Instance();
    Open();
    log.PrintText("lua", 1, "100% %s %n %d");
    log.PrintTextW("lua", 1, L"50% %ls %n");
    log.Flush();
    EXPECT_EQ(Content(), std::string(kCreated) + "[00:00:00:000][lua][1]: 100% %s %n %d\n"
                                                 "[00:00:00:000][lua][1]: 50% %ls %n\n");
}

TEST_F(LogTest, LongWideMessagesGrowTheBufferAndAreCutAtTheCap)
{
    CLog& log = CLog::Instance();
    const std::string prefix = "[00:00:00:000][w][1]: ";
    struct Case {
        std::size_t length;
        std::size_t written;
    };
    for (const Case c : {Case{3000, 3000}, Case{100000, 65535}}) {
        Open();
        log.PrintW("w", 1, L"%ls", std::wstring(c.length, L'y').c_str());
        log.Flush();
        EXPECT_EQ(Content(), std::string(kCreated) + prefix + std::string(c.written, 'y') + "\n") << c.length;
    }
}

TEST_F(LogTest, WideFormatStopsAtANarrowArgumentTheLocaleCannotRead)
{
    // In the "C" locale a narrow %s argument with non-ASCII bytes cannot be widened: the line keeps
    // what was formatted before it, and the log goes on.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    CLog& log = CLog::Instance();
    Open();
    log.PrintW("w", 1, L"before %s after", "\xD0\x96");
    log.Print("w", 1, "next");
    log.Flush();
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(Content(), std::string(kCreated) + "[00:00:00:000][w][1]: before \n"
                                                 "[00:00:00:000][w][1]: next\n");
}
