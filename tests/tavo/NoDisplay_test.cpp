// The game program itself on a machine without a display: it says so and ends with a failure, where
// SDL would otherwise leave it running in an offscreen window nobody sees until it is killed.

#include "core/ScopedEnv.h"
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

// Runs the game from its folder with its standard error into the file; its wait status, or -1 when
// it still ran after a generous limit (it is killed then).
int RunGame(const std::string& errorFile)
{
    const std::string program = std::string(ZQ_GAME_DIR) + "/tavo";
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -2;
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

} // namespace nodisplaytest

TEST(TavoNoDisplay, SaysSoAndEndsWithAFailure)
{
    struct Case {
        const char* name;
        // The video driver asked for; null leaves SDL to choose (it falls back to offscreen).
        const char* driver;
    };
    const Case cases[] = {
        {"the X11 driver asked for", "x11"},
        {"no driver asked for", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat dri;
        if (!c.driver && ::stat("/dev/dri", &dri) == 0) {
            // SDL could open the console's display itself here.
            continue;
        }
        zqtest::TempDir data;
        const std::string runtime = data.File("runtime");
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        zqtest::ScopedEnv env;
        env.Set("XDG_DATA_HOME", data.Path().c_str());
        env.Set("XDG_RUNTIME_DIR", runtime.c_str());
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("SDL_VIDEODRIVER", c.driver);
        const std::string errors = data.File("stderr");

        const int status = nodisplaytest::RunGame(errors);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
        const std::string told = zqtest::ReadFile(errors);
        EXPECT_NE(told.find("No display to show the window on ("), std::string::npos) << told;
        EXPECT_NE(told.find("run the program under xvfb-run"), std::string::npos) << told;
        const std::string log = zqtest::ReadFile(data.File("Vorlane Kestrin/Tavo Demo/log.zqlog"));
        EXPECT_NE(log.find("no display to show the window on"), std::string::npos) << log;
    }
}
