/*
 * Drives the main GUI window from the application loop and turns the game window's messages into
 * widget input. HandleMessage does the decoding: it skips messages during playback, maps client
 * points to design units and then window coordinates, counts mouse capture, and calls the public
 * On* entry points. Those entry points record the event, note the pointer and hand the event to
 * the input window; mouse events go in a routed pass and then a broadcast pass. Update swaps in a
 * pending main window between frames, drops a dead one and updates an enabled one. When fewer
 * child windows remain than before, it resends the last pointer position as a move.
 */
#include "engine/gui/WidgetManager.h"

#include "engine/core/Application.h"
#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "engine/core/SystemIntegration.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Cursor.h"
#include "engine/platform/win/KeyboardState.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/Mouse.h"
#include "engine/platform/win/VirtualKeys.h"

namespace zq::gui {

namespace {

// The x and y packed into a mouse message's lParam, taken as a point in the client area.
misc::Vector<int> ClientPoint(platform::LParam lParam)
{
    return misc::Vector<int>(platform::GetXLParam(lParam), platform::GetYLParam(lParam));
}

// The widgets' modifier bits of the modifier keys that held() reports down.
template <typename Held>
unsigned ModifiersHeld(Held held)
{
    unsigned modifiers = 0;
    if (held(platform::VK_SHIFT))
        modifiers |= CBaseWidget::ShiftPressed;
    if (held(platform::VK_CONTROL))
        modifiers |= CBaseWidget::ControlPressed;
    if (held(platform::VK_MENU))
        modifiers |= CBaseWidget::AltPressed;
    return modifiers;
}

// Follows the chain of child windows from window, each child's own child in turn; a null window,
// or one without a child, gives 0.
int CountChildWindows(const CBaseWindow* window)
{
    int count = 0;
    for (CBaseWindow::Ptr child = window ? window->GetChildWindow() : nullptr; child; child = child->GetChildWindow())
        ++count;
    return count;
}

} // namespace

void CWidgetManager::Update()
{
    // The windows' handlers may set another window or drop the main window: each call holds the
    // window it was made on.
    if (m_PendingWindow) {
        // The old main window is hidden before the new one is installed and shown. The
        // child-window count then restarts from the new window, so the comparison below never
        // measures it against the old window's children.
        if (const WindowPtr hidden = m_MainWindow)
            hidden->OnHide();
        const WindowPtr shown = m_PendingWindow;
        m_MainWindow = shown;
        m_PendingWindow.reset();
        shown->OnShow();
        m_ChildWindows = CountChildWindows(m_MainWindow.get());
    }
    const WindowPtr window = m_MainWindow;
    if (!window)
        return;
    // A dead main window is released here without an update; InputWindow already keeps input and
    // drawing away from it.
    if (window->GetFlags() & CBaseWidget::FlagDead) {
        m_MainWindow.reset();
        return;
    }
    // A disabled window stays the main window but is not updated here, and through InputWindow it
    // is neither drawn nor given input.
    if (!(window->GetFlags() & CBaseWidget::FlagDisabled))
        window->Update();
    // A modal window ends in a handler (its loop returns there) or with its hide effect, in an
    // update: either way it is gone by the end of an update.
    const int childWindows = CountChildWindows(m_MainWindow.get());
    // Example: with two stacked child windows at the last Update and one now, 1 < 2, so the last
    // pointer position is sent again; a count that grows or stays the same is only stored.
    if (childWindows < m_ChildWindows)
        OnChildWindowsClosed();
    m_ChildWindows = childWindows;
}

void CWidgetManager::NotePointer(const misc::Vector<int>& pos, unsigned modifiers)
{
    // m_PointerSeen keeps OnChildWindowsClosed from sending a move to a default point before any
    // pointer event has arrived.
    m_PointerSeen = true;
    m_Pointer = pos;
    m_PointerModifiers = modifiers;
}

void CWidgetManager::OnChildWindowsClosed()
{
    if (!m_PointerSeen)
        return;
    // Not recorded: a recording played back brings the pointer to the same place, and the windows
    // close at the same frames, so playback makes the same move by itself.
    DeliverMouseMove(m_Pointer, m_PointerModifiers);
}

void CWidgetManager::DeliverMouseMove(const misc::Vector<int>& pos, unsigned modifiers)
{
    // Each pass asks InputWindow again, because a handler in the routed pass may disable or drop
    // the main window; the broadcast pass then reaches whichever window takes input at that point,
    // or none.
    for (bool broadcast : {false, true}) {
        if (WindowPtr window = WindowPtr(InputWindow()))
            window->OnMouseMove(pos, modifiers, broadcast);
    }
}

void CWidgetManager::Draw(graphics::CRenderer& renderer)
{
    // A hidden main window is still drawn: it leaves out its own content itself.
    if (WindowPtr window = WindowPtr(InputWindow()))
        window->Draw(renderer);
}

void CWidgetManager::Reset()
{
    m_PendingWindow.reset();
    m_MainWindow.reset();
    m_ChildWindows = 0;
}

void CWidgetManager::SetScreenArea(const misc::Rect<float>& area, const misc::Vector<float>& scale)
{
    m_ScreenArea = area;
    m_Scale = scale;
}

void CWidgetManager::ReleaseMouseCapture()
{
    // The count is zeroed together with the release, so the next press in AddCapture starts a new
    // capture at 1.
    m_CaptureCount = 0;
    platform::CMouse::ReleaseCapture();
}

CBaseWindow* CWidgetManager::InputWindow() const
{
    if (!m_MainWindow || (m_MainWindow->GetFlags() & (CBaseWidget::FlagDisabled | CBaseWidget::FlagDead)))
        return nullptr;
    return m_MainWindow.get();
}

// The input entry points, which real input and playback both come through. While the recorder
// records, each appends its event first, so that a recording replays as the same calls.
// Handlers may replace, drop or disable the main window; each call holds the window it was made on.

void CWidgetManager::OnChar(uint16_t character, unsigned modifiers, int keyData)
{
    // The event is recorded before InputWindow is checked, so a recording also holds input that no
    // window took.
    replay::CRecord::Instance().RecordChar(character, modifiers, static_cast<uint32_t>(keyData));
    if (WindowPtr window = WindowPtr(InputWindow()))
        window->OnChar(character, modifiers, keyData, false);
}

void CWidgetManager::OnKeyDown(int key, unsigned modifiers, int keyData)
{
    // The key is stored in 16 bits; the ZQ_ codes run from 10000 to ZQ_OEM_2 and fit.
    replay::CRecord::Instance().RecordKeyDown(static_cast<uint16_t>(key), modifiers, static_cast<uint32_t>(keyData));
    if (WindowPtr window = WindowPtr(InputWindow()))
        window->OnKeyDown(key, modifiers, keyData, false);
}

void CWidgetManager::OnKeyUp(int key, unsigned modifiers, int keyData)
{
    replay::CRecord::Instance().RecordKeyUp(static_cast<uint16_t>(key), modifiers, static_cast<uint32_t>(keyData));
    if (WindowPtr window = WindowPtr(InputWindow()))
        window->OnKeyUp(key, modifiers, keyData, false);
}

void CWidgetManager::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers)
{
    replay::CRecord::Instance().RecordMouseMove(pos, modifiers);
    // The pointer is noted before delivery, so a later closing of a child window replays this
    // position even when no window took the move.
    NotePointer(pos, modifiers);
    DeliverMouseMove(pos, modifiers);
}

