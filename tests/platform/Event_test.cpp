#include "engine/platform/sys/Event.h"
#include "engine/platform/sys/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using zq::platform::Event;
using zq::platform::Thread;

TEST(Event, AutoResetLetsOneWaitThroughAndSignalsDoNotAddUp)
{
    Event event;
    EXPECT_FALSE(event.WaitFor(0)); // created unsignalled
    event.Set();
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.WaitFor(20));
}

TEST(Event, WaitWakesWhenAnotherThreadSets)
{
    Event event;
    std::atomic<bool> setCalled{false};
    Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        zq::platform::SleepMs(20);
        setCalled = true;
        event.Set();
    }));
    // Wait may only return once the other thread has set the event, however the threads are scheduled.
    event.Wait();
    EXPECT_TRUE(setCalled.load());
    setter.Join();
}

TEST(Thread, StartRunsTheBodyOnceAndReportsFailure)
{
    std::atomic<int> runs{0};
    Thread thread;
    ASSERT_TRUE(thread.Start([&runs] { ++runs; }));
    EXPECT_FALSE(thread.Start([&runs] { ++runs; })); // one thread per object
    thread.Join();
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(runs.load(), 1);

    Thread::SimulateStartFailure(true);
    EXPECT_FALSE(thread.Start([&runs] { ++runs; }));
    Thread::SimulateStartFailure(false);
    EXPECT_FALSE(thread.IsStarted());
    thread.Join(); // nothing held: no effect
    EXPECT_EQ(runs.load(), 1);
}
