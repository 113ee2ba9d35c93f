// What a tool that runs the game reads of the game's log.

#include "tools/common/GameLog.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace gamelog {

// Logs a long run into a log file the file size limit (in bytes, 0 for none) cuts short; 0 when
// LoggedProblems then says as expected that lines were lost, or that nothing went wrong.
int LogALongRun(rlim_t limit)
{
    const zqtest::TempDir dir;
    if (limit != 0) {
        // Writes past the limit fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fsize = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
    }
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    log.Open(zq::misc::Utf8ToWide(dir.File("log.zqlog")));
    for (int i = 0; i < 100; ++i)
        log.Print("app", zq::diag::LogInfo, "a line of a long run, number %d", i);
    const std::string problems = zq::tools::LoggedProblems(dir.Path());
    log.Close();
    std::fprintf(stderr, "problems: \"%s\"\n", problems.c_str());
    const bool expected =
        limit != 0
            ? problems.find(" lines that its log file could not take (File too large)") != std::string::npos
            : problems.empty();
    return expected ? 0 : 1;
}

} // namespace gamelog

// The game's log cut short by a full disk or a file size limit has lost what it said past that
// point, an error among it perhaps (a save that failed for the same reason): a tool keeps nothing of
// such a run, as of one whose log shows an error.
TEST(GameLogDeathTest, LinesTheLogFileCouldNotTakeAreAProblem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own: the limit stays for the process.
    EXPECT_EXIT(std::exit(gamelog::LogALongRun(2048)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(gamelog::LogALongRun(0)), ::testing::ExitedWithCode(0), "");
}
