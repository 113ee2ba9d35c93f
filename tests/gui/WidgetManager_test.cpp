/*
 * Checks the widget manager's main-window switching and its translation of window messages into
 * widget calls: capture counting, wheel notches, key codes, modifiers and how playback blocks
 * input. A logging window records show, hide, update and each input call, marking the broadcast
 * pass with a trailing "b". The fixture makes that window current through SetMainWindow followed
 * by Update, then clears the log, so every test starts from a shown main window. Playback is
 * stopped in the fixture and restarted only where a test needs it.
 */
#include "engine/core/Playback.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/WidgetManager.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace zq::gui;
using namespace zq::platform;
using zq::misc::Rect;
using zq::misc::Vector;

namespace {

// Logs lifecycle calls and input calls into a log shared with the test. Every input handler
// returns true, and the broadcast pass is still logged after that.
class ManagerLogWindow : public CBaseWindow {
public:
    ManagerLogWindow(const char* id, std::vector<std::string>& log) : CBaseWindow(id), m_Log(log) {}

    void OnShow() override
    {
        // The handler is moved out before it runs, so it runs only once and its local copy stays
        // valid even if the handler resets what owns this window.
        if (const std::function<void()> handler = std::exchange(onShow, nullptr))
            handler();
        // The show entry is written after the handler has run, so it is logged only if the window
        // is still alive at that point.
        m_Log.push_back(std::string(GetId().c_str()) + " show");
    }
    bool OnHide() override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " hide");
        return true;
    }
    void DoUpdate() override { m_Log.push_back(std::string(GetId().c_str()) + " update"); }
    bool OnMouseDown(const Vector<int>& p, int button, unsigned, bool broadcast) override
    {
        return Note("down", p, button, broadcast);
    }
    bool OnMouseUp(const Vector<int>& p, int button, unsigned, bool broadcast) override
    {
        return Note("up", p, button, broadcast);
    }
    bool OnDoubleClick(const Vector<int>& p, unsigned, bool broadcast) override { return Note("double", p, 0, broadcast); }
    bool OnMouseWheel(const Vector<int>& p, int delta, unsigned, bool broadcast) override
    {
        return Note("wheel", p, delta, broadcast);
    }
    bool OnKeyDown(int key, unsigned, int, bool broadcast) override { return Note("key", Vector<int>(), key, broadcast); }

private:
    // Formats an entry as "what x,y value"; value is the button, the wheel notches or the key
    // code, depending on the caller.
    bool Note(const char* what, const Vector<int>& p, int value, bool broadcast)
    {
        m_Log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                        std::to_string(value) + (broadcast ? " b" : ""));
        return true;
    }

    std::vector<std::string>& m_Log;

public:
    // Runs once, the next time the window is shown.
    std::function<void()> onShow;
};

class WidgetManagerTest : public ::testing::Test {
protected:
    WidgetManagerTest()
    {
        zq::replay::CPlayback::Instance().Stop();
        // The window is stored before SetMainWindow is called, so the test keeps a reference that
        // can be compared with GetMainWindow.
        m_Main = new ManagerLogWindow("main", m_Log);
        m_Manager.SetMainWindow(m_Main);
        m_Manager.Update();
        m_Log.clear();
    }

    std::vector<std::string> m_Log;
    boost::intrusive_ptr<ManagerLogWindow> m_Main;
    CWidgetManager m_Manager;
};

} // namespace

TEST_F(WidgetManagerTest, OnlyTheLastPendingWindowIsShown)
{
    boost::intrusive_ptr<ManagerLogWindow> first(new ManagerLogWindow("first", m_Log));
    boost::intrusive_ptr<ManagerLogWindow> second(new ManagerLogWindow("second", m_Log));
    m_Manager.SetMainWindow(first);
    m_Manager.SetMainWindow(second);
    // SetMainWindow only queues a window; the current one stays until the next Update.
    EXPECT_EQ(m_Manager.GetMainWindow(), m_Main);
    m_Manager.Update();
    // Of the two queued windows only the later one is shown, and "first" logs neither a show nor a
    // hide.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"main hide", "second show", "second update"}));
    EXPECT_EQ(m_Manager.GetMainWindow(), second);
}

// The window shown drops itself from its show handler (the manager let go of): it lives through
// its handler, and the manager is left without a main window.
TEST_F(WidgetManagerTest, AWindowDroppedByItsOwnShowHandlerLivesThroughIt)
{
    boost::intrusive_ptr<ManagerLogWindow> shown(new ManagerLogWindow("shown", m_Log));
    // The handler captures the test fixture, so it can reset the manager while the manager is
    // showing this window.
    shown->onShow = [this] { m_Manager.Reset(); };
    m_Manager.SetMainWindow(shown);
    // From here on, the manager's pending slot holds the only reference to the window.
    shown.reset();
    m_Manager.Update();
    // No update entry follows, because Reset in the handler leaves the manager with no main window
    // to update.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"main hide", "shown show"}));
    EXPECT_EQ(m_Manager.GetMainWindow(), nullptr);
}

