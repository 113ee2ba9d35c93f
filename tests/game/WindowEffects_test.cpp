#include "game/DrawWindowWidget.h"
#include "game/GameLuaApi.h"
#include "game/GuiEffectSettings.h"
#include "game/SimpleSceneEffect.h"
#include "game/WindowHideEffect.h"
#include "game/WindowShadowEffect.h"
#include "game/WindowShowEffect.h"

#include "engine/core/TimeManager.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/EffectFactory.h"
#include "engine/platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <utility>
#include <vector>

using zq::core::CSettingsGroup;
using zq::core::CTimeManager;
using zq::graphics::Color;
using zq::gui::CBaseWidget;
using zq::gui::CBaseWindow;
using zq::gui::CEffect;
using zq::gui::EffectFactory;
using zq::misc::Vector;

namespace {

using Attributes = std::vector<std::pair<const char*, const char*>>;

// A window that runs the factory's hide effect when it is taken away, as a template window does.
class HidingWindow : public CBaseWindow {
public:
    HidingWindow() : CBaseWindow("dialog") {}
    bool OnHide() override
    {
        AddEffect(EffectFactory::Instance().CreateObject(L"hide_window_effect"));
        return true;
    }
};

// Effects settings built per test, a fake clock at application time 0, a main window and a
// 200 x 100 window at (100, 100).
class WindowEffectsTest : public ::testing::Test {
protected:
    WindowEffectsTest()
    {
        // A fresh time manager for each test, so no time carries over from an earlier test.
        CTimeManager::DestroyInstance();
        CTimeManager::Instance();
        Frames(20);
        m_Root.AddChild(m_Effects);
        // Effects made by the factory find their parameters under m_Root. The destructor clears
        // this pointer before m_Root, a member, is destroyed.
        tavo::SetGuiEffectSettingsRoot(&m_Root);
        m_Window->SetSize(200, 100);
        m_Window->SetOffset(100, 100);
    }
    ~WindowEffectsTest() override
    {
        // Cleared first because m_Root is destroyed along with the fixture. The windows, with any
        // effects they still hold, are released before the time manager is destroyed.
        tavo::SetGuiEffectSettingsRoot(nullptr);
        m_Main.reset();
        m_Window.reset();
        CTimeManager::DestroyInstance();
    }

    void Effect(const char* id, const Attributes& attributes)
    {
        // One gui_effect group holds the id the factory looks up, then each attribute as a text
        // value. Groups are only appended, so settings pile up within a test but start empty in
        // each new fixture.
        const CSettingsGroup::Ptr effect = boost::make_shared<CSettingsGroup>("gui_effect");
        effect->AddValue("id", id);
        for (const auto& a : attributes)
            effect->AddValue(a.first, a.second);
        m_Effects->AddChild(effect);
    }
    void StandardEffects()
    {
        // Colours are written alpha first, so #0 255 255 255 is fully transparent white, as the
        // show test's first colour check bears out. The window grows from 0.5 to 1 over 300 ms
        // after a 100 ms wait.
        Effect("show_window_effect", {{"begin_scale", "0.5 0.5"}, {"end_scale", "1 1"}, {"time", "300"},
                                      {"shift_time", "100"}, {"begin_color", "#0 255 255 255"}});
        // The hide effect shrinks from 1 to 0 with the same timing and ends transparent.
        Effect("hide_window_effect", {{"begin_scale", "1 1"}, {"end_scale", "0 0"}, {"time", "300"},
                                      {"shift_time", "100"}, {"end_color", "#0 255 255 255"}});
        Effect("shadow_window_effect", {{"shadow_color", "#128 0 0 0"}, {"no_shadow_color", "#0 0 0 0"}});
    }

    // Time goes on by ms in steps of 20 ms at most; the widget is updated after each.
    void Frames(int ms, CBaseWidget* widget = nullptr)
    {
        while (ms > 0) {
            // At most 20 ms per frame: Frames(250) is twelve steps of 20 and one of 10, so
            // thirteen updates.
            const int step = ms < 20 ? ms : 20;
            m_Clock.Advance(step);
            CTimeManager::Instance().Update();
            // Time is updated first, so the widget's effects read the new time in the same frame.
            if (widget)
                widget->Update();
            ms -= step;
        }
    }

    template <typename T>
    static size_t CountEffects(CBaseWidget& widget)
    {
        size_t n = 0;
        for (CBaseWidget::EffectIterator it = widget.GetEffects(); !it.IsEnd(); it.Next())
            n += dynamic_cast<T*>(it.Get().get()) && !it.Get()->IsDead() ? 1 : 0;
        return n;
    }

