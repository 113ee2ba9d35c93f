// The game program itself on a machine without a sound device: the sound system's probing does not
// reach the terminal, one line there says the game plays without sound, and the log keeps what the
// probing said.

#include "core/ScopedEnv.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

TEST(TavoNoSound, OneLineSaysSoAndTheLogKeepsWhatTheSoundSystemSaid)
{
    zqtest::TempDir data;
    const std::string runtime = data.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    // ALSA as on a machine without a card, whatever this one has: its default device names a device
    // that does not exist, and it says so on standard error as it does for a missing card.
    const std::string alsa = data.File("asound.conf");
    ASSERT_TRUE(zqtest::WriteFile(alsa, "pcm.!default { type plug slave.pcm \"nowhere\" }\n"));
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    env.Set("XDG_RUNTIME_DIR", runtime.c_str());
    env.Set("SDL_AUDIODRIVER", "alsa");
    env.Set("ALSA_CONFIG_PATH", alsa.c_str());
    const std::string errors = data.File("stderr");
    const std::string logPath = data.File("Vorlane Kestrin/Tavo Demo/log.zqlog");

    const pid_t pid = zqtest::StartProgram(std::string(ZQ_GAME_DIR) + "/tavo", errors);
    ASSERT_GT(pid, 0);
    // Up once the sounds were to be loaded; then closed as a player closes it.
    int status = -1;
    const bool up = zqtest::WaitWhileRunning(
        pid, [&] { return zqtest::ReadFile(logPath).find("sounds are not loaded") != std::string::npos; }, &status,
        60000);
    if (up) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    } else if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    const std::string log = zqtest::ReadFile(logPath);
    ASSERT_TRUE(up) << "status " << status << "\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(zqtest::ReadFile(errors),
              "No sound device was found: playing without sound (the log tells what was tried).\n");
    EXPECT_NE(log.find("[sound][2]: no sound device: playing without sound"), std::string::npos) << log;
    EXPECT_NE(log.find("[sound][1]: looking for a sound device: ALSA lib "), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown PCM nowhere"), std::string::npos) << log;
}
