/*
 * Checks how CBaseWindow routes keys and the mouse. A child window takes every key and mouse event
 * ahead of the window's own widgets; without one, keys go to the focused widget and then by
 * broadcast. Further tests cover focus moves, including one made from a blur handler, replacing
 * and removing child windows, drawing under a hidden window and absolute positions. ModalTest runs
 * DoModal inside an application fixture whose platform counts frames, so each modal loop is
 * bounded by maxFrames, and the tests check which loop ends when EndModal is called.
 */
#include "WidgetTestSupport.h"

#include "core/AppFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace guitest;
using zq::gui::CBaseWidget;
using zq::gui::CBaseWindow;
using zq::gui::CWidget;

namespace {

using WindowPtr = boost::intrusive_ptr<LogWindow>;
using WidgetPtr = boost::intrusive_ptr<LogWidget>;

// Runs the test's handler, once, as it loses the focus.
class BlurHandlerWidget : public LogWidget {
public:
    using LogWidget::LogWidget;
    void SetFocused(bool focused) override
    {
        LogWidget::SetFocused(focused);
        // The handler is taken out with std::exchange only when focus is lost, so it runs at most
        // once, and any further blur it causes finds it already cleared. Gaining focus leaves it
        // in place.
        if (const std::function<void()> handler = focused ? nullptr : std::exchange(onBlur, nullptr))
            handler();
    }
    std::function<void()> onBlur;
};

class BaseWindowTest : public ::testing::Test {
protected:
    BaseWindowTest()
    {
        // The button fills the 100 by 100 main window, and the child window sits at (50, 40), so
        // the point (60, 50) lands at (10, 10) inside the child.
        m_Main->SetSize(100, 100);
        m_Main->AddWidget(m_Button);
        m_Button->SetSize(100, 100);
        m_Child->SetOffset(50, 40);
        m_Child->SetSize(100, 100);
    }

    // Declared first so that the windows and the button initialised below can bind to it.
    Log m_Log;
    WindowPtr m_Main{new LogWindow("main", m_Log)};
    WidgetPtr m_Button{new LogWidget("button", m_Log)};
    WindowPtr m_Child{new LogWindow("child", m_Log)};
};

} // namespace

