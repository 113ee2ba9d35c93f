#include "engine/platform/sys/Clock.h"

#include <gtest/gtest.h>

using zq::platform::Clock;
using zq::platform::FakeClock;

TEST(Clock, SystemClockIsMonotonic)
{
    const double a = Clock::NowMs();
    const double b = Clock::NowMs();
    EXPECT_LE(a, b);
}

TEST(Clock, FakeClockDrivesTheSourceAndTickCountWraps)
{
    {
        FakeClock fake(1000.75);
        EXPECT_DOUBLE_EQ(Clock::NowMs(), 1000.75);
        EXPECT_EQ(Clock::TickCount(), 1000u);
        fake.Set(4294967296.0 + 5.0); // 2^32 + 5 ms
        EXPECT_EQ(Clock::TickCount(), 5u);
    }
    // Leaving the fake restores the system clock, which is far from 2^32 + 5 after boot.
    EXPECT_NE(Clock::NowMs(), 4294967301.0);
}