    // Gives the first CDrawWindowWidget among the main window's widgets, or null when there is
    // none.
    tavo::CDrawWindowWidget* StandIn() const
    {
        for (const CBaseWidget::WidgetPtr& child : m_Main->GetWidgetList())
            if (auto* stand = dynamic_cast<tavo::CDrawWindowWidget*>(child.get()))
                return stand;
        return nullptr;
    }

    zq::platform::FakeClock m_Clock{1000.0};
    CSettingsGroup m_Root{"settings"};
    CSettingsGroup::Ptr m_Effects = boost::make_shared<CSettingsGroup>("Effects");
    CBaseWindow::Ptr m_Main{new CBaseWindow("main")};
    // A HidingWindow, so removing it from m_Main runs the hide effect.
    CBaseWindow::Ptr m_Window{new HidingWindow()};
};

TEST_F(WindowEffectsTest, ShowEffectWaitsForTheShiftThenGrowsAboutTheCentre)
{
    StandardEffects();
    CEffect::Ptr show(EffectFactory::Instance().CreateObject(L"show_window_effect"));
    ASSERT_TRUE(dynamic_cast<tavo::CWindowShowEffect*>(show.get()));
    m_Window->AddEffect(show);
    // Adding the effect puts the begin colour on the window at once, before any frame.
    EXPECT_EQ(m_Window->GetColor(), Color(0, 255, 255, 255));

    struct Step {
        int ms;
        float x, y, scale;
        int alpha;
        bool disabled;
    };
    // Times after the start: 80 (waiting), 250 (half way), 400 (done).
    const Step steps[] = {{80, 100, 100, 0, 0, true}, {170, 125, 112.5f, 0.75f, 127, true},
                          {150, 100, 100, 1, 255, false}};
    // Each step's ms adds to the time so far. At 250 ms, 150 ms into the 300 ms growth, the scale
    // is 0.75, so the window is 150 x 75 about its centre (200, 150), which puts its offset at
    // (125, 112.5); alpha 255 x 0.5 comes out as 127. A scale of 0 in the table means the scale is
    // not checked.
    for (const Step& s : steps) {
        Frames(s.ms, m_Window.get());
        SCOPED_TRACE(CTimeManager::Instance().GetTime());
        EXPECT_FLOAT_EQ(m_Window->GetOffset().x, s.x);
        EXPECT_FLOAT_EQ(m_Window->GetOffset().y, s.y);
        if (s.scale != 0) {
            EXPECT_FLOAT_EQ(m_Window->GetRotation().m00, s.scale);
        }
        EXPECT_EQ(m_Window->GetColor().a, s.alpha);
        // The window stays disabled until the effect has finished.
        EXPECT_EQ((m_Window->GetFlags() & CBaseWidget::FlagDisabled) != 0, s.disabled);
    }
    EXPECT_TRUE(show->IsDead());
    // The fading shadow has handed over to the lasting one.
    EXPECT_EQ(CountEffects<tavo::CWindowShadowEffect>(*m_Window), 1u);
}

TEST_F(WindowEffectsTest, WithoutParametersTheShowEffectEndsAtOnceAndLeavesTheColour)
{
    m_Window->SetColor(Color(200, 10, 20, 30));
    CEffect::Ptr show(EffectFactory::Instance().CreateObject(L"show_window_effect"));
    m_Window->AddEffect(show);
    // With no gui_effect group for the id, the effect still disables the window until its first
    // frame, then ends and leaves colour and offset as they were.
    EXPECT_TRUE(m_Window->GetFlags() & CBaseWidget::FlagDisabled);
    Frames(20, m_Window.get());
    EXPECT_TRUE(show->IsDead());
    EXPECT_FALSE(m_Window->GetFlags() & CBaseWidget::FlagDisabled);
    EXPECT_EQ(m_Window->GetColor(), Color(200, 10, 20, 30));
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(100, 100));
}

TEST_F(WindowEffectsTest, ZeroTimeWithAShiftJumpsToTheEndAfterTheShift)
{
    Effect("show_window_effect", {{"begin_scale", "0 0"}, {"end_scale", "2 2"}, {"time", "0"}, {"shift_time", "100"}});
    m_Window->AddEffect(EffectFactory::Instance().CreateObject(L"show_window_effect"));
    // Zero time with a 100 ms shift leaves the window unchanged at 80 ms. At 100 ms the end scale
    // 2 applies at once, giving 400 x 200 about the centre (200, 150), so the offset is (0, 50).
    Frames(80, m_Window.get());
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(100, 100));
    Frames(20, m_Window.get());
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(0, 50));
    EXPECT_FLOAT_EQ(m_Window->GetRotation().m11, 2);
}

