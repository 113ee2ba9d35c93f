/*
 * Exercises the time tree on a fake clock through the TimeTreeTest fixture. Each Frame advances
 * the clock and calls Update. Update turns the real time into a whole-millisecond root step,
 * carrying any fractions forward, and passes the step down through group timers to timers. Each
 * level scales the step by its speed factor, and any paused level stops everything below it. The
 * manager keeps names for group timers, removes whole subtrees, and copies single timers or
 * subtrees. Other tests cover the integer limits: the speed factors and pause counters are eight
 * bits wide, and the millisecond times wrap at 32 bits.
 */
#include "core/TimeTreeTest.h"
#include "engine/core/GroupTimer.h"
#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using zq::core::CGroupTimer;
using zq::core::CTimeManager;
using zq::core::CTimer;
using zq::platform::FakeClock;


TEST_F(TimeTreeTest, StepIsCappedAt100WhileApplicationTimeFollowsTheClock)
{
    struct Case {
        double advance;
        int step;
        int time;
    };
    // Fractions are carried: the application time is truncated, the next step sees the remainder.
    const Case cases[] = {
        {16.0, 16, 16},      {16.5, 16, 32},      {16.5, 17, 49},  {100.75, 100, 149},
        {5000.0, 100, 5149}, {0.125, 0, 5149},    {0.25, 1, 5150},
    };
    // A null group attaches the timer directly under the root.
    CTimer* timer = Manager().AttachTimer(nullptr);
    int timerTime = 0;
    for (const Case& c : cases) {
        // Worked case: 16.5 is stored as time 32 with 0.5 left over, so the next 16.5 yields 17
        // and time 49. Then 100.75 is capped to a step of 100 while the time still reaches 149.
        Frame(c.advance);
        timerTime += c.step;
        EXPECT_EQ(Manager().GetFrameDelta(), c.step) << c.advance;
        EXPECT_EQ(timer->GetFrameDelta(), c.step) << c.advance;
        EXPECT_EQ(timer->GetTime(), timerTime) << c.advance;
        // The application time is the sum of the capped steps, so after the 5000 ms jump it lags
        // the clock time by 4900.
        EXPECT_EQ(Manager().GetAppTime(), timerTime) << c.advance;
        EXPECT_EQ(Manager().GetTime(), c.time) << c.advance;
        EXPECT_EQ(zq::core::g_CurrentTime, c.time) << c.advance;
    }
}

// Each played span reaches a range where a narrower type would fail. Sixty frames of 16.25 ms then
// have to yield exact 16 and 17 ms steps that sum to 975.
TEST_F(TimeTreeTest, StepsStayExactAfterDaysOfPlayAndAcrossThe32BitWrap)
{
    const double day = 24.0 * 3600.0 * 1000.0;
    // Half the time played, half spent paused (so the re-base offset is as large as the time).
    // 1.5 days: a float clock or offset has only 8-16 ms resolution there. 25 days: the int32
    // application time wraps. 60 days: past 2^32 ms.
    for (double played : {1.5 * day, 25 * day, 60 * day}) {
        // Every iteration rebuilds the manager at clock 0, so that its first 20 ms frame lands on
        // the initial offset as in the fixture.
        CTimeManager::DestroyInstance();
        m_Clock.Set(0.0);
        Manager();
        Frame(20.0);
        Frame(played);
        Manager().Pause(true);
        // The whole paused span, including the half millisecond, must be skipped when the pause
        // ends.
        m_Clock.Advance(played + 0.5);
        Manager().Pause(false);
        // The timer is attached after the resume, so it sees only the sixty frames: 60 × 16.25 =
        // 975 exactly.
        CTimer* timer = Manager().AttachTimer(nullptr);
        for (int i = 0; i < 60; ++i) {
            Frame(16.25);
            const int step = Manager().GetFrameDelta();
            EXPECT_TRUE(step == 16 || step == 17) << played << " frame " << i << " step " << step;
        }
        EXPECT_EQ(timer->GetTime(), 975) << played;
        const int64_t expected = static_cast<int64_t>(played) + 975;
        // Going through uint32 gives the wrapped int32 value. For 25 days (2160000000 ms) plus 975
        // this is negative, because the sum exceeds 2^31 − 1.
        EXPECT_EQ(Manager().GetTime(), static_cast<int32_t>(static_cast<uint32_t>(expected))) << played;
        EXPECT_EQ(zq::core::g_CurrentTime, Manager().GetTime()) << played;
    }
}

