#include "core/TimeTreeTest.h"
#include "engine/core/GroupTimer.h"
#include "engine/core/GroupTimerWrapper.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using zq::core::CGroupTimer;
using zq::core::CGroupTimerWrapper;
using zq::core::CTimer;
using zq::core::CTimerWrapper;

TEST_F(TimeTreeTest, TimerWrapperOwnsAndCopiesByCloning)
{
    CGroupTimer* group = Manager().AttachGroupTimer("g", nullptr);
    CTimer* timer = group->AttachTimer();
    timer->SetK(2.0f);
    Frame(10.0);
    {
        CTimerWrapper original(timer);
        CTimerWrapper copy(original);
        ASSERT_NE(copy.Get(), nullptr);
        EXPECT_NE(copy.Get(), timer);
        EXPECT_EQ(copy.Get()->GetGroup(), group);
        EXPECT_EQ(copy.Get()->GetTime(), 20);
        EXPECT_EQ(copy.Get()->GetK(), 2.0f);

        // Assignment removes the held timer, then holds a clone of the source's.
        CTimerWrapper other(group->AttachTimer());
        EXPECT_EQ(group->GetTimers().size(), 3u);
        other = original;
        EXPECT_EQ(group->GetTimers().size(), 3u);
        EXPECT_NE(other.Get(), timer);
        EXPECT_EQ(other.Get()->GetTime(), 20);

        // Self-assignment and a reset to the held timer keep it.
        CTimerWrapper& alias = original;
        original = alias;
        original.Reset(timer);
        EXPECT_EQ(original.Get(), timer);
        EXPECT_TRUE(Manager().HoldsTimer(timer));

        // Copies of an empty wrapper are empty; Reset removes the old timer.
        const CTimerWrapper empty;
        CTimerWrapper emptyCopy(empty);
        EXPECT_EQ(emptyCopy.Get(), nullptr);
        CTimer* next = group->AttachTimer();
        copy.Reset(next);
        EXPECT_EQ(copy.Get(), next);
        EXPECT_EQ(group->GetTimers().size(), 3u); // timer, next and other's clone
    }
    EXPECT_TRUE(group->GetTimers().empty()); // every wrapper removed its timer
}

TEST_F(TimeTreeTest, GroupWrapperCopiesTheSubtreeUnderTheSameParent)
{
    CGroupTimer* parent = Manager().AttachGroupTimer("parent", nullptr);
    CGroupTimer* group = parent->AttachGroupTimer("group");
    group->AttachGroupTimer("child")->AttachTimer();
    group->SetK(3.0f);
    Frame(10.0);
    group->Pause(true);
    {
        CGroupTimerWrapper original(group);
        CGroupTimerWrapper copy(original);
        CGroupTimer* clone = copy.Get();
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, group);
        EXPECT_EQ(clone->GetParent(), parent);
        EXPECT_TRUE(clone->GetId().empty());
        EXPECT_EQ(clone->GetTime(), 30);
        EXPECT_EQ(clone->GetK(), 3.0f);
        EXPECT_TRUE(clone->IsPaused());
        ASSERT_EQ(clone->GetChildGroups().size(), 1u);
        EXPECT_EQ((*clone->GetChildGroups().begin())->GetTimers().size(), 1u);

        CGroupTimerWrapper other(parent->AttachGroupTimer("other"));
        other = original;
        EXPECT_EQ(Manager().GetTimer("other"), nullptr); // the held group went first
        EXPECT_EQ(other.Get()->GetParent(), parent);
        EXPECT_EQ(parent->GetChildGroups().size(), 3u);
    }
    EXPECT_TRUE(parent->GetChildGroups().empty());
    EXPECT_EQ(Manager().GetTimer("group"), nullptr);
}

TEST_F(TimeTreeTest, WrappersOfObjectsRemovedWithAnAncestorDoNothing)
{
    CGroupTimer* group = Manager().AttachGroupTimer("g", nullptr);
    CTimer* outside = Manager().AttachTimer(nullptr);
    {
        CTimerWrapper timer(group->AttachTimer());
        CGroupTimerWrapper child(group->AttachGroupTimer("child"));
        group->Destroy();
        // Copies of what is gone hold nothing, and the holders' destruction removes nothing more
        // (the sanitizer build catches a second delete).
        CTimerWrapper timerCopy(timer);
        CGroupTimerWrapper childCopy(child);
        EXPECT_EQ(timerCopy.Get(), nullptr);
        EXPECT_EQ(childCopy.Get(), nullptr);
        EXPECT_EQ(timer.Get(), nullptr);
        EXPECT_EQ(child.Get(), nullptr);
    }
    EXPECT_TRUE(Manager().HoldsTimer(outside));
    EXPECT_EQ(Manager().GetRoot()->GetChildGroups().size(), 0u);
}

// The allocator may give a new timer or group the place of one that went: a wrapper still holding
// the old address must neither hand out nor remove the newcomer.
TEST_F(TimeTreeTest, WrappersNeverTakeALaterObjectAtTheSamePlaceForTheirOwn)
{
    CGroupTimer* group = Manager().AttachGroupTimer("g", nullptr);
    std::vector<CTimer*> timers;
    std::vector<CGroupTimer*> groups;
    {
        CTimerWrapper timer(group->AttachTimer());
        CGroupTimerWrapper child(group->AttachGroupTimer("child"));
        group->Destroy();
        for (int i = 0; i < 64; ++i) {
            timers.push_back(Manager().AttachTimer(nullptr));
            groups.push_back(Manager().AttachGroupTimer("", nullptr));
        }
        EXPECT_EQ(timer.Get(), nullptr);
        EXPECT_EQ(child.Get(), nullptr);
    }
    for (CTimer* timer : timers)
        EXPECT_TRUE(Manager().HoldsTimer(timer));
    for (CGroupTimer* made : groups)
        EXPECT_TRUE(Manager().HoldsGroupTimer(made));
}

// Holders may outlive the manager at an exit in any order: they then hold nothing, and neither
// asking nor their destruction makes a new manager behind the caller's back.
TEST_F(TimeTreeTest, WrappersOutlivingTheManagerHoldNothingAndMakeNoManager)
{
    {
        CTimerWrapper timer(Manager().AttachTimer(nullptr));
        CGroupTimerWrapper group(Manager().AttachGroupTimer("g", nullptr));
        zq::core::CTimeManager::DestroyInstance();
        EXPECT_EQ(timer.Get(), nullptr);
        EXPECT_EQ(group.Get(), nullptr);
        m_Clock.Advance(500.0);
    }
    m_Clock.Advance(300.0);
    // A manager's real time counts from its making: this one is made only now.
    EXPECT_EQ(Manager().GetRealTime(), 0.0);
}