void CWidgetManager::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers)
{
    replay::CRecord::Instance().RecordMouseDown(pos, static_cast<uint16_t>(button), modifiers);
    NotePointer(pos, modifiers);
    for (bool broadcast : {false, true}) {
        if (WindowPtr window = WindowPtr(InputWindow()))
            window->OnMouseDown(pos, button, modifiers, broadcast);
    }
}

void CWidgetManager::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers)
{
    replay::CRecord::Instance().RecordMouseUp(pos, static_cast<uint16_t>(button), modifiers);
    NotePointer(pos, modifiers);
    for (bool broadcast : {false, true}) {
        if (WindowPtr window = WindowPtr(InputWindow()))
            window->OnMouseUp(pos, button, modifiers, broadcast);
    }
}

void CWidgetManager::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers)
{
    replay::CRecord::Instance().RecordDoubleClick(pos, modifiers);
    NotePointer(pos, modifiers);
    for (bool broadcast : {false, true}) {
        if (WindowPtr window = WindowPtr(InputWindow()))
            window->OnDoubleClick(pos, modifiers, broadcast);
    }
}

void CWidgetManager::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers)
{
    // Notches go into the file's 16 bits; playback reads them back signed.
    replay::CRecord::Instance().RecordMouseWheel(pos, static_cast<uint16_t>(delta), modifiers);
    NotePointer(pos, modifiers);
    for (bool broadcast : {false, true}) {
        if (WindowPtr window = WindowPtr(InputWindow()))
            window->OnMouseWheel(pos, delta, modifiers, broadcast);
    }
}

unsigned CWidgetManager::GetKeyboardState()
{
    // Reads the live keyboard state when called, whereas KeyModifiers reads the modifier flags
    // that the message carried.
    return ModifiersHeld([](int vk) { return platform::CKeyboardState::IsKeyDown(vk); });
}