TEST_F(BaseWindowTest, AChildWindowTakesAllKeysEvenWhenItIgnoresThem)
{
    // The button is focused, yet a child window takes the key ahead of it and logs it after main.
    // Disabled or dead, the child gets nothing, but both calls still return true and the button is
    // never offered the key.
    m_Main->SetChildFocused(m_Button.get());
    m_Main->AddChildWindow(m_Child);
    m_Log.clear();
    EXPECT_TRUE(m_Main->OnKeyDown(27, 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main key 27", "child key 27"}));

    for (unsigned flag : {CBaseWidget::FlagDisabled, CBaseWidget::FlagDead}) {
        m_Child->SetFlags(flag);
        m_Log.clear();
        EXPECT_TRUE(m_Main->OnKeyDown(27, 0, 0, false)) << flag;
        EXPECT_TRUE(m_Main->OnChar('a', 0, 0, false)) << flag;
        EXPECT_EQ(m_Log, (Log{"main key 27"})) << flag;
    }
}

TEST_F(BaseWindowTest, WithoutAChildWindowKeysGoToTheFocusedWidgetThenByBroadcast)
{
    WidgetPtr listener(new LogWidget("listener", m_Log, CWidget::LayerTop, CWidget::BroadcastOnKeyDown));
    m_Main->AddWidget(listener);
    m_Button->consume = false;
    // With no focused widget and a button that does not consume, the key goes untaken. Once the
    // button is focused it gets the key after main, and then the listener that asked for key-down
    // broadcasts gets it. A consuming button makes the call return true.
    EXPECT_FALSE(m_Main->OnKeyDown(13, 0, 0, false));

    m_Main->SetChildFocused(m_Button.get());
    m_Log.clear();
    EXPECT_FALSE(m_Main->OnKeyDown(13, 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main key 13", "button key 13", "listener key 13 b"}));
    m_Button->consume = true;
    EXPECT_TRUE(m_Main->OnKeyDown(13, 0, 0, false));

    // A disabled focused widget keeps the focus but gets no keys.
    m_Button->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    EXPECT_FALSE(m_Main->OnKeyDown(13, 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main key 13", "listener key 13 b"}));
}

TEST_F(BaseWindowTest, FocusMovesBetweenWidgetsThatTakeInput)
{
    WidgetPtr other(new LogWidget("other", m_Log));
    m_Main->AddWidget(other);
    // Focusing the same widget twice notifies it once. Moving focus to a disabled widget blurs the
    // old one and records the new one in the window, but the disabled widget is not told and does
    // not report itself focused. Clearing focus likewise tells it nothing.
    m_Main->SetChildFocused(m_Button.get());
    m_Main->SetChildFocused(m_Button.get());
    EXPECT_EQ(m_Log, (Log{"button focus"}));

    other->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    m_Main->SetChildFocused(other.get());
    EXPECT_EQ(m_Log, (Log{"button blur"}));
    EXPECT_EQ(m_Main->GetFocusedWidget(), other.get());
    EXPECT_FALSE(other->IsFocused());

    m_Log.clear();
    m_Main->SetChildFocused(nullptr);
    EXPECT_TRUE(m_Log.empty()) << "the disabled widget is not told";
    EXPECT_EQ(m_Main->GetFocusedWidget(), nullptr);
}

// The widget losing the focus moves it on from its handler: that later move stands, and one widget
// alone is focused.
TEST_F(BaseWindowTest, AFocusMovedOnByTheWidgetLosingItStands)
{
    const boost::intrusive_ptr<BlurHandlerWidget> first(new BlurHandlerWidget("first", m_Log));
    const WidgetPtr second(new LogWidget("second", m_Log));
    const WidgetPtr third(new LogWidget("third", m_Log));
    for (const WidgetPtr& w : {WidgetPtr(first), second, third})
        m_Main->AddWidget(w);
    m_Main->SetChildFocused(first.get());
    m_Log.clear();
    // This is set before the move to second, so it runs as first is blurred during that move and
    // focuses third from inside it. second is only ever told blur, never focus, and third ends as
    // the one focused widget.
    first->onBlur = [&] { m_Main->SetChildFocused(third.get()); };
    m_Main->SetChildFocused(second.get());
    EXPECT_EQ(m_Main->GetFocusedWidget(), third.get());
    EXPECT_TRUE(third->IsFocused());
    EXPECT_FALSE(second->IsFocused());
    EXPECT_FALSE(first->IsFocused());
    EXPECT_EQ(m_Log, (Log{"first blur", "second blur", "third focus"}));
}

TEST_F(BaseWindowTest, TheFocusedWidgetStaysValidAfterItLeavesTheTree)
{
    m_Main->SetChildFocused(m_Button.get());
    m_Main->RemoveWidget(m_Button);
    m_Main->Update();
    // Drops the test's own reference, so the window's reference is what keeps the widget alive for
    // the key call.
    m_Button.reset();
    m_Log.clear();
    // The window still holds the widget; it is dead, so it gets no keys.
    EXPECT_FALSE(m_Main->OnKeyDown(13, 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main key 13"}));
}

TEST_F(BaseWindowTest, AChildWindowSwallowsTheMouseWhetherItTakesItOrNot)
{
    m_Main->AddChildWindow(m_Child);
    m_Log.clear();
    // A press at (60, 50) reaches the child as (10, 10). Once the child is disabled it gets
    // nothing, yet the press and the wheel still return true, so nothing reaches the button behind
    // it. After the child window is removed, the button at the window origin takes the press at
    // (60, 50).
    EXPECT_TRUE(m_Main->OnMouseDown(Vector<int>(60, 50), 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main down 60,50", "child down 10,10"}));

    m_Child->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    EXPECT_TRUE(m_Main->OnMouseDown(Vector<int>(60, 50), 0, 0, false));
    EXPECT_TRUE(m_Main->OnMouseWheel(Vector<int>(60, 50), 1, 0, true));
    EXPECT_EQ(m_Log, (Log{"main down 60,50"}));

    // Without the child window the window's own children take it.
    m_Main->RemoveChildWindow();
    m_Log.clear();
    EXPECT_TRUE(m_Main->OnMouseDown(Vector<int>(60, 50), 0, 0, false));
    EXPECT_EQ(m_Log, (Log{"main down 60,50", "button down 60,50 0"}));
}

TEST_F(BaseWindowTest, ChildWindowsComeAndGo)
{
    // A null child window is ignored. Adding second replaces the child, which logs no hide and
    // loses its parent window.
    m_Main->AddChildWindow(nullptr);
    m_Main->AddChildWindow(m_Child);
    EXPECT_EQ(m_Child->GetParentWindow(), m_Main.get());
    WindowPtr second(new LogWindow("second", m_Log));
    m_Main->AddChildWindow(second);
    EXPECT_EQ(m_Log, (Log{"child show", "second show"})) << "the replaced window is not asked";
    EXPECT_EQ(m_Child->GetParentWindow(), nullptr);

    // A window that refuses to go stays.
    second->allowHide = false;
    // RemoveChildWindow respects the window's allowHide, so second stays.
    m_Main->RemoveChildWindow();
    EXPECT_EQ(m_Main->GetChildWindow(), second);
    second->allowHide = true;

    // A dead child window goes at the parent's next update; a live one is updated.
    m_Log.clear();
    m_Main->Update();
    EXPECT_EQ(m_Log, (Log{"button update"}));
    // Marked dead, second is dropped by main's next Update, and that update ends with its hide.
    second->AddFlags(CBaseWidget::FlagDead);
    m_Main->Update();
    EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
    EXPECT_EQ(m_Log.back(), "second hide");
}

TEST_F(BaseWindowTest, AHiddenWindowStillDrawsItsChildWindow)
{
    zq::graphics::CRenderer renderer;
    m_Main->AddChildWindow(m_Child);
    WidgetPtr inside(new LogWidget("inside", m_Log));
    m_Child->AddWidget(inside);
    // With both windows hidden, nothing draws, not even main's own button. Once the child is
    // unhidden its contents draw, though main stays hidden.
    m_Main->AddFlags(CBaseWidget::FlagHidden);
    m_Child->AddFlags(CBaseWidget::FlagHidden);
    m_Log.clear();
    m_Main->Draw(renderer);
    EXPECT_TRUE(m_Log.empty());
    m_Child->RemFlags(CBaseWidget::FlagHidden);
    m_Main->Draw(renderer);
    EXPECT_EQ(m_Log, (Log{"inside draw"}));
}

TEST_F(BaseWindowTest, AbsolutePositionsAddTheParentWindows)
{
    m_Main->SetOffset(10, 10);
    m_Main->AddChildWindow(m_Child);
    // GetAbsPos(false) stops at the widget's own window, so both windows report (0, 0). With true,
    // the parent windows' offsets add up: main's (10, 10) plus the child's (50, 40) gives (60,
    // 50), and inside's (1, 2) on top of that gives (61, 52).
    EXPECT_EQ(m_Main->GetAbsPos(false), Vector<float>(0, 0));
    EXPECT_EQ(m_Child->GetAbsPos(false), Vector<float>(0, 0));
    EXPECT_EQ(m_Child->GetAbsPos(true), Vector<float>(60, 50));
    WidgetPtr inside(new LogWidget("inside", m_Log));
    inside->SetOffset(1, 2);
    m_Child->AddWidget(inside);
    EXPECT_EQ(inside->GetAbsPos(true), Vector<float>(61, 52));
}

namespace {

// A dialog that ends its modal loop after a number of updates, or never when it is only marked dead.
class Dialog : public LogWindow {
public:
    Dialog(Log& log, int endAfter) : LogWindow("dialog", log), m_EndAfter(endAfter) {}
    void DoUpdate() override
    {
        // The dead mark is set before EndModal is checked, and both happen before the base update,
        // within the same call.
        ++updates;
        if (updates == markDeadAt)
            AddFlags(FlagDead);
        if (updates == m_EndAfter)
            EndModal(42);
        CBaseWindow::DoUpdate();
    }
    int updates = 0;
    // updates counts from 1, so the default of -1 never marks the dialog dead.
    int markDeadAt = -1;

private:
    int m_EndAfter;
};

class ModalTest : public apptest::AppTest {
protected:
    // The application's main window, logging into `log`, after its first frame.
    WindowPtr ShowMain(Log& log)
    {
        WindowPtr main(new LogWindow("main", log));
        MakeApp().SetMainWindow(main);
        // Runs one frame so the main window is live before a test clears the log and starts a
        // modal loop.
        Frame();
        return main;
    }
};

} // namespace

TEST_F(ModalTest, DoModalRunsFramesUntilTheDialogEndsIt)
{
    Log log;
    WindowPtr main = ShowMain(log);
    boost::intrusive_ptr<Dialog> dialog(new Dialog(log, 3));
    log.clear();
    // DoModal shows the dialog as the child window and runs frames until its third update calls
    // EndModal(42). It then hides the dialog, clears the child window and returns that value.
    EXPECT_EQ(main->DoModal(dialog), 42);
    EXPECT_EQ(dialog->updates, 3);
    EXPECT_EQ(log, (Log{"dialog show", "dialog hide"}));
    EXPECT_EQ(main->GetChildWindow(), nullptr);
}

TEST_F(ModalTest, ADeadDialogIsTakenAwayButTheLoopWaitsForEndModal)
{
    Log log;
    WindowPtr main = ShowMain(log);
    boost::intrusive_ptr<Dialog> dialog(new Dialog(log, 1000000));
    // endAfter is never reached, so only the frame cap stops the loop. The dialog, marked dead at
    // its second update, is removed and updated no more, yet DoModal keeps running frames until
    // the count reaches maxFrames, ten frames on.
    dialog->markDeadAt = 2;
    m_Platform.maxFrames = m_Platform.frames + 10;
    main->DoModal(dialog);
    EXPECT_EQ(dialog->updates, 2);
    EXPECT_EQ(m_Platform.frames, m_Platform.maxFrames) << "the loop ran on after the dialog went";
}

namespace {

// A dialog that runs the test's handler at each of its updates, with their count.
class HandlerDialog : public LogWindow {
public:
    HandlerDialog(const char* name, Log& log) : LogWindow(name, log) {}
    void DoUpdate() override
    {
        ++updates;
        // The handler gets the count after the increment, so the first update passes 1, and it
        // runs before the base update.
        if (onUpdate)
            onUpdate(updates);
        CBaseWindow::DoUpdate();
    }
    int updates = 0;
    std::function<void(int)> onUpdate;
};

} // namespace

// EndModal ends the loop of its own window and no other: a window that runs no loop keeps the
// result, a dialog under the innermost one ends once the dialogs over it have returned, and a dialog
// opened in the frame that ended another runs until it is ended itself.
TEST_F(ModalTest, EndModalEndsTheLoopOfItsOwnWindowAlone)
{
    Log log;
    WindowPtr main = ShowMain(log);
    using DialogPtr = boost::intrusive_ptr<HandlerDialog>;
    struct Case {
        const char* name;
        // What the first dialog's update n does to it, the second dialog and a window of no loop.
        std::function<void(int, HandlerDialog&, const DialogPtr&, CBaseWindow&)> first;
        std::function<void(int, HandlerDialog&, HandlerDialog&)> second;
        int firstResult;
        int secondResult;
        int secondUpdates;
    };
    std::vector<int> nested;
    const Case cases[] = {
        {"a window of no loop ended from a dialog's frame",
         [](int n, HandlerDialog& a, const DialogPtr&, CBaseWindow& idle) {
             // idle runs no loop, so EndModal only stores 9 as idle's modal result, and a's loop
             // keeps going to its sixth update.
             if (n == 2)
                 idle.EndModal(9);
             if (n == 6)
                 a.EndModal(1);
         },
         nullptr, 1, 0, 0},
        {"the dialog under the innermost ended",
         [&](int n, HandlerDialog& a, const DialogPtr& b, CBaseWindow&) {
             // a opens b in a nested loop from its second update, and the nested DoModal's result,
             // b's, goes into nested.
             if (n == 2)
                 nested.push_back(a.DoModal(b));
         },
         [](int n, HandlerDialog& a, HandlerDialog& b) {
             // Ending a from b's frame does not end b's loop; b keeps updating until its fifth
             // update ends it. a's loop then returns 1 without updating a again.
             if (n == 2)
                 a.EndModal(1);
             if (n == 5)
                 b.EndModal(2);
         },
         1, 2, 5},
        {"a dialog ended, then another opened in the same frame",
         [&](int n, HandlerDialog& a, const DialogPtr& b, CBaseWindow&) {
             // a is ended and b is opened in the same frame. b's loop still runs to its fourth
             // update before returning 2, and a then returns 1.
             if (n == 2) {
                 a.EndModal(1);
                 nested.push_back(a.DoModal(b));
             }
         },
         [](int n, HandlerDialog&, HandlerDialog& b) {
             if (n == 4)
                 b.EndModal(2);
         },
         1, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nested.clear();
        const DialogPtr a(new HandlerDialog("a", log));
        const DialogPtr b(new HandlerDialog("b", log));
        const WindowPtr idle(new LogWindow("idle", log));
        int firstAfterSecond = 0;
        // Counts a's updates after the nested DoModal has returned; the nested cases expect none.
        a->onUpdate = [&](int n) {
            if (!nested.empty())
                ++firstAfterSecond;
            c.first(n, *a, b, *idle);
        };
        if (c.second)
            b->onUpdate = [&](int n) { c.second(n, *a, *b); };
        // Gives each case a budget of 50 frames; reaching it would mean a loop missed its end.
        m_Platform.maxFrames = m_Platform.frames + 50;
        EXPECT_EQ(main->DoModal(a), c.firstResult);
        EXPECT_LT(m_Platform.frames, m_Platform.maxFrames) << "a loop ran on after its window was ended";
        if (!c.second) {
            EXPECT_EQ(a->updates, 6);
            EXPECT_EQ(idle->GetModalResult(), 9);
            continue;
        }
        EXPECT_EQ(nested, std::vector<int>{c.secondResult});
        EXPECT_EQ(b->updates, c.secondUpdates) << "the second dialog's loop ended before the dialog did";
        EXPECT_EQ(firstAfterSecond, 0) << "the first dialog's loop ran on after the second returned";
    }
}