// Conversion truncates toward zero and keeps the low eight bits as a signed value. So 128 becomes
// −128, 300 − 256 = 44, and huge or NaN inputs end at 0.
TEST_F(TimeTreeTest, SpeedFactorIsTruncatedToEightSignedBits)
{
    struct Case {
        float k;
        float stored;
    };
    const Case cases[] = {
        {2.9f, 2.0f}, {-1.5f, -1.0f}, {0.5f, 0.0f}, {127.0f, 127.0f}, {128.0f, -128.0f},
        {300.0f, 44.0f}, {-300.0f, -44.0f}, {1e20f, 0.0f}, {std::nanf(""), 0.0f},
    };
    CGroupTimer* group = Manager().AttachGroupTimer("g", nullptr);
    CTimer* timer = Manager().AttachTimer(group);
    for (const Case& c : cases) {
        // Timers and group timers follow the same storage rule.
        timer->SetK(c.k);
        group->SetK(c.k);
        EXPECT_EQ(timer->GetK(), c.stored) << c.k;
        EXPECT_EQ(group->GetK(), c.stored) << c.k;
    }

    // A negative factor makes the timer run backwards: two 16 ms frames give −32.
    group->SetK(1.0f);
    timer->SetK(-1.0f);
    Frame(16.0);
    Frame(16.0);
    EXPECT_EQ(timer->GetTime(), -32);
    EXPECT_EQ(timer->GetFrameDelta(), -16);
}

TEST_F(TimeTreeTest, PausesNestInAnEightBitCounter)
{
    struct Step {
        bool pause;
        bool paused;
    };
    // Twice paused, once resumed: still paused; resumed again: running; a further resume is ignored
    // (the next pause counts from zero).
    const Step steps[] = {{true, true},   {true, true}, {false, true}, {false, false},
                          {false, false}, {true, true}, {false, false}};
    CTimer* timer = Manager().AttachTimer(nullptr);
    CGroupTimer* group = Manager().AttachGroupTimer("", nullptr);
    int expected = 0;
    for (const Step& s : steps) {
        timer->Pause(s.pause);
        group->Pause(s.pause);
        // The frame comes after both pause calls, so it shows the state that the pause calls just
        // set.
        Frame(10.0);
        if (!s.paused)
            expected += 10;
        EXPECT_EQ(timer->IsPaused(), s.paused);
        EXPECT_EQ(group->IsPaused(), s.paused);
        EXPECT_EQ(timer->GetTime(), expected);
        EXPECT_EQ(group->GetTime(), expected);
        EXPECT_EQ(timer->GetFrameDelta(), s.paused ? 0 : 10);
    }

    // The timer is running here with a count of zero, so 256 increments bring the 8-bit counter
    // back to zero.
    for (int i = 0; i < 256; ++i)
        timer->Pause(true);
    EXPECT_FALSE(timer->IsPaused()); // 256 nested pauses wrap the counter
}

