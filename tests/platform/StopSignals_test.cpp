#include "engine/platform/sys/StopSignals.h"

#include "support/AsPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using zq::platform::CFailedWritesNotFatal;

namespace {

void (*Handler(int signal))(int)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

} // namespace

// While the object lives, a write to a pipe whose reader is gone, and one past the size limit on
// files, fail (EPIPE, EFBIG) instead of ending the process in the write. A process that handles
// either signal itself keeps its handler; the default actions are back once the object is gone.
TEST(FailedWritesNotFatal, AWriteToAClosedPipeOrPastTheSizeLimitFailsWhileTheObjectLives)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    {
        const CFailedWritesNotFatal taken;
        const CFailedWritesNotFatal nested;
        EXPECT_EQ(::write(ends[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
        EXPECT_EQ(::raise(SIGXFSZ), 0);
    }
    ::close(ends[1]);
    for (const int signal : {SIGPIPE, SIGXFSZ})
        EXPECT_EQ(Handler(signal), SIG_DFL) << strsignal(signal);

    struct sigaction own {};
    own.sa_handler = [](int) {};
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &own, nullptr), 0);
    {
        const CFailedWritesNotFatal taken;
        EXPECT_EQ(Handler(SIGPIPE), own.sa_handler);
        EXPECT_NE(Handler(SIGXFSZ), SIG_DFL);
    }
    EXPECT_EQ(Handler(SIGPIPE), own.sa_handler);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaults, nullptr);
}

namespace {

// The signals a shell started as scripts start programs (system for os.execute, popen for io.popen)
// finds ignored, from /proc: empty when neither SIGPIPE nor SIGXFSZ is, what is wrong otherwise.
std::string IgnoredInChildren()
{
    const char* command = "/bin/grep SigIgn /proc/$$/status";
    std::string problems;
    for (const bool piped : {false, true}) {
        std::string line;
        if (piped) {
            std::FILE* pipe = ::popen(command, "r");
            if (!pipe)
                return "popen failed";
            char buffer[128];
            while (std::fgets(buffer, sizeof(buffer), pipe))
                line += buffer;
            ::pclose(pipe);
        } else {
            const zqtest::TempDir folder;
            const std::string path = folder.File("status");
            if (std::system((std::string(command) + " > '" + path + "'").c_str()) != 0)
                problems += "system failed; ";
            line = zqtest::ReadFile(path);
        }
        if (line.rfind("SigIgn:", 0) != 0)
            return problems + "no SigIgn line: " + line;
        const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            if (ignored & (1ull << (signal - 1)))
                problems += std::string(piped ? "popen: " : "system: ") + strsignal(signal) + " ignored; ";
        }
    }
    return problems;
}

} // namespace

// The programs the game or a tool starts (a script's os.execute or io.popen) get SIGPIPE and SIGXFSZ
// with their default actions, while a write of the process's own past the limit or to a closed pipe
// still fails instead of ending it.
TEST(FailedWritesNotFatal, TheProgramsAProcessStartsGetTheDefaultActions)
{
    EXPECT_EQ(zqtest::InChildProcess([] {
                  const CFailedWritesNotFatal game;
                  int ends[2];
                  if (::pipe(ends) != 0)
                      return std::string("no pipe");
                  ::close(ends[0]);
                  const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
                  ::close(ends[1]);
                  return (failed ? std::string() : std::string("the write to a closed pipe did not fail; ")) +
                         IgnoredInChildren();
              }),
              "");
    EXPECT_EQ(zqtest::InChildProcess([] {
                  zq::platform::FailWritesPastFileSizeLimit();
                  return IgnoredInChildren();
              }),
              "");
}
