// Two copies of the game program itself, each a process of its own, headless: a second copy started
// while the first runs ends, and leaves the first one's log as it is; the first one's log can be
// watched line by line while it runs.

#include "core/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace secondcopytest {

// A copy of the game started from its folder, as a player starts it; its standard error into the
// file, when one is named.
pid_t StartGame(const std::string& errorFile = std::string())
{
    const std::string program = std::string(ZQ_GAME_DIR) + "/tavo";
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool HasGuard(const std::string& runtime)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
        if (entry.path().extension() == ".sock")
            return true;
    }
    return false;
}

// Waits until the condition holds while the process still runs; false when the process ended first
// or a generous limit (a loaded machine, the sanitizers) passed.
template <typename Condition>
bool WaitWhileRunning(pid_t pid, Condition condition)
{
    for (int i = 0; i < 12000; ++i) {
        if (condition())
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        ::usleep(10000);
    }
    return false;
}

// The process's exit status once it ends, -1 when it still runs after a generous limit (then it is
// killed).
int WaitForEnd(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace secondcopytest

TEST(TavoSecondCopy, LeavesTheFirstCopysLogAloneAndThatLogIsWrittenLineByLine)
{
    using namespace secondcopytest;
    zqtest::TempDir data;
    const std::string runtime = data.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("XDG_RUNTIME_DIR", runtime.c_str());
    const std::string logPath = data.File("Vorlane Kestrin/Tavo Demo/log.zqlog");
    const auto log = [&] { return zqtest::ReadFile(logPath); };

    const pid_t first = StartGame();
    ASSERT_GT(first, 0);
    // The first copy holds the guard, and its informational lines are on the disk while it runs.
    const bool started = WaitWhileRunning(first, [&] {
        return HasGuard(runtime) && log().find("[app][1]: app init complete...") != std::string::npos;
    });
    if (!started) {
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        FAIL() << "the first copy did not come up:\n" << log();
    }
    const std::string before = log();

    const pid_t second = StartGame();
    ASSERT_GT(second, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string after = log();
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
    EXPECT_EQ(Count(after, "[log][1]: log created"), 1u) << after;
    EXPECT_EQ(Count(after, "[app][1]: app created"), 1u) << after;

    // The first copy was asked to come to the front; the line shows up while it runs.
    EXPECT_TRUE(WaitWhileRunning(first, [&] {
        return log().find("[app][1]: another copy was started: coming to the front") != std::string::npos;
    })) << log();
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
}

// A copy started in another session (a runtime folder of its own, which the guard above lives in)
// on the same data folder: it ends, saying why, and leaves the first one's saves and log alone; the
// two would otherwise each write their own list of players and records over the other's.
TEST(TavoSecondCopy, ACopyInAnotherSessionOnTheSameSavesEndsSayingWhy)
{
    using namespace secondcopytest;
    zqtest::TempDir data;
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    for (const char* session : {"first", "second"})
        ASSERT_EQ(::mkdir(data.File(session).c_str(), 0700), 0);
    const std::string logPath = data.File("Vorlane Kestrin/Tavo Demo/log.zqlog");
    const auto log = [&] { return zqtest::ReadFile(logPath); };

    env.Set("XDG_RUNTIME_DIR", data.File("first").c_str());
    const pid_t first = StartGame();
    ASSERT_GT(first, 0);
    const auto up = [&] { return log().find("[app][1]: app init complete...") != std::string::npos; };
    if (!WaitWhileRunning(first, up)) {
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        FAIL() << "the first copy did not come up:\n" << log();
    }
    const std::string before = log();

    env.Set("XDG_RUNTIME_DIR", data.File("second").c_str());
    const pid_t second = StartGame(data.File("second.err"));
    ASSERT_GT(second, 0);
    const int status = WaitForEnd(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second copy ran on: " << status;
    const std::string said = zqtest::ReadFile(data.File("second.err"));
    EXPECT_NE(said.find("Another copy of the game runs on " + data.Path()), std::string::npos) << said;
    const std::string after = log();
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
    EXPECT_EQ(Count(after, "[log][1]: log created"), 1u) << after;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
}
