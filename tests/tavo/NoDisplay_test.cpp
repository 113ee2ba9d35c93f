// The game program itself on a machine without a display: it says so and ends with a failure, where
// SDL would otherwise leave it running in an offscreen window nobody sees until it is killed.

#include "core/ScopedEnv.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nodisplaytest {

// Runs the game from its folder, as a shell starts it: a command that starts it, given (env with its
// options, say), and the shell's redirections after it. Its wait status, or -1 when it still ran after
// a generous limit (it is killed then).
int RunGame(const std::string& starter, const std::string& redirections)
{
    const std::string line = "exec " + starter + " '" + std::string(ZQ_GAME_DIR) + "/tavo' " + redirections;
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0)
        return -2;
    return zqtest::WaitForEnd(pid);
}

// The environment of a start without a display: the data folders in the temporary folder, SDL asked
// for its X11 driver (or none), DISPLAY as given (null: unset).
void SetNoDisplay(zqtest::ScopedEnv& env, const zqtest::TempDir& data, const char* driver, const char* display)
{
    const std::string runtime = data.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("XDG_RUNTIME_DIR", runtime.c_str());
    env.Set("DISPLAY", display);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", driver);
}

} // namespace nodisplaytest

// Also where the display named cannot be opened and the box is tried: started with SIGCHLD ignored
// (as some launchers pass it on), the box's process is reaped unseen, and its text must not be lost.
TEST(TavoNoDisplay, SaysSoAndEndsWithAFailure)
{
    struct Case {
        const char* name;
        // The video driver asked for; null leaves SDL to choose (it falls back to offscreen).
        const char* driver;
        const char* display;
        const char* starter;
    };
    const Case cases[] = {
        {"the X11 driver asked for", "x11", nullptr, ""},
        {"no driver asked for", nullptr, nullptr, ""},
        {"a display that cannot be opened, SIGCHLD ignored", "x11", ":no-such-display", "env --ignore-signal=CHLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat dri;
        if (!c.driver && ::stat("/dev/dri", &dri) == 0) {
            // SDL could open the console's display itself here.
            continue;
        }
        zqtest::TempDir data;
        zqtest::ScopedEnv env;
        nodisplaytest::SetNoDisplay(env, data, c.driver, c.display);
        const std::string errors = data.File("stderr");

        const int status = nodisplaytest::RunGame(c.starter, "2>'" + errors + "'");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
        const std::string told = zqtest::ReadFile(errors);
        EXPECT_NE(told.find("No display to show the window on ("), std::string::npos) << told;
        EXPECT_NE(told.find("run the program under xvfb-run"), std::string::npos) << told;
        const std::string log = zqtest::ReadFile(data.File("Vorlane Kestrin/Tavo Demo/log.zqlog"));
        EXPECT_NE(log.find("no display to show the window on"), std::string::npos) << log;
    }
}

// Started with its standard error closed, the game finds it open on /dev/null: its log, the first
// file it keeps open, does not take its place and get the text of the box that cannot be shown.
TEST(TavoNoDisplay, AGameStartedWithItsStandardErrorClosedKeepsItOutOfItsLog)
{
    zqtest::TempDir data;
    zqtest::ScopedEnv env;
    nodisplaytest::SetNoDisplay(env, data, "x11", nullptr);

    const int status = nodisplaytest::RunGame("", "2>&-");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string log = zqtest::ReadFile(data.File("Vorlane Kestrin/Tavo Demo/log.zqlog"));
    EXPECT_NE(log.find("no display to show the window on"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tavo Demo: No display"), std::string::npos) << log;
}
