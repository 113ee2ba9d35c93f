/*
 * Checks how the thread priority levels map to Linux nice values, and that setting a priority
 * changes only the thread that asks, read back per thread id through getpriority.
 */
#include "engine/platform/sys/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace zq::platform;

namespace {

TEST(ThreadPriority, LevelsMapToNiceValues)
{
    EXPECT_EQ(NiceValueForPriority(THREAD_PRIORITY_NORMAL), 0);
    EXPECT_EQ(NiceValueForPriority(THREAD_PRIORITY_LOWEST), 10);
    EXPECT_EQ(NiceValueForPriority(THREAD_PRIORITY_BELOW_NORMAL), 5);
    EXPECT_EQ(NiceValueForPriority(THREAD_PRIORITY_HIGHEST), -10);
    EXPECT_EQ(NiceValueForPriority(THREAD_PRIORITY_TIME_CRITICAL), -20);
    // A level not among the named ones, -15 here, gives 19, the highest nice value Linux allows.
    EXPECT_EQ(NiceValueForPriority(-15), 19);
}

// Lowering needs no privilege and touches only the calling thread.
TEST(ThreadPriority, LoweringAppliesToTheCallingThreadOnly)
{
    // On Linux, getpriority with PRIO_PROCESS and a thread id reads that one thread's nice value,
    // so each thread is measured by its own id.
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    const int before = getpriority(PRIO_PROCESS, self);
    // From a nice value above 10, setting 10 would raise the priority, which can need privilege.
    if (before > 10)
        GTEST_SKIP() << "already running below the lowest level (nice " << before << ")";
    int seen = -100;
    bool lowered = false;
    std::thread worker([&] {
        lowered = SetCurrentThreadPriority(THREAD_PRIORITY_LOWEST);
        seen = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    });
    worker.join();
    ASSERT_TRUE(lowered);
    EXPECT_EQ(seen, 10);
    // The main thread keeps its nice value, so the change stayed with the worker.
    EXPECT_EQ(getpriority(PRIO_PROCESS, self), before);
}

} // namespace
