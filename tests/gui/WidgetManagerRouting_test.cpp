/*
 * Checks how the widget manager routes clicks, drawing and updates through a main window that
 * holds a button and a top-layer listener which asks for mouse-down broadcasts. A click goes first
 * to the main window and the widget under the pointer, then again as a broadcast to the main
 * window and the listener. Each test starts with the main window already shown and an empty log.
 */
#include "WidgetTestSupport.h"

#include "engine/core/Playback.h"
#include "engine/gui/WidgetManager.h"
#include "engine/platform/win/Messages.h"

#include <gtest/gtest.h>

using namespace guitest;
using namespace zq::platform;
using zq::gui::CBaseWidget;
using zq::gui::CWidget;
using zq::gui::CWidgetManager;
using zq::misc::Rect;

namespace {

class RoutingTest : public ::testing::Test {
protected:
    RoutingTest()
    {
        // Playback is stopped first because the manager ignores input while a playback runs, which
        // would leave these logs empty.
        zq::replay::CPlayback::Instance().Stop();
        m_Main->SetSize(1024, 768);
        m_Button->SetOffset(380, 340);
        m_Button->SetSize(40, 20);
        m_Main->AddWidget(m_Listener);
        m_Main->AddWidget(m_Button);
        m_Manager.SetMainWindow(m_Main);
        // Update makes the pending main window current; clearing the log afterwards keeps its show
        // and update entries out of every test.
        m_Manager.Update();
        m_Log.clear();
    }

    Log m_Log;
    boost::intrusive_ptr<LogWindow> m_Main{new LogWindow("main", m_Log)};
    boost::intrusive_ptr<LogWidget> m_Button{new LogWidget("button", m_Log)};
    boost::intrusive_ptr<LogWidget> m_Listener{
        new LogWidget("listener", m_Log, CWidget::LayerTop, CWidget::BroadcastOnMouseDown)};
    CWidgetManager m_Manager;
};

} // namespace

TEST_F(RoutingTest, ClicksReachTheWidgetUnderThePointerThenTheListenersInTheMainWindowsCoordinates)
{
    // The left edge 128 and scale 0.75 give x = (500 - 128) / 0.75 = 496 and y = 300 / 0.75 = 400;
    // the window offset (100, 50) is subtracted after that.
    m_Manager.SetScreenArea(Rect<float>(128, 0, 768, 576), Vector<float>(0.75f, 0.75f));
    m_Main->SetOffset(100, 50);
    // Client (500, 300) is design (496, 400), that is (396, 350) in the main window.
    EXPECT_EQ(m_Manager.ScreenToGui(Vector<int>(500, 300)), Vector<int>(396, 350));
    m_Manager.HandleMessage({0, WM_RBUTTONDOWN, 0, MakeLParam(500, 300)});
    // The button gets its own local point (396 - 380, 350 - 340) and button 1 for the right
    // button, while the broadcast pass hands the main window's point to the listener.
    EXPECT_EQ(m_Log, (Log{"main down 396,350", "button down 16,10 1", "main down 396,350 b",
                          "listener down 396,350 1 b"}));
}

TEST_F(RoutingTest, WithoutAMainWindowPositionsStayAsTheyAre)
{
    CWidgetManager empty;
    empty.SetScreenArea(Rect<float>(128, 0, 768, 576), Vector<float>(0.75f, 0.75f));
    // With no main window, the screen area is not applied and the point comes back unchanged; the
    // mouse-down and Update that follow have no window to reach.
    EXPECT_EQ(empty.ScreenToGui(Vector<int>(500, 300)), Vector<int>(500, 300));
    empty.OnMouseDown(Vector<int>(1, 1), 0, 0);
    empty.Update();
}

TEST_F(RoutingTest, ADisabledMainWindowIsNeitherDrawnNorUpdated)
{
    zq::graphics::CRenderer renderer;
    m_Manager.Draw(renderer);
    m_Manager.Update();
    // Draw visits the listener before the button, and Update visits them in the opposite order;
    // the main window itself logs no draw or update here.
    EXPECT_EQ(m_Log, (Log{"listener draw", "button draw", "button update", "listener update"}));

    m_Main->AddFlags(CBaseWidget::FlagDisabled);
    m_Log.clear();
    m_Manager.Draw(renderer);
    m_Manager.Update();
    // The point lies inside the button, yet a disabled main window passes the click to nothing.
    m_Manager.OnMouseDown(Vector<int>(390, 345), 0, 0);
    EXPECT_TRUE(m_Log.empty());

    // Hidden, it is updated and takes input, but its content is not drawn.
    m_Main->SetFlags(CBaseWidget::FlagHidden);
    m_Log.clear();
    m_Manager.Draw(renderer);
    EXPECT_TRUE(m_Log.empty());
    m_Manager.OnMouseDown(Vector<int>(390, 345), 0, 0);
    // SetFlags replaces the disabled flag, so the button at (380, 340) receives (390, 345) as its
    // local (10, 5); entry 0 is the main window's own entry.
    EXPECT_EQ(m_Log.at(1), "button down 10,5 0");
}

TEST_F(RoutingTest, AWidgetThatRemovesItselfWhileHandlingTheEventIsGoneAfterTheUpdate)
{
    class SelfRemoving : public LogWidget {
    public:
        using LogWidget::LogWidget;
        bool OnMouseDown(const Vector<int>& p, int button, unsigned modifiers, bool broadcast) override
        {
            // The widget removes itself from its parent before logging, so the log entry below is
            // written after that removal.
            GetParentWidget()->RemoveWidget(this);
            return LogWidget::OnMouseDown(p, button, modifiers, broadcast);
        }
    };
    boost::intrusive_ptr<SelfRemoving> once(new SelfRemoving("once", m_Log));
    once->SetSize(10, 10);
    m_Main->AddWidget(once);
    // Dropping the test's reference leaves only the main window holding the widget.
    once.reset();
    m_Manager.OnMouseDown(Vector<int>(5, 5), 0, 0);
    // The second click, at the same point, no longer reaches the removed widget; only the main
    // window and the broadcast pass log it.
    m_Manager.OnMouseDown(Vector<int>(5, 5), 0, 0);
    EXPECT_EQ(m_Log, (Log{"main down 5,5", "once down 5,5 0", "main down 5,5 b", "listener down 5,5 0 b",
                          "main down 5,5", "main down 5,5 b", "listener down 5,5 0 b"}));
    m_Manager.Update();
    // After the update the main window no longer finds the widget by its id.
    EXPECT_EQ(m_Main->GetWidget("once"), nullptr);
}
