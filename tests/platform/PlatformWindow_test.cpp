/*
 * Tests the window layer built on SDL: the style bits for each mode, a window's state before and
 * after creation, geometry and point conversion, switching between windowed and full-screen,
 * resize events reaching the message pump, display queries, system cursors, a focus-restoring
 * click on a real X server, and modifier keys read from SDL. The Video fixture holds a
 * CVideoSubsystem for each test and skips the test when SDL cannot start video. Tests outside the
 * fixture either need no video or start their own display and probe program.
 */
#include "engine/platform/win/Display.h"
#include "engine/platform/win/KeyboardState.h"
#include "engine/platform/win/MessagePump.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/PlatformWindow.h"
#include "engine/platform/win/SystemCursor.h"
#include "engine/platform/win/VideoSubsystem.h"
#include "engine/platform/win/VirtualKeys.h"

#include "support/ProbeRun.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <sstream>
#include <string>
#include <vector>

using namespace zq::platform;
using zq::misc::Rect;
using zq::misc::Vector;

namespace {

TEST(PlatformWindowStyle, ModesKeepTheWindowsStyles)
{
    // Each mode's style holds every bit of the one before it: 0x90000000 lies inside 0x90CA0000,
    // which lies inside 0x90CF0000.
    EXPECT_EQ(CPlatformWindow::GetStyle(WindowMode::FullScreen), 0x90000000u);
    EXPECT_EQ(CPlatformWindow::GetStyle(WindowMode::Windowed), 0x90CA0000u);
    EXPECT_EQ(CPlatformWindow::GetStyle(WindowMode::WindowedResizable), 0x90CF0000u);
}

TEST(PlatformWindowStyle, NothingExistsBeforeCreation)
{
    // Before Create the window has handle 0, refuses a mode change and reports an empty client
    // area; handle 0 maps to no SDL window.
    CPlatformWindow window;
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(window.GetHandle(), 0u);
    EXPECT_FALSE(window.SetMode(WindowMode::Windowed, 800, 600));
    EXPECT_EQ(window.GetClientArea(), Rect<int>());
    EXPECT_EQ(CPlatformWindow::FromHandle(0), nullptr);
}

class Video : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesa's EGL allocates when it is loaded and SDL unloads it with the last GL window; the leak
        // checker then no longer sees the library's pointers and reports the block. Keep it loaded.
        dlopen("libEGL.so.1", RTLD_NOW | RTLD_NODELETE);
        // The subsystem is acquired for each test and held in m_Video for that test's life; a
        // failed acquire skips the test rather than failing it.
        if (!m_Video.Acquire())
            GTEST_SKIP() << "SDL cannot start video: " << SDL_GetError();
    }

    // An OpenGL window, as the renderer needs; the offscreen driver provides one through EGL.
    bool CreateWindow(CPlatformWindow& window, WindowMode mode, int x, int y, int w, int h)
    {
        // Every test window is built the same way, so only the mode, position and size vary;
        // Create's result goes back to the caller to assert.
        CPlatformWindow::Params params;
        params.title = L"Test \u00e9";
        params.x = x;
        params.y = y;
        params.width = w;
        params.height = h;
        params.mode = mode;
        params.openGl = true;
        return window.Create(params);
    }

    CVideoSubsystem m_Video;
};

TEST_F(Video, WindowedWindowReportsItsGeometryAndConvertsPoints)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::Windowed, 100, 50, 800, 600)) << SDL_GetError();
    EXPECT_NE(window.GetHandle(), 0u);
    EXPECT_EQ(CPlatformWindow::FromHandle(window.GetHandle()), window.GetSdlWindow());
    EXPECT_NE(SDL_GetWindowFlags(window.GetSdlWindow()) & SDL_WINDOW_OPENGL, 0u);
    // The wide title reaches SDL as UTF-8, so é becomes the two bytes C3 A9.
    EXPECT_STREQ(SDL_GetWindowTitle(window.GetSdlWindow()), "Test \xC3\xA9");
    EXPECT_EQ(window.GetClientArea(), Rect<int>(0, 0, 800, 600));
    EXPECT_EQ(window.GetPosition(), Vector<int>(100, 50));
    // Conversions shift by the window position (100, 50): (130, 90) - (100, 50) = (30, 40), and
    // (-10, 5) + (100, 50) = (90, 55), so client points may be negative.
    EXPECT_EQ(window.ScreenToClient(Vector<int>(130, 90)), Vector<int>(30, 40));
    EXPECT_EQ(window.ClientToScreen(Vector<int>(-10, 5)), Vector<int>(90, 55));
    EXPECT_TRUE(window.IsVisible());

    // The pointer is moved and read in screen coordinates.
    ASSERT_TRUE(window.SetMousePos(Vector<int>(130, 90)));
    EXPECT_EQ(window.GetMousePos(), Vector<int>(130, 90));

    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
}

