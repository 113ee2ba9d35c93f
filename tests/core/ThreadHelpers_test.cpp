/*
 * Checks the wrappers over the platform critical section and sleep. A section that was never set
 * up ignores enter and leave, and TryEnter on it fails. Once set up, its owning thread can enter
 * it several times, and another thread gets in only after every entry has been left. A sleep lasts
 * at least the time requested.
 */
#include "engine/core/ThreadHelpers.h"
#include "engine/platform/sys/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace zq::core;
using zq::platform::CriticalSection;
using zq::platform::Thread;

TEST(ThreadHelpers, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CriticalSection section;
    // Not set up: entering and leaving do nothing and nothing is locked.
    CriticalSectionEnter(&section);
    CriticalSectionLeave(&section);
    EXPECT_FALSE(section.TryEnter());

    CriticalSectionInit(&section);
    CriticalSectionEnter(&section);
    CriticalSectionEnter(&section);
    std::atomic<bool> gotIn{false};
    // The probe runs on a separate thread because a recursive section always lets its own thread
    // back in. The probe leaves at once whenever it got in, so the next probe starts from the same
    // state.
    auto tryFromOtherThread = [&] {
        Thread other;
        ASSERT_TRUE(other.Start([&] {
            gotIn = section.TryEnter();
            if (gotIn)
                section.Leave();
        }));
        other.Join();
    };
    tryFromOtherThread();
    // Two entries are held here, so the other thread must be refused.
    EXPECT_FALSE(gotIn.load());
    CriticalSectionLeave(&section);
    tryFromOtherThread();
    EXPECT_FALSE(gotIn.load()); // entered twice, left once
    CriticalSectionLeave(&section);
    tryFromOtherThread();
    EXPECT_TRUE(gotIn.load());
    // After deletion the section reports itself as not set up again.
    CriticalSectionDelete(&section);
    EXPECT_FALSE(section.IsInitialized());
}

TEST(ThreadHelpers, ThreadSleepWaitsAtLeastTheTimeGiven)
{
    const auto start = std::chrono::steady_clock::now();
    // Only a lower bound is checked, since the scheduler may oversleep by any amount.
    ThreadSleep(15);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}
