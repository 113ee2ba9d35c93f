/*
 * Tests of the widget effects (position, colour and flag changes) on a LogWidget under a fake
 * clock. The fixture rebuilds the time manager singleton, and Frames moves the clock in steps of
 * at most 20 ms, updating the time tree and then the widget, which is where effects are applied.
 * Tests read the offset, colour or flags after given times and check when an effect reports dead
 * and when it leaves the widget's list. The last test checks that the effect factory keeps the
 * first creator registered under a name.
 */
#include "WidgetTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "engine/gui/ColorChangeEffect.h"
#include "engine/gui/EffectFactory.h"
#include "engine/gui/FlagsChangeEffect.h"
#include "engine/gui/PositionChangeEffect.h"
#include "engine/platform/sys/Clock.h"

#include <gtest/gtest.h>

using namespace guitest;
using zq::core::CTimeManager;
using zq::graphics::Color;
using zq::gui::CBaseWidget;
using zq::gui::CColorChangeEffect;
using zq::gui::CEffect;
using zq::gui::CFlagsChangeEffect;
using zq::gui::CPositionChangeEffect;
using zq::gui::EffectFactory;

namespace {

// A fresh time tree on a fake clock at application time 0, and a widget at (0, 0).
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest()
    {
        CTimeManager::DestroyInstance();
        CTimeManager::Instance();
        // Members are set up before this body runs, so m_Widget already exists and is updated in
        // this step.
        Frames(20);
    }
    ~EffectsTest() override
    {
        // Releasing the widget here, rather than after this body, means it and its effects are
        // gone before the time manager is destroyed.
        m_Widget.reset();
        CTimeManager::DestroyInstance();
    }

    // Time goes on by ms in steps of 20 ms at most, the widget updated after each.
    void Frames(int ms)
    {
        while (ms > 0) {
            // Frames(502), for example, runs 25 steps of 20 ms and one of 2 ms.
            const int step = ms < 20 ? ms : 20;
            m_Clock.Advance(step);
            CTimeManager::Instance().Update();
            if (m_Widget)
                m_Widget->Update();
            ms -= step;
        }
    }

    size_t Effects()
    {
        size_t n = 0;
        for (CBaseWidget::EffectIterator it = m_Widget->GetEffects(); !it.IsEnd(); it.Next())
            ++n;
        return n;
    }

    zq::platform::FakeClock m_Clock{1000.0};
    Log m_Log;
    boost::intrusive_ptr<LogWidget> m_Widget{new LogWidget("w", m_Log)};
};

} // namespace

TEST_F(EffectsTest, PositionMovesAfterTheDelayAndEndsAtTheTarget)
{
    boost::intrusive_ptr<CEffect> effect(new CPositionChangeEffect(Vector<float>(100, 0), 1000, 500, nullptr));
    m_Widget->AddEffect(effect);
    struct Step {
        int ms;
        float x;
        bool dead;
    };
    // Target x 100 over 1000 ms after a 500 ms delay, moving linearly: nothing happens up to 500
    // ms, 50 at 1000 (halfway), 75 at 1250, and 100 with the effect dead at 1500.
    const Step steps[] = {{400, 0, false}, {100, 0, false}, {500, 50, false}, {250, 75, false}, {250, 100, true}};
    for (const Step& s : steps) {
        Frames(s.ms);
        EXPECT_FLOAT_EQ(m_Widget->GetOffset().x, s.x) << CTimeManager::Instance().GetTime();
        EXPECT_EQ(effect->IsDead(), s.dead) << CTimeManager::Instance().GetTime();
    }
    // The finished effect is still listed until the widget's next update drops it.
    EXPECT_EQ(Effects(), 1u);
    Frames(20);
    EXPECT_EQ(Effects(), 0u);
    // With the effect gone, an offset set by hand is no longer overwritten.
    m_Widget->SetOffset(7, 7);
    Frames(20);
    EXPECT_EQ(m_Widget->GetOffset(), Vector<float>(7, 7));
}