unsigned CWidgetManager::KeyModifiers(const platform::Message& message)
{
    return ModifiersHeld(
        [&](int vk) { return platform::CKeyboardState::IsModifierDown(message.modifiers, vk); });
}

int CWidgetManager::TranslateVirtualKey(platform::WParam key)
{
    using namespace platform;
    // Digits and capital letters have virtual-key codes equal to their ASCII characters, so they
    // pass through unchanged; for example 'A' stays 65.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return static_cast<int>(key);
    // Function keys map by offset: VK_F5 is VK_F1 + 4 and becomes ZQ_F1 + 4, which is ZQ_F5.
    if (key >= static_cast<WParam>(VK_F1) && key <= static_cast<WParam>(VK_F12))
        return ZQ_F1 + static_cast<int>(key - VK_F1);
    switch (key) {
    case VK_LEFT: return ZQ_LEFT;
    case VK_RIGHT: return ZQ_RIGHT;
    case VK_UP: return ZQ_UP;
    case VK_DOWN: return ZQ_DOWN;
    case VK_HOME: return ZQ_HOME;
    case VK_END: return ZQ_END;
    case VK_PRIOR: return ZQ_PGUP;
    case VK_NEXT: return ZQ_PGDOWN;
    case VK_INSERT: return ZQ_INSERT;
    case VK_DELETE: return ZQ_DELETE;
    case VK_SPACE: return ZQ_SPACE;
    case VK_BACK: return ZQ_BACK;
    case VK_RETURN: return ZQ_RETURN;
    case VK_TAB: return ZQ_TAB;
    case VK_ESCAPE: return ZQ_ESC;
    case VK_OEM_2: return ZQ_OEM_2;
    default: return ZQ_NONE;
    }
}

misc::Vector<int> CWidgetManager::ScreenToGui(const misc::Vector<int>& clientPos) const
{
    // Without a main window, or with a zero scale that would divide by zero, the client point is
    // returned unchanged.
    if (!m_MainWindow || m_Scale.x == 0.0f || m_Scale.y == 0.0f)
        return clientPos;
    // Example: with the screen area at x 100 and scale 2, client x 300 becomes design x (300 -
    // 100) / 2 = 100, truncated toward zero, before the window adapts it.
    const misc::Vector<int> design(
        static_cast<int>(static_cast<float>(clientPos.x - static_cast<int>(m_ScreenArea.x)) / m_Scale.x),
        static_cast<int>(static_cast<float>(clientPos.y - static_cast<int>(m_ScreenArea.y)) / m_Scale.y));
    return m_MainWindow->AdaptPos(design);
}

unsigned CWidgetManager::MouseModifiers(const platform::Message& message)
{
    // Only Alt is taken from the message's modifier state; Shift and Control come from the MK_
    // flags that mouse messages carry in wParam.
    unsigned modifiers = KeyModifiers(message) & CBaseWidget::AltPressed;
    if (message.wParam & platform::MK_SHIFT)
        modifiers |= CBaseWidget::ShiftPressed;
    if (message.wParam & platform::MK_CONTROL)
        modifiers |= CBaseWidget::ControlPressed;
    return modifiers;
}

void CWidgetManager::AddCapture(int delta)
{
    // A button released without its press seen (pressed outside the window) must not leave the
    // count below zero, or the next press would release the capture instead of taking it.
    m_CaptureCount = m_CaptureCount + delta < 0 ? 0 : m_CaptureCount + delta;
    // Only the transitions act: the first held button (count 1) captures and the last release
    // (count 0) frees. For example, left down, right down, left up gives counts 1, 2, 1, and the
    // capture is kept.
    if (m_CaptureCount == 1)
        platform::CMouse::Capture();
    else if (m_CaptureCount == 0)
        ReleaseMouseCapture();
}