TEST_F(WidgetManagerTest, DisabledOrDeadMainWindowsGetNothing)
{
    // A disabled window logs no update, click or key; none of these entries appear.
    m_Main->AddFlags(CBaseWidget::FlagDisabled);
    m_Manager.Update();
    m_Manager.OnMouseDown(Vector<int>(1, 1), 0, 0);
    m_Manager.OnKeyDown(ZQ_LEFT, 0, 0);
    EXPECT_TRUE(m_Log.empty());
    // SetFlags replaces the disabled flag with the dead flag, and the next Update drops the window
    // without logging a hide.
    m_Main->SetFlags(CBaseWidget::FlagDead);
    m_Manager.Update();
    EXPECT_EQ(m_Manager.GetMainWindow(), nullptr);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(WidgetManagerTest, ClicksArriveInDesignUnitsInBothPasses)
{
    m_Manager.SetScreenArea(Rect<float>(128, 0, 768, 576), Vector<float>(0.75f, 0.75f));
    m_Manager.HandleMessage({0, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(500, 300)});
    // (500, 300) maps to (496, 400) with the 128 left edge and 0.75 scale; the main window has no
    // offset here, so both passes see that point.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"down 496,400 0", "down 496,400 0 b"}));
    // One press still held gives a capture count of 1.
    EXPECT_EQ(m_Manager.GetCaptureCount(), 1);
}

TEST_F(WidgetManagerTest, DoubleClickSequenceReleasesTheCaptureAtTheLastUp)
{
    const std::vector<uint32_t> left = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    // A double-click message counts as a press, so each up that follows it releases the capture
    // again.
    const std::vector<int> counts = {1, 0, 1, 0};
    for (std::size_t i = 0; i < left.size(); ++i) {
        m_Manager.HandleMessage({0, left[i], 0, MakeLParam(2, 3)});
        EXPECT_EQ(m_Manager.GetCaptureCount(), counts[i]);
    }
    EXPECT_EQ(m_Log, (std::vector<std::string>{"down 2,3 0", "down 2,3 0 b", "up 2,3 0", "up 2,3 0 b", "double 2,3 0",
                                               "double 2,3 0 b", "up 2,3 0", "up 2,3 0 b"}));
    m_Log.clear();
    for (uint32_t msg : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP})
        m_Manager.HandleMessage({0, msg, 0, MakeLParam(2, 3)});
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
    // Entry 4 is the third message, the right double-click, and it arrives as a mouse-down with
    // button 1 rather than as a double click.
    EXPECT_EQ(m_Log[4], "down 2,3 1");
    // A release whose press was never seen leaves the count at zero.
    m_Manager.HandleMessage({0, WM_MBUTTONUP, 0, 0});
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
    m_Manager.HandleMessage({0, WM_MBUTTONDOWN, 0, 0});
    // A press after that underflow check takes the count to 1 as usual.
    EXPECT_EQ(m_Manager.GetCaptureCount(), 1);
}

TEST_F(WidgetManagerTest, WheelDeltaIsInWholeNotches)
{
    // The high word of wParam holds the delta, and 120 makes one notch with truncation toward
    // zero: -100 gives 0, and 359 / 120 = 2.99 gives 2.
    const std::vector<std::pair<int, int>> cases = {{-240, -2}, {-100, 0}, {120, 1}, {359, 2}};
    for (const auto& c : cases) {
        m_Log.clear();
        m_Manager.HandleMessage({0, WM_MOUSEWHEEL, MakeWParam(0, c.first), MakeLParam(10, 20)});
        ASSERT_FALSE(m_Log.empty());
        // A delta of zero notches still reaches the window, which is why the log is expected to
        // hold an entry in every case.
        EXPECT_EQ(m_Log[0], "wheel 10,20 " + std::to_string(c.second)) << c.first;
    }
}