TEST_F(EffectsTest, ColourComponentsAreCutTowardZero)
{
    boost::intrusive_ptr<CEffect> effect(new CColorChangeEffect(Color(0, 255, 255, 255), 1000, 0, nullptr));
    m_Widget->AddEffect(effect);
    Frames(502);
    // White fades to 0 in the first component over 1000 ms; at 502 ms 255 - 255 * 0.502 = 126.99,
    // cut to 126.
    EXPECT_EQ(m_Widget->GetColor(), Color(126, 255, 255, 255));
    Frames(498);
    EXPECT_EQ(m_Widget->GetColor(), Color(0, 255, 255, 255));
    EXPECT_TRUE(effect->IsDead());
}

TEST_F(EffectsTest, ZeroDurationJumpsAtTheStartTime)
{
    boost::intrusive_ptr<CEffect> effect(new CColorChangeEffect(Color(10, 20, 30, 40), 0, 100, nullptr));
    m_Widget->AddEffect(effect);
    Frames(80);
    // With a duration of 0, the colour stays white through the 100 ms delay and jumps to the
    // target only then.
    EXPECT_EQ(m_Widget->GetColor(), Color(255, 255, 255, 255));
    Frames(20);
    EXPECT_EQ(m_Widget->GetColor(), Color(10, 20, 30, 40));
}

TEST_F(EffectsTest, PausingTheGroupFreezesTheMovement)
{
    zq::core::CGroupTimer* group = CTimeManager::Instance().AttachGroupTimer("effects", nullptr);
    ASSERT_NE(group, nullptr);
    m_Widget->AddEffect(new CPositionChangeEffect(Vector<float>(0, 1000), 1000, 0, group));
    Frames(300);
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().y, 300);
    group->Pause(true);
    // While the group is paused, its time stops, so 400 ms of frames add nothing; after the
    // resume, 200 ms more gives 500.
    Frames(400);
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().y, 300);
    group->Pause(false);
    Frames(200);
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().y, 500);
}

TEST_F(EffectsTest, FlagsChangeAfterTheDelay)
{
    m_Widget->AddEffect(new CFlagsChangeEffect(CBaseWidget::FlagHidden, true, 2000, nullptr));
    Frames(1980);
    EXPECT_EQ(m_Widget->GetFlags(), 0u);
    Frames(20);
    EXPECT_EQ(m_Widget->GetFlags(), static_cast<unsigned>(CBaseWidget::FlagHidden));

    m_Widget->AddFlags(CBaseWidget::FlagClipDraw);
    // A false second argument clears the named flags, both at once here, after one frame with no
    // delay.
    m_Widget->AddEffect(new CFlagsChangeEffect(CBaseWidget::FlagHidden | CBaseWidget::FlagClipDraw, false, 0, nullptr));
    Frames(20);
    EXPECT_EQ(m_Widget->GetFlags(), 0u);
}

TEST_F(EffectsTest, RemovingAllEffectsStopsThemWhereTheyAre)
{
    m_Widget->AddEffect(new CPositionChangeEffect(Vector<float>(100, 0), 100, 0, nullptr));
    Frames(40);
    m_Widget->RemoveAllEffects();
    Frames(200);
    // The effect had moved 40 of its 100 px in 40 ms; removing it leaves the widget there rather
    // than at either end.
    EXPECT_FLOAT_EQ(m_Widget->GetOffset().x, 40);
}

TEST(EffectFactoryTest, TheFirstCreatorOfANameStays)
{
    EffectFactory& factory = EffectFactory::Instance();
    EXPECT_FALSE(factory.IsRegistered(L"show_test_effect"));
    // The factory is a singleton, so a name no other test registers is used, after checking that
    // it is unregistered; the second Register returns false and CreateObject still makes the first
    // creator's plain CEffect.
    EXPECT_TRUE(factory.Register(L"show_test_effect", [] { return new CEffect(); }));
    EXPECT_FALSE(factory.Register(L"show_test_effect", [] {
        return new CFlagsChangeEffect(CBaseWidget::FlagHidden, true, 0);
    }));
    boost::intrusive_ptr<CEffect> made(factory.CreateObject(L"show_test_effect"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<CFlagsChangeEffect*>(made.get()), nullptr);
    EXPECT_EQ(factory.CreateObject(L"missing_test_effect"), nullptr);
}