void CWidgetManager::HandleMouseMove(const platform::Message& message)
{
    const misc::Vector<int> client = ClientPoint(message.lParam);
    const float left = m_ScreenArea.x;
    const float top = m_ScreenArea.y;
    const float right = m_ScreenArea.x + m_ScreenArea.width;
    const float bottom = m_ScreenArea.y + m_ScreenArea.height;
    const float x = static_cast<float>(client.x);
    const float y = static_cast<float>(client.y);

    core::CApplication* app = core::g_Application;
    // Only in fullscreen is a pointer beyond the picture pulled back onto it; in a window the
    // point is just clamped to the picture's edge and delivered.
    const bool fullscreen = app && app->GetRenderer() && app->GetRenderer()->IsFullscreen();
    const bool outside = fullscreen && (x < left || x > right || y < top || y > bottom);
    // pos is the client point clamped to the picture rectangle; with an area from 0 to 800 wide, x
    // 850 becomes 800.
    const misc::Vector<int> pos(static_cast<int>(x < left ? left : (x > right ? right : x)),
                                static_cast<int>(y < top ? top : (y > bottom ? bottom : y)));
    if (outside) {
        // The pointer is put back on the picture; the move that causes brings the event.
        if (core::CSystemIntegration* system = app->GetSystemIntegration()) {
            misc::Vector<int> screen = pos;
            system->ClientToScreenPoint(screen);
            system->SetMousePos(screen);
        }
        return;
    }
    // The cursor is placed in design units without the main window's AdaptPos, which ScreenToGui
    // applies to the point the widgets receive.
    if (m_Scale.x != 0.0f && m_Scale.y != 0.0f) {
        CCursor::Instance().SetPosition(
            misc::Vector<int>(static_cast<int>(static_cast<float>(pos.x - static_cast<int>(left)) / m_Scale.x),
                              static_cast<int>(static_cast<float>(pos.y - static_cast<int>(top)) / m_Scale.y)));
    }
    OnMouseMove(ScreenToGui(pos), MouseModifiers(message));
    CCursor::Instance().UpdateShape();
}

void CWidgetManager::HandleMessage(const platform::Message& message)
{
    using namespace platform;
    // During playback the recorded events arrive through the On* entry points instead; live
    // messages are dropped, so they neither reach the widgets nor change the capture count.
    if (replay::CPlayback::Instance().IsPlaying())
        return;
    const uint32_t msg = message.msg;
    const WParam wParam = message.wParam;
    const LParam lParam = message.lParam;
    switch (msg) {
    case WM_MOUSEMOVE:
        HandleMouseMove(message);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // Right and middle double-clicks are delivered as plain presses; only the left button gets
        // OnDoubleClick.
        const int button = (msg == WM_LBUTTONDOWN)                              ? CBaseWidget::LeftButton
                           : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK) ? CBaseWidget::RightButton
                                                                                : CBaseWidget::MiddleButton;
        // Capture is counted before the widgets see the press, so a handler reading
        // GetCaptureCount finds this button included.
        AddCapture(1);
        OnMouseDown(ScreenToGui(ClientPoint(lParam)), button, MouseModifiers(message));
        break;
    }
    case WM_LBUTTONDBLCLK:
        // A left double-click also counts as a press for capture, which balances the WM_LBUTTONUP
        // that follows it.
        AddCapture(1);
        OnDoubleClick(ScreenToGui(ClientPoint(lParam)), MouseModifiers(message));
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const int button = msg == WM_LBUTTONUP   ? CBaseWidget::LeftButton
                           : msg == WM_RBUTTONUP ? CBaseWidget::RightButton
                                                 : CBaseWidget::MiddleButton;
        AddCapture(-1);
        OnMouseUp(ScreenToGui(ClientPoint(lParam)), button, MouseModifiers(message));
        break;
    }
    case WM_MOUSEWHEEL: {
        // The wheel's point is in screen coordinates, each word unsigned.
        misc::Vector<int> point(LoWord(static_cast<uintptr_t>(lParam)), HiWord(static_cast<uintptr_t>(lParam)));
        if (core::g_Application && core::g_Application->GetSystemIntegration())
            core::g_Application->GetSystemIntegration()->ScreenToClientPoint(point);
        // Delta is in notches: a raw delta of -240 with WHEEL_DELTA 120 gives -2; a partial step
        // smaller than 120 gives 0 and is still delivered.
        const int delta = GetWheelDeltaWParam(wParam) / WHEEL_DELTA;
        // Alt is not read for the wheel; Shift and Control come only from the key flags in wParam.
        unsigned modifiers = 0;
        if (GetKeyStateWParam(wParam) & MK_SHIFT)
            modifiers |= CBaseWidget::ShiftPressed;
        if (GetKeyStateWParam(wParam) & MK_CONTROL)
            modifiers |= CBaseWidget::ControlPressed;
        OnMouseWheel(ScreenToGui(point), delta, modifiers);
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // System key messages take the same path as ordinary ones, and any key outside the mapped
        // set arrives as ZQ_NONE.
        OnKeyDown(TranslateVirtualKey(wParam), KeyModifiers(message), static_cast<int>(lParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKeyUp(TranslateVirtualKey(wParam), KeyModifiers(message), static_cast<int>(lParam));
        break;
    case WM_CHAR:
        // The character code in wParam is cut to 16 bits, and lParam's key data passes through as
        // an int.
        OnChar(static_cast<uint16_t>(wParam), KeyModifiers(message), static_cast<int>(lParam));
        break;
    default:
        break;
    }
}

} // namespace zq::gui