TEST_F(Video, ModesSwitchBetweenWindowedAndFullScreen)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::WindowedResizable, 100, 50, 800, 600)) << SDL_GetError();
    EXPECT_NE(SDL_GetWindowFlags(window.GetSdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);

    // A windowed resize keeps the top-left corner.
    ASSERT_TRUE(window.SetMode(WindowMode::WindowedResizable, 1024, 768));
    EXPECT_EQ(window.GetClientSize(), Vector<int>(1024, 768));
    EXPECT_EQ(window.GetPosition(), Vector<int>(100, 50));

    // Full-screen keeps the requested 1024x768 and sets SDL's full-screen flag; going back to
    // windowed clears the flag and applies the new 640x480 client size.
    ASSERT_TRUE(window.SetMode(WindowMode::FullScreen, 1024, 768));
    EXPECT_EQ(window.GetMode(), WindowMode::FullScreen);
    EXPECT_NE(SDL_GetWindowFlags(window.GetSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);

    ASSERT_TRUE(window.SetMode(WindowMode::Windowed, 640, 480));
    EXPECT_EQ(window.GetMode(), WindowMode::Windowed);
    EXPECT_EQ(SDL_GetWindowFlags(window.GetSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(window.GetClientSize(), Vector<int>(640, 480));
    // SetPosition works once the window is windowed again, and the position reads back unchanged.
    ASSERT_TRUE(window.SetPosition(7, 9));
    EXPECT_EQ(window.GetPosition(), Vector<int>(7, 9));
}

TEST_F(Video, CreatedInFullScreen)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::FullScreen, 100, 50, 1024, 768)) << SDL_GetError();
    EXPECT_NE(SDL_GetWindowFlags(window.GetSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    // A window created full-screen reports position (0, 0), whatever x and y were asked for.
    EXPECT_EQ(window.GetPosition(), Vector<int>(0, 0));
}

TEST_F(Video, WindowChangesReachThePumpAsMessagesForTheWindow)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::Windowed, 100, 50, 800, 600)) << SDL_GetError();
    CMessagePump pump;
    // The events from creating the window are pumped and drained first, so the loop below sees
    // only what SetClientSize causes.
    pump.PumpEvents();
    while (pump.GetQueueLength() > 0) {
        Message m;
        pump.PeekMessage(m, true);
    }

    // The resize must arrive as WM_SIZE for this window's handle, with SIZE_RESTORED and the new
    // size packed by MakeLParam; other messages in the queue are skipped.
    window.SetClientSize(640, 480);
    bool resized = false;
    Message m;
    // PeekMessage with removal pumps SDL events once the queue is empty, so this loop reads until
    // nothing more arrives.
    while (pump.PeekMessage(m, true)) {
        if (m.msg == WM_SIZE && m.window == window.GetHandle()) {
            EXPECT_EQ(m.wParam, SIZE_RESTORED);
            EXPECT_EQ(m.lParam, MakeLParam(640, 480));
            resized = true;
        }
    }
    EXPECT_TRUE(resized);
}

TEST_F(Video, DisplayReportsDesktopWorkAreaAndModes)
{
    zq::platform::DisplayMode desktop;
    ASSERT_TRUE(CDisplay::GetDesktopMode(desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    // The desktop must report at least 16 bits per pixel, and the work area may be smaller than
    // the desktop but not larger.
    EXPECT_GE(desktop.bitsPerPixel, 16);

    Rect<int> work;
    ASSERT_TRUE(CDisplay::GetWorkArea(work));
    EXPECT_GT(work.width, 0);
    EXPECT_LE(work.width, desktop.width);
    EXPECT_LE(work.height, desktop.height);

    const std::vector<zq::platform::DisplayMode> modes = CDisplay::GetDisplayModes();
    ASSERT_FALSE(modes.empty());
    // Every pair is compared once, so any duplicate mode fails with both of its indices.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        for (std::size_t j = i + 1; j < modes.size(); ++j)
            EXPECT_FALSE(modes[i] == modes[j]) << "duplicate mode " << i << " and " << j;
    }

    // KeepDisplayAwake(true) turns SDL's screen saver off and false turns it back on, so the test
    // leaves the screen saver enabled.
    CDisplay::KeepDisplayAwake(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    CDisplay::KeepDisplayAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(Video, CursorKindsOutsideTheFourAreRefusedAndThePointerHides)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::Windowed, 0, 0, 320, 200)) << SDL_GetError();
    CSystemCursor cursor;
    // Kinds -1 and 4 are refused. Show and IsShown are static and act on the pointer as a whole,
    // not on this cursor object.
    EXPECT_FALSE(cursor.Select(-1));
    EXPECT_FALSE(cursor.Select(4));

    CSystemCursor::Show(false);
    EXPECT_FALSE(CSystemCursor::IsShown());
    CSystemCursor::Show(true);
    EXPECT_TRUE(CSystemCursor::IsShown());
}