TEST_F(WidgetManagerTest, KeysAreTranslatedToEngineCodes)
{
    // Digits and capital letters pass through unchanged, while lowercase 'a' and F13 have no
    // engine code.
    const std::vector<std::pair<int, int>> cases = {
        {'0', '0'},  {'Z', 'Z'},  {VK_LEFT, ZQ_LEFT}, {VK_NEXT, ZQ_PGDOWN}, {VK_ESCAPE, ZQ_ESC},
        {VK_F1, ZQ_F1}, {VK_F12, 10026}, {VK_OEM_2, 10027}, {VK_F13, ZQ_NONE}, {'a', ZQ_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CWidgetManager::TranslateVirtualKey(static_cast<WParam>(c.first)), c.second) << c.first;
    m_Manager.HandleMessage({0, WM_KEYDOWN, VK_F13, 0});
    // A key with no engine code still reaches the window, with code 0, and produces a single entry
    // with no broadcast pass.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"key 0,0 0"}));
}

TEST_F(WidgetManagerTest, InputIsIgnoredWhilePlaying)
{
    // An empty event buffer is enough for Start to put playback in the playing state.
    zq::replay::CPlayback::Instance().LoadEventsFromMemory(nullptr, 0);
    zq::replay::CPlayback::Instance().Start();
    m_Manager.HandleMessage({0, WM_LBUTTONDOWN, 0, 0});
    m_Manager.HandleMessage({0, WM_KEYDOWN, 'A', 0});
    zq::replay::CPlayback::Instance().Stop();
    // Playback is stopped before the checks so that a failed expectation cannot leave it running
    // for later tests.
    EXPECT_TRUE(m_Log.empty());
    // A press ignored during playback is not counted as a capture either.
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
}

// Input counts the modifiers held when it happened, which its message carries, not the keyboard as
// it is when the message is handled: a quick Ctrl+A is let go by then, and keys pressed since did
// not come with it. Mouse messages take Shift and Control from their key flags.
TEST_F(WidgetManagerTest, ModifiersAreThoseTheMessageCarries)
{
    class ModifiersWindow : public CBaseWindow
    {
    public:
        ModifiersWindow() : CBaseWindow("modifiers") {}
        bool OnMouseMove(const Vector<int>&, unsigned modifiers, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnMouseDown(const Vector<int>&, int, unsigned modifiers, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnMouseUp(const Vector<int>&, int, unsigned modifiers, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnDoubleClick(const Vector<int>&, unsigned modifiers, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnKeyDown(int, unsigned modifiers, int, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnKeyUp(int, unsigned modifiers, int, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        bool OnChar(uint16_t, unsigned modifiers, int, bool broadcast) override
        {
            return Note(modifiers, broadcast);
        }
        std::vector<unsigned> seen;

    private:
        bool Note(unsigned modifiers, bool broadcast)
        {
            // Only the first pass is recorded, so each message adds exactly one entry to seen.
            if (!broadcast)
                seen.push_back(modifiers);
            return true;
        }
    };
    boost::intrusive_ptr<ModifiersWindow> window(new ModifiersWindow);
    m_Manager.SetMainWindow(window);
    m_Manager.Update();
    const unsigned all = CBaseWidget::ShiftPressed | CBaseWidget::ControlPressed | CBaseWidget::AltPressed;
    const uint16_t held = KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT;
    // The global SDL modifier state is saved here and restored at the end, so later tests see the
    // keyboard as it was.
    const SDL_Keymod before = SDL_GetModState();
    for (const bool withTheMessage : {true, false}) {
        // The keyboard now holds what the message did not come with.
        SDL_SetModState(withTheMessage ? KMOD_NONE : static_cast<SDL_Keymod>(held));
        // The last field of each message carries the SDL modifier flags that were held when the
        // input happened.
        const uint16_t carried = withTheMessage ? held : 0;
        // Mouse messages also carry MK_SHIFT and MK_CONTROL in wParam; Alt then has to come from
        // the carried flags for the expected set to include it.
        const WParam keyFlags = withTheMessage ? MK_SHIFT | MK_CONTROL : 0;
        const Message messages[] = {
            {0, WM_KEYDOWN, 'A', 0, 0, 0, carried},
            {0, WM_CHAR, 1, 0, 0, 0, carried},
            {0, WM_KEYUP, 'A', 0, 0, 0, carried},
            {0, WM_MOUSEMOVE, keyFlags, 0, 0, 0, carried},
            {0, WM_LBUTTONDOWN, keyFlags, 0, 0, 0, carried},
            {0, WM_LBUTTONUP, keyFlags, 0, 0, 0, carried},
            {0, WM_LBUTTONDBLCLK, keyFlags, 0, 0, 0, carried},
        };
        window->seen.clear();
        for (const Message& m : messages)
            m_Manager.HandleMessage(m);
        // With the flags carried by the message, all seven messages report Shift, Control and Alt;
        // with only the keyboard holding them, all seven report none.
        EXPECT_EQ(window->seen, std::vector<unsigned>(std::size(messages), withTheMessage ? all : 0u))
            << (withTheMessage ? "held with the input" : "held since");
    }
    SDL_SetModState(before);
    // Each pass ends on a double-click with no release after it, which leaves the mouse captured
    // until this call.
    m_Manager.ReleaseMouseCapture();
}
