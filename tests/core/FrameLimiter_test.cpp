#include "engine/core/FrameLimiter.h"
#include "engine/platform/sys/Thread.h"

#include <gtest/gtest.h>

#include <chrono>

using zq::core::CFrameLimiter;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

// Milliseconds that n waits take.
double TimeWaits(CFrameLimiter& limiter, int n)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        limiter.Wait();
    return Ms(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(FrameLimiter, PeriodIsThousandOverFpsAndZeroStops)
{
    struct Case {
        unsigned fps;
        uint32_t period;
    };
    const Case cases[] = {{50, 20}, {30, 33}, {1000, 1}, {1001, 0}, {0, 0}, {7, 142}};
    CFrameLimiter limiter;
    for (const Case& c : cases) {
        limiter.SetFps(c.fps);
        EXPECT_EQ(limiter.GetPeriod(), c.period) << c.fps;
        EXPECT_EQ(limiter.IsRunning(), c.period != 0) << c.fps;
    }
}

// Real time, loosely bounded: the sanitizer build and busy machines are slow, never fast.
TEST(FrameLimiter, PacesWaitsAndFollowsARateChange)
{
    CFrameLimiter limiter;
    limiter.SetFps(50);
    limiter.Wait();
    // One signal may be kept while this thread is descheduled, so the floor allows for a lost period
    // or two on a loaded machine; what matters is that waits are paced at all.
    const double at50 = TimeWaits(limiter, 10);
    EXPECT_GE(at50, 150.0);
    EXPECT_LT(at50, 1000.0);

    limiter.SetFps(25);
    EXPECT_TRUE(limiter.IsRunning());
    limiter.Wait(); // may still end an old 20 ms period
    const double at25 = TimeWaits(limiter, 5);
    EXPECT_GE(at25, 150.0);
    EXPECT_LT(at25, 1000.0);

    limiter.Stop();
    EXPECT_FALSE(limiter.IsRunning());
    limiter.Stop(); // a second stop does nothing
    // Stopped: waits return at once, where a hundred paced ones would take four seconds.
    EXPECT_LT(TimeWaits(limiter, 100), 1000.0);
}

// A long period, so that a thread descheduled for a while on a loaded machine still tells a kept
// signal (the wait goes straight on) from a wait for the next period.
TEST(FrameLimiter, SlowFrameGoesStraightOnWithoutCatchingUp)
{
    CFrameLimiter limiter;
    limiter.SetFps(5);
    limiter.Wait();
    zq::platform::SleepMs(700); // a 700 ms frame: three periods end, one signal is kept
    EXPECT_LT(TimeWaits(limiter, 1), 200.0);
    EXPECT_GE(TimeWaits(limiter, 3), 400.0); // no backlog: the pace is 200 ms again
    limiter.Stop();
}

TEST(FrameLimiter, WithoutAThreadWaitsNeverBlock)
{
    CFrameLimiter limiter;
    zq::platform::Thread::SimulateStartFailure(true);
    limiter.SetFps(50);
    zq::platform::Thread::SimulateStartFailure(false);
    // Stopped outright, so no wait can block on an event that no thread sets.
    ASSERT_EQ(limiter.GetPeriod(), 0u);
    ASSERT_FALSE(limiter.IsRunning());
    EXPECT_LT(TimeWaits(limiter, 10), 1000.0); // blocked, they would never return

    limiter.SetFps(50); // a later start that succeeds paces again
    EXPECT_TRUE(limiter.IsRunning());
    limiter.Wait();
    // Paced again: at least one whole period passes over two waits, even on a loaded machine.
    EXPECT_GE(TimeWaits(limiter, 2), 15.0);
}