TEST_F(TimeTreeTest, GroupsMultiplyTheirFactorsAndPassPausesDown)
{
    CGroupTimer* outer = Manager().AttachGroupTimer("outer", nullptr);
    CGroupTimer* inner = outer->AttachGroupTimer("inner");
    CTimer* timer = inner->AttachTimer();
    // Factors multiply down the chain: the outer group advances 10 × 2 = 20 per 10 ms frame, and
    // the inner group and its timer advance 10 × 2 × 3 = 60.
    outer->SetK(2.0f);
    inner->SetK(3.0f);

    Frame(10.0);
    EXPECT_EQ(outer->GetTime(), 20);
    EXPECT_EQ(inner->GetTime(), 60);
    EXPECT_EQ(timer->GetTime(), 60);
    EXPECT_EQ(timer->GetFrameDelta(), 60);

    outer->Pause(true);
    inner->Pause(true);
    Manager().Pause(true);
    // The total counts the group's own pause plus each paused ancestor, the manager included:
    // inner 1+1+1, outer 1+1.
    EXPECT_EQ(inner->GetTotalPauseCount(), 3);
    EXPECT_EQ(outer->GetTotalPauseCount(), 2);
    Manager().Pause(false);
    inner->Pause(false);
    Frame(10.0);
    EXPECT_EQ(timer->GetTime(), 60); // the paused ancestor holds everything below it
    EXPECT_EQ(timer->GetFrameDelta(), 0);
    outer->Pause(false);
    Frame(10.0);
    EXPECT_EQ(timer->GetTime(), 120);
}

TEST_F(TimeTreeTest, ResumingTheManagerSkipsTheTimeItWasPaused)
{
    Frame(50.0);
    // The timer attaches after the first frame, so its time starts at 0 while the manager's time
    // is 50.
    CTimer* timer = Manager().AttachTimer(nullptr);
    Manager().Pause(true);
    Manager().Pause(true);
    m_Clock.Advance(10000.5);
    Manager().Pause(false);
    // Pauses nest, so only the final resume re-bases the clock past the 10000.5 ms gap.
    EXPECT_EQ(Manager().GetTime(), 50); // still paused once: nothing re-based yet
    Manager().Pause(false);
    EXPECT_EQ(Manager().GetTime(), 50);

    Frame(16.0);
    EXPECT_EQ(Manager().GetTime(), 66);
    EXPECT_EQ(Manager().GetFrameDelta(), 16);
    EXPECT_EQ(timer->GetTime(), 16);

    // Updates while paused still follow real time, but the root and its timers stand still.
    Manager().Pause(true);
    Frame(30.0);
    EXPECT_EQ(Manager().GetTime(), 96);
    EXPECT_EQ(Manager().GetAppTime(), 66);
    EXPECT_EQ(timer->GetTime(), 16);
}

TEST_F(TimeTreeTest, NameMapKeepsTheLastGroupAndForgetsTheNameOnRemoval)
{
    // The loop runs twice, removing the newer group first and then the older one. Either removal
    // must clear the name, even though the other group with that name remains.
    for (int removeSecond = 0; removeSecond < 2; ++removeSecond) {
        CGroupTimer* first = Manager().AttachGroupTimer("fx", nullptr);
        // Side by side, so that removing one leaves the other.
        CGroupTimer* second = Manager().AttachGroupTimer("fx", nullptr);
        EXPECT_EQ(Manager().GetTimer("fx"), second);
        // A group attached with an empty id is never registered, so an empty lookup finds nothing.
        EXPECT_EQ(Manager().GetTimer(""), nullptr);
        EXPECT_EQ(Manager().GetTimer("none"), nullptr);
        Manager().RemoveGroupTimer(removeSecond ? second : first);
        EXPECT_EQ(Manager().GetTimer("fx"), nullptr) << removeSecond;
        Manager().RemoveGroupTimer(removeSecond ? first : second);
    }
}

TEST_F(TimeTreeTest, ChildLookupFindsDirectChildrenOnly)
{
    CGroupTimer* parent = Manager().AttachGroupTimer("parent", nullptr);
    CGroupTimer* child = parent->AttachGroupTimer("child");
    CGroupTimer* grandchild = child->AttachGroupTimer("grandchild");
    // This group with an empty id must not be found by the empty-name lookup below.
    parent->AttachGroupTimer("");
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChildGroupTimer("child"), child);
    // The lookup does not search below direct children.
    EXPECT_EQ(parent->GetChildGroupTimer("grandchild"), nullptr);
    EXPECT_EQ(child->GetChildGroupTimer("grandchild"), grandchild);
    EXPECT_EQ(parent->GetChildGroupTimer(""), nullptr);
}