TEST_F(Video, CursorKindsHaveTheirShapes)
{
    CPlatformWindow window;
    ASSERT_TRUE(CreateWindow(window, WindowMode::Windowed, 0, 0, 320, 200)) << SDL_GetError();
    CSystemCursor cursor;
    // A probe cursor shows whether the driver has pointer shapes at all. It is freed at once, and
    // the test skips when there are none, since Select could not succeed without them.
    SDL_Cursor* probe = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (!probe)
        GTEST_SKIP() << "the video driver has no pointer shapes";
    SDL_FreeCursor(probe);
    // Every kind from 0 up to KindCount must be selectable.
    for (int kind = 0; kind < CSystemCursor::KindCount; ++kind)
        EXPECT_TRUE(cursor.Select(kind)) << kind;
}

// Another program had the focus; the user clicks the window once. Under a window manager the click
// brings the focus back and is a click as well, as in every other program: the window gets its
// activation and then the button's messages, at the point clicked. On a real X server, in a program
// of its own (support/FocusClickProbe.cpp).
TEST(X11Video, TheClickThatBringsTheFocusBackIsAClick)
{
    // The virtual display's name is empty when no X server could start, and the test then skips.
    const zqtest::VirtualDisplay display(640, 480);
    if (display.Name().empty())
        GTEST_SKIP() << "no X server (Xvfb)";
    // The probe runs as its own program with SDL_MOUSE_FOCUS_CLICKTHROUGH unset and the x11 driver
    // forced on the virtual display, so the result does not depend on the test's own environment.
    const std::string out = zqtest::RunProbe("zq_test_focus_click_probe", "",
                                             "env -u SDL_MOUSE_FOCUS_CLICKTHROUGH DISPLAY=" + display.Name() +
                                                 " SDL_VIDEODRIVER=x11 ");
    std::istringstream lines(out);
    std::string word;
    unsigned handle = 0;
    // The output starts with "window" and a nonzero handle, followed by one line per message
    // giving its number, wParam, x and y; the whole output is printed on any failure.
    ASSERT_TRUE(lines >> word >> handle && word == "window" && handle != 0) << out;
    struct Seen {
        uint32_t msg;
        unsigned long wParam;
        int x;
        int y;
    };
    std::vector<Seen> got;
    for (Seen s{}; lines >> s.msg >> s.wParam >> s.x >> s.y;)
        got.push_back(s);
    // next finds the first matching message at or after from. Each search below starts where the
    // last one matched, so the three messages must come in order: focus lost (wParam 0), focus
    // regained (1), then a left button down.
    const auto next = [&](std::vector<Seen>::const_iterator from, uint32_t msg, unsigned long wParam) {
        return std::find_if(from, got.cend(), [&](const Seen& s) { return s.msg == msg && s.wParam == wParam; });
    };
    const auto lost = next(got.cbegin(), WM_ACTIVATEAPP, 0);
    ASSERT_NE(lost, got.cend()) << "the focus did not go:\n" << out;
    const auto gained = next(lost, WM_ACTIVATEAPP, 1);
    ASSERT_NE(gained, got.cend()) << "the focus did not come back:\n" << out;
    const auto down = next(gained, WM_LBUTTONDOWN, MK_LBUTTON);
    ASSERT_NE(down, got.cend()) << "the click was lost:\n" << out;
    // The press must carry client point (30, 40), and the last message read must be the button's
    // release.
    EXPECT_EQ(down->x, 30);
    EXPECT_EQ(down->y, 40);
    EXPECT_EQ(got.back().msg, static_cast<uint32_t>(WM_LBUTTONUP)) << out;
    // The text "exit status" anywhere in the output fails the test.
    EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
}

// The application reads Ctrl and Alt the way GetAsyncKeyState did; tests set them with SDL_SetModState.
TEST(KeyboardState, ModifiersFollowSdlsModifierState)
{
    // The modifier state is saved here and restored at the end, so it does not carry into other
    // tests.
    const SDL_Keymod saved = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT));
    // A generic key reads down when either side is held: left Ctrl and right Alt make VK_CONTROL
    // and VK_MENU down, while among the sided keys only the side actually held reads down.
    EXPECT_TRUE(CKeyboardState::IsKeyDown(VK_CONTROL));
    EXPECT_TRUE(CKeyboardState::IsKeyDown(VK_LCONTROL));
    EXPECT_FALSE(CKeyboardState::IsKeyDown(VK_RCONTROL));
    EXPECT_TRUE(CKeyboardState::IsKeyDown(VK_MENU));
    EXPECT_TRUE(CKeyboardState::IsKeyDown(VK_RMENU));
    EXPECT_FALSE(CKeyboardState::IsKeyDown(VK_LMENU));
    EXPECT_FALSE(CKeyboardState::IsKeyDown(VK_SHIFT));
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(CKeyboardState::IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(CKeyboardState::IsKeyDown(VK_MENU));
    // With no modifiers set, a letter key reads up as well.
    EXPECT_FALSE(CKeyboardState::IsKeyDown('P'));
    SDL_SetModState(saved);
}

} // namespace
