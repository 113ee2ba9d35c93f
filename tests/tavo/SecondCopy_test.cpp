// Two copies of the game program itself, each a process of its own, headless: a second copy started
// while the first runs ends, and leaves the first one's log as it is; the first one's log can be
// watched line by line while it runs.

#include "core/ScopedEnv.h"
#include "support/AsPlayer.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TopWindow.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace secondcopytest {

// A copy of the game started from its folder, as a player starts it; its standard error into the
// file, when one is named.
pid_t StartGame(const std::string& errorFile = std::string(), const char* option = nullptr,
                const std::string& folder = ZQ_GAME_DIR)
{
    return zqtest::StartProgram(folder + "/tavo", errorFile, option);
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

// The first copy, started and up (its start logged as complete); -1, and no copy left running, when
// it does not come up.
pid_t StartFirstCopy(const std::string& logPath)
{
    const pid_t first = StartGame();
    if (first <= 0)
        return -1;
    const auto up = [&] {
        return zqtest::ReadFile(logPath).find("[app][1]: app init complete...") != std::string::npos;
    };
    if (zqtest::WaitWhileRunning(first, up))
        return first;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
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
    const bool started = zqtest::WaitWhileRunning(first, [&] {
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
    EXPECT_TRUE(zqtest::WaitWhileRunning(first, [&] {
        return log().find("[app][1]: another copy was started: coming to the front") != std::string::npos;
    })) << log();

    // A build's --create-dumps that meets the running copy writes nothing, and must not pass for done.
    const pid_t dumps = StartGame(data.File("dumps.err"), "--create-dumps");
    ASSERT_GT(dumps, 0);
    ASSERT_EQ(::waitpid(dumps, &status, 0), dumps);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string said = zqtest::ReadFile(data.File("dumps.err"));
    EXPECT_NE(said.find("tavo: no cache is written: another copy of the game runs"), std::string::npos) << said;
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
    const pid_t first = StartFirstCopy(logPath);
    ASSERT_GT(first, 0) << "the first copy did not come up:\n" << log();
    const std::string before = log();

    env.Set("XDG_RUNTIME_DIR", data.File("second").c_str());
    const pid_t second = StartGame(data.File("second.err"));
    ASSERT_GT(second, 0);
    const int status = zqtest::WaitForEnd(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the second copy ran on: " << status;
    const std::string said = zqtest::ReadFile(data.File("second.err"));
    EXPECT_NE(said.find("Another copy of the game runs on " + data.Path()), std::string::npos) << said;
    const std::string after = log();
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
    EXPECT_EQ(Count(after, "[log][1]: log created"), 1u) << after;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
}

// A copy that can hold no lock on its saves (here a data folder the player may enter but neither read
// nor write into) runs on, and tells the player so, where a log line nobody reads had been all: nothing
// keeps a second copy off the same saves.
TEST(TavoSecondCopy, ACopyThatCannotLockItsSavesTellsThePlayer)
{
    using namespace secondcopytest;
    zqtest::TempDir data;
    ASSERT_EQ(::chmod(data.Path().c_str(), 0711), 0);
    const std::string home = data.File("home");
    const std::string saves = home + "/Vorlane Kestrin/Tavo Demo";
    const std::string runtime = data.File("runtime");
    const std::string errors = data.File("errors");
    std::filesystem::create_directories(saves);
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_TRUE(zqtest::WriteFile(errors, ""));
    for (const std::string& path : {home, home + "/Vorlane Kestrin", saves, runtime, errors})
        ASSERT_TRUE(zqtest::AsPlayer::Give(path));
    ASSERT_EQ(::chmod(saves.c_str(), 0100), 0);
    // The player runs a copy of the game folder: the build's may lie in a folder only its owner may
    // pass (a clone in a private temporary folder).
    const std::string game = data.File("game");
    std::filesystem::copy(ZQ_GAME_DIR, game, std::filesystem::copy_options::recursive);
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", home.c_str());
    env.Set("XDG_RUNTIME_DIR", runtime.c_str());

    // Root opens any folder: the bits stop only a player.
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  const pid_t pid = StartGame(errors, nullptr, game);
                  if (pid <= 0)
                      return "the game does not start";
                  const auto told = [&] {
                      return zqtest::ReadFile(errors).find("The game cannot lock its saves in " + saves +
                                                           " (Permission denied)") != std::string::npos;
                  };
                  int status = -1;
                  const bool shown = zqtest::WaitWhileRunning(pid, told, &status, 30000);
                  if (status == -1) {
                      ::kill(pid, SIGKILL);
                      ::waitpid(pid, nullptr, 0);
                  }
                  return shown ? "" : "the player is not told; the game said:\n" + zqtest::ReadFile(errors);
              }),
              "");
    ::chmod(saves.c_str(), 0700);
}

// The same on a desktop of 1280 pixels, the saves deep in the player's folders: the second copy's
// box, which names that folder, fits the screen. A stop signal while it waits for its OK ends the
// copy, with the box, at once and with a status that says it did not run, and the text of the box,
// which may not have been read, is on standard error. A copy killed outright takes its box with it
// too: the box's own process, and the one the toolkit shows it in, would stay on the screen.
TEST(TavoSecondCopy, ARefusedCopysBoxFitsTheScreenAndGoesWithTheCopy)
{
    using namespace secondcopytest;
    const zqtest::VirtualDisplay display(1280, 1024);
    if (display.Name().empty())
        GTEST_SKIP() << "no X server (Xvfb) to show the box on";
    zqtest::TempDir data;
    zqtest::ScopedEnv env;
    const std::string home = data.File("a-folder-of-the-players-own-with-a-rather-long-name");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    env.Set("XDG_DATA_HOME", home.c_str());
    for (const char* session : {"first", "second"})
        ASSERT_EQ(::mkdir(data.File(session).c_str(), 0700), 0);
    const std::string logPath = home + "/Vorlane Kestrin/Tavo Demo/log.zqlog";
    const auto log = [&] { return zqtest::ReadFile(logPath); };

    env.Set("XDG_RUNTIME_DIR", data.File("first").c_str());
    const pid_t first = StartFirstCopy(logPath);
    ASSERT_GT(first, 0) << "the first copy did not come up:\n" << log();

    // The second copy on the display, as a player starts it there.
    env.Set("XDG_RUNTIME_DIR", data.File("second").c_str());
    env.Set("DISPLAY", display.Name().c_str());
    env.Set("SDL_VIDEODRIVER", nullptr);
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        const std::string errors = data.File("second.err");
        const pid_t second = StartGame(errors);
        ASSERT_GT(second, 0);
        int width = 0;
        int status = -1;
        const bool shown = zqtest::WaitWhileRunning(
            second, [&] { return (width = zqtest::TopWindowWidth(display.Name(), "Tavo Demo")) > 0; }, &status);
        if (!shown) {
            ::kill(-second, SIGKILL);
            ::waitpid(second, nullptr, 0);
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
            FAIL() << "no box shown; the second copy "
                   << (status != -1 ? "ended, status " + std::to_string(status) : "ran on") << ", saying:\n"
                   << zqtest::ReadFile(errors);
        }
        EXPECT_LE(width, 1280);

        ::kill(second, signal);
        status = zqtest::WaitForEnd(second, 10000);
        EXPECT_NE(status, -1) << "the second copy waits on after the signal";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The server sees the box's client go a moment after the copy has ended.
        const bool gone = zqtest::WaitWhileRunning(
            first, [&] { return zqtest::TopWindowWidth(display.Name(), "Tavo Demo") == 0; }, nullptr, 10000);
        EXPECT_TRUE(gone) << "the box stays";
        if (signal == SIGTERM) {
            const std::string said = zqtest::ReadFile(errors);
            EXPECT_NE(said.find("Another copy of the game runs on " + home), std::string::npos) << said;
        }
        ::kill(-second, SIGKILL);
    }
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
}