TEST_F(TimeTreeTest, RemovingAGroupRemovesEverythingBelowIt)
{
    CGroupTimer* top = Manager().AttachGroupTimer("top", nullptr);
    CGroupTimer* middle = top->AttachGroupTimer("middle");
    CGroupTimer* bottom = middle->AttachGroupTimer("bottom");
    CTimer* timers[] = {top->AttachTimer(), middle->AttachTimer(), bottom->AttachTimer(),
                        bottom->AttachTimer()};
    CTimer* outside = Manager().AttachTimer(nullptr);

    // Destroy takes the group's timers and every descendant group, and their names, out of the
    // manager.
    top->Destroy();
    for (CTimer* timer : timers)
        EXPECT_FALSE(Manager().HoldsTimer(timer));
    for (const CGroupTimer* group : {top, middle, bottom})
        EXPECT_FALSE(Manager().HoldsGroupTimer(group));
    EXPECT_EQ(Manager().GetTimer("bottom"), nullptr);
    EXPECT_TRUE(Manager().HoldsTimer(outside));
    EXPECT_TRUE(Manager().GetRoot()->GetChildGroupTimer("top") == nullptr);

    // Pointers the manager does not hold are ignored, the root included.
    Manager().RemoveTimer(timers[0]);
    Manager().RemoveGroupTimer(top);
    Manager().RemoveGroupTimer(Manager().GetRoot());
    ASSERT_TRUE(Manager().HoldsGroupTimer(Manager().GetRoot()));
    // After the ignored removals the tree still updates normally, and the timer kept outside the
    // removed subtree still advances by the full frame.
    Frame(10.0);
    EXPECT_EQ(outside->GetTime(), 10);
}

TEST_F(TimeTreeTest, TimerCloneCopiesStateIntoTheGroupAsked)
{
    CGroupTimer* home = Manager().AttachGroupTimer("home", nullptr);
    CGroupTimer* other = Manager().AttachGroupTimer("other", nullptr);
    CTimer* source = home->AttachTimer();
    source->SetK(-3.0f);
    Frame(10.0);
    source->Pause(true);
    source->Pause(true);

    // A null target keeps the clone in the source's own group. Either way the clone must be
    // registered in that group's timer set.
    for (CGroupTimer* target : {static_cast<CGroupTimer*>(nullptr), other}) {
        CTimer* clone = source->Clone(target);
        EXPECT_EQ(clone->GetGroup(), target ? target : home);
        // The state was −3 × 10 = −30, and the two pauses that follow it must carry over as the
        // pause count.
        EXPECT_EQ(clone->GetTime(), -30);
        EXPECT_EQ(clone->GetFrameDelta(), -30);
        EXPECT_EQ(clone->GetK(), -3.0f);
        EXPECT_EQ(clone->GetPauseCount(), 2);
        EXPECT_TRUE(clone->GetGroup()->GetTimers().count(clone));
    }
}

