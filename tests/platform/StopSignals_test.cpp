#include "engine/platform/sys/StopSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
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
        EXPECT_EQ(Handler(SIGXFSZ), SIG_IGN);
    }
    EXPECT_EQ(Handler(SIGPIPE), own.sa_handler);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaults, nullptr);
}
