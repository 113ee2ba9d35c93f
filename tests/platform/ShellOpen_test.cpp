#include "engine/platform/sys/ShellOpen.h"
#include "engine/platform/sys/StopSignals.h"

#include "core/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

using zq::platform::ShellOpen;

namespace {

// PATH holds only a stand-in xdg-open that writes its arguments, one a line, to a file; the
// desktop's handler is never reached.
class ShellOpenTest : public ::testing::Test {
protected:
    ShellOpenTest()
    {
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" \"$@\" > '" + m_Dir.File("args.tmp") + "'\n"
                                   "/bin/mv '" + m_Dir.File("args.tmp") + "' '" + m_Dir.File("args") + "'\n";
        zqtest::WriteFile(m_Dir.File("xdg-open"), script);
        ::chmod(m_Dir.File("xdg-open").c_str(), 0700);
        m_Env.Set("PATH", m_Dir.Path().c_str());
        ShellOpen::SetOpener(nullptr);
    }

    // What the stand-in was given; it runs on its own, so this waits for it, up to a minute (a
    // loaded machine can take seconds to start a shell).
    std::string Arguments() const
    {
        for (int i = 0; i < 6000; ++i) {
            const std::string text = zqtest::ReadFile(m_Dir.File("args"));
            if (!text.empty())
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

    zqtest::TempDir m_Dir;
    zqtest::ScopedEnv m_Env;
};

} // namespace

TEST_F(ShellOpenTest, PathIsOneArgumentAndNeverShellText)
{
    struct Case {
        std::string path;
        std::string passed;
    };
    const Case cases[] = {
        {"/tmp/a b/$(touch x); `id` 'q\" *.txt", "/tmp/a b/$(touch x); `id` 'q\" *.txt"},
        // An option-looking name stays a file name.
        {"--help", "./--help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::unlink(m_Dir.File("args").c_str());
        ASSERT_TRUE(ShellOpen::OpenForEditing(c.path));
        EXPECT_EQ(Arguments(), "1\n" + c.passed + "\n");
    }
}

TEST_F(ShellOpenTest, MissingHandlerOrEmptyPathIsFalse)
{
    EXPECT_FALSE(ShellOpen::OpenForEditing(""));
    m_Env.Set("PATH", m_Dir.File("nothing").c_str());
    EXPECT_FALSE(ShellOpen::OpenForEditing("/tmp/file.txt"));
}

TEST_F(ShellOpenTest, ReplacedOpenerIsUsedInstead)
{
    std::string seen;
    ShellOpen::SetOpener([&seen](const std::string& path) {
        seen = path;
        return false;
    });
    EXPECT_FALSE(ShellOpen::OpenForEditing("/tmp/report.txt"));
    ShellOpen::SetOpener(nullptr);
    EXPECT_EQ(seen, "/tmp/report.txt");
    EXPECT_TRUE(zqtest::ReadFile(m_Dir.File("args")).empty());
}

// A game started with SIGPIPE and SIGXFSZ ignored (by whatever started it: an ignored signal stays
// ignored across the exec) gives the handler it starts their default actions back.
TEST_F(ShellOpenTest, TheHandlerGetsTheSignalsTheGameIgnoresBack)
{
    const std::string script = "#!/bin/sh\n"
                               "/bin/grep SigIgn /proc/$$/status > '" + m_Dir.File("args.tmp") + "'\n"
                               "/bin/mv '" + m_Dir.File("args.tmp") + "' '" + m_Dir.File("args") + "'\n";
    zqtest::WriteFile(m_Dir.File("xdg-open"), script);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction was[2] {};
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &was[0]), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &was[1]), 0);
    const zq::platform::CFailedWritesNotFatal game;
    const bool opened = ShellOpen::OpenForEditing("/tmp/file.txt");
    ::sigaction(SIGPIPE, &was[0], nullptr);
    ::sigaction(SIGXFSZ, &was[1], nullptr);
    ASSERT_TRUE(opened);
    const std::string line = Arguments();
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    for (const int signal : {SIGPIPE, SIGXFSZ})
        EXPECT_EQ(ignored & (1ull << (signal - 1)), 0u) << strsignal(signal);
}