namespace {

// Compares two subtrees: same shape (by size), same times, steps, pauses and factors; every id of
// the copy empty.
void ExpectSameTreeWithEmptyIds(const CGroupTimer* source, const CGroupTimer* copy)
{
    EXPECT_TRUE(copy->GetId().empty());
    EXPECT_EQ(copy->GetTime(), source->GetTime());
    EXPECT_EQ(copy->GetFrameDelta(), source->GetFrameDelta());
    EXPECT_EQ(copy->GetPauseCount(), source->GetPauseCount());
    EXPECT_EQ(copy->GetK(), source->GetK());
    ASSERT_EQ(copy->GetTimers().size(), source->GetTimers().size());
    ASSERT_EQ(copy->GetChildGroups().size(), source->GetChildGroups().size());
    // The timer sets give no order that matches between copy and source, so the timers are
    // compared through the sums of their times.
    int sourceSum = 0;
    int copySum = 0;
    for (const CTimer* t : source->GetTimers())
        sourceSum += t->GetTime();
    for (const CTimer* t : copy->GetTimers())
        copySum += t->GetTime();
    EXPECT_EQ(copySum, sourceSum);
    // Children are matched by their time, which the set up below makes unique.
    for (const CGroupTimer* child : source->GetChildGroups()) {
        const CGroupTimer* match = nullptr;
        for (const CGroupTimer* candidate : copy->GetChildGroups())
            if (candidate->GetTime() == child->GetTime())
                match = candidate;
        ASSERT_NE(match, nullptr);
        ExpectSameTreeWithEmptyIds(child, match);
    }
}

// Counts the group itself plus all descendants, recursively. For example, source, a, b and deep
// give 4.
size_t CountGroups(const CGroupTimer* group)
{
    size_t count = 1;
    for (const CGroupTimer* child : group->GetChildGroups())
        count += CountGroups(child);
    return count;
}

} // namespace

TEST_F(TimeTreeTest, GroupCloneCopiesTheSubtreeBesideTheSource)
{
    CGroupTimer* source = Manager().AttachGroupTimer("source", nullptr);
    CGroupTimer* a = source->AttachGroupTimer("a");
    CGroupTimer* b = source->AttachGroupTimer("b");
    CGroupTimer* deep = a->AttachGroupTimer("deep");
    source->AttachTimer()->SetK(2.0f);
    deep->AttachTimer();
    a->SetK(2.0f);
    b->SetK(3.0f);
    deep->SetK(-1.0f);
    // After this frame the times are unique: source 10, a 2 × 10 = 20, b 3 × 10 = 30. deep would
    // be 20 × −1 = −20, but it is then set to 7.
    Frame(10.0);
    b->Pause(true);
    deep->SetTime(7);

    // With no argument the copy goes under the source's parent, here the root.
    CGroupTimer* clone = source->Clone();
    EXPECT_EQ(clone->GetParent(), Manager().GetRoot());
    ExpectSameTreeWithEmptyIds(source, clone);
    EXPECT_EQ(Manager().GetTimer("a"), a); // the copy registers no names

    // A copy landing inside its own source (the root, or a descendant) holds the subtree once.
    ASSERT_EQ(CountGroups(source), 4u);
    // The copy is taken before it is attached, so it does not contain itself. The source grows
    // from 4 to 8 groups.
    CGroupTimer* inside = source->Clone(deep);
    EXPECT_EQ(inside->GetParent(), deep);
    EXPECT_EQ(CountGroups(inside), 4u);
    EXPECT_EQ(CountGroups(source), 8u);
    CGroupTimer* root = Manager().GetRoot();
    const size_t before = CountGroups(root);
    // Copying the root puts the copy under the root, so the root's count doubles.
    CGroupTimer* rootCopy = root->Clone();
    EXPECT_EQ(rootCopy->GetParent(), root);
    EXPECT_EQ(CountGroups(rootCopy), before);
    EXPECT_EQ(CountGroups(root), 2 * before);
}

TEST(TimeSource, LogsTheClockChosenAtSetUp)
{
    zqtest::TempDir dir;
    FakeClock clock(0.0);
    zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(dir.File("log.zqlog")));
    // The time source is picked when the manager instance is created. That is why the instance is
    // destroyed and created again while the log is open.
    CTimeManager::DestroyInstance();
    CTimeManager::Instance();
    // The log is flushed before the file is read, so the line is on disk when the file is read.
    zq::diag::CLog::Instance().Flush();
    const std::string log = zqtest::ReadFile(dir.File("log.zqlog"));
    zq::diag::CLog::Instance().Close();
    CTimeManager::DestroyInstance();
    EXPECT_NE(log.find("[core][1]: Time system choose multimedia timer\n"), std::string::npos) << log;
}