TEST_F(WindowEffectsTest, HiddenWindowShrinksAndFadesInItsStandInUntilTimePlusShift)
{
    StandardEffects();
    m_Main->AddChildWindow(m_Window);
    m_Window->AddEffect(new tavo::CWindowShadowEffect());
    m_Main->RemoveChildWindow();
    ASSERT_FALSE(m_Main->GetChildWindow());
    // Removal leaves no live shadow effect on the window itself.
    EXPECT_EQ(CountEffects<tavo::CWindowShadowEffect>(*m_Window), 0u);

    tavo::CDrawWindowWidget* stand = StandIn();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->GetWindow(), m_Window);
    EXPECT_EQ(stand->GetOffset(), Vector<float>(100, 100));
    EXPECT_EQ(stand->GetSize(), Vector<float>(200, 100));
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(0, 0));

    Frames(250, m_Main.get());
    // Half way through the shrinking: scale 0.5 about the centre, alpha 255 -> 0 cut toward zero.
    EXPECT_EQ(stand->GetOffset(), Vector<float>(150, 125));
    EXPECT_FLOAT_EQ(stand->GetRotation().m00, 0.5f);
    EXPECT_EQ(stand->GetColor().a, 127);
    Frames(140, m_Main.get());
    EXPECT_EQ(StandIn(), stand);
    Frames(40, m_Main.get());
    EXPECT_EQ(StandIn(), nullptr);
}

TEST_F(WindowEffectsTest, StandInGoesEvenWithoutHideParameters)
{
    Effect("shadow_window_effect", {{"shadow_color", "#128 0 0 0"}});
    m_Main->AddChildWindow(m_Window);
    m_Main->RemoveChildWindow();
    ASSERT_NE(StandIn(), nullptr);
    Frames(40, m_Main.get());
    EXPECT_EQ(StandIn(), nullptr);
}

TEST_F(WindowEffectsTest, SimpleSceneEffectMovesTheCentreTowardTheTarget)
{
    m_Window->SetOffset(300, 200);
    CEffect::Ptr effect(new tavo::CSimpleSceneEffect(1000, Vector<float>(-1000, -1000), Vector<float>(1, 1),
                                                     Vector<float>(0, 0)));
    m_Window->AddEffect(effect);
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(300, 200));
    EXPECT_TRUE(m_Window->GetFlags() & CBaseWidget::FlagDisabled);
    // The window stays disabled while the effect runs. At 500 ms, half its time, the offset is
    // half way from (300, 200) to its end (200, 100), and the scale is 0.5.
    Frames(500, m_Window.get());
    // Target (width, height) less half the size is (100, 50).
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(250, 150));
    EXPECT_FLOAT_EQ(m_Window->GetRotation().m00, 0.5f);
    Frames(500, m_Window.get());
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(200, 100));
    EXPECT_TRUE(effect->IsDead());
    EXPECT_FALSE(m_Window->GetFlags() & CBaseWidget::FlagDisabled);
}

// What scripts reach through tavo.AddEffectToWidget and tavo.AddRemoveEffectToWidget.
TEST_F(WindowEffectsTest, ScriptEffectFunctionsScaleAndRemoveWidgets)
{
    m_Window->SetOffset(300, 200);
    // Adds a CSimpleSceneEffect with these arguments, which moves the window just as in the test
    // above.
    tavo::AddEffectToWidget(m_Window.get(), 1000, Vector<float>(-1000, -1000), Vector<float>(1, 1),
                            Vector<float>(0, 0));
    EXPECT_EQ(CountEffects<tavo::CSimpleSceneEffect>(*m_Window), 1u);
    Frames(500, m_Window.get());
    EXPECT_EQ(m_Window->GetOffset(), Vector<float>(250, 150));

    const CBaseWidget::WidgetPtr item(new zq::gui::CWidget("item"));
    m_Main->AddWidget(item);
    // A remove effect of 200 ms: the item is still in the main window at 180 ms and gone by 240
    // ms.
    tavo::AddRemoveEffectToWidget(item.get(), 200);
    Frames(180, m_Main.get());
    EXPECT_EQ(m_Main->GetWidget("item"), item);
    Frames(60, m_Main.get());
    EXPECT_EQ(m_Main->GetWidget("item"), nullptr);
    // A null widget is left alone.
    tavo::AddEffectToWidget(nullptr, 10, Vector<float>(), Vector<float>(), Vector<float>());
    tavo::AddRemoveEffectToWidget(nullptr, 10);
}

} // namespace
