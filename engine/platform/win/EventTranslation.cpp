/*
 * Turns one SDL event into the window messages the rest of the engine reads, with wParam and
 * lParam packed the way the Windows messages carry them. TranslateEvent picks a translator by
 * event type. Keys, text, buttons, motion, wheel and window events each read what they need from
 * the event and from InputState, the caller's record of modifiers, buttons, client size and window
 * position. TranslateSdlEvent then stamps the modifiers on every message. An event with no
 * counterpart gives an empty list.
 */
#include "engine/platform/win/EventTranslation.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/win/KeyCodes.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <algorithm>
#include <string>

namespace zq::platform {

namespace {

using Messages = std::vector<Message>;

Message Make(WindowHandle window, uint32_t msg, WParam wParam, LParam lParam)
{
    Message m;
    m.window = window;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

uint32_t MouseKeyFlags(uint32_t buttons, uint16_t modifiers)
{
    uint32_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (buttons & SDL_BUTTON_X1MASK)
        flags |= MK_XBUTTON1;
    if (buttons & SDL_BUTTON_X2MASK)
        flags |= MK_XBUTTON2;
    // Only Shift and Ctrl have flags here; Alt never appears in the mouse key flags.
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// The character TranslateMessage makes of a key down that types no text; 0 when none.
uint32_t ControlCharacter(int vk, bool ctrl)
{
    // With Ctrl held, letters give 1 to 26 (Ctrl+A is 1, Ctrl+Z is 26) and a few other keys give
    // fixed codes. Any other key gives 0, and so no character message.
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z')
            return static_cast<uint32_t>(vk - 'A' + 1);
        switch (vk) {
        case VK_BACK:
            return 127;
        case VK_RETURN:
            return 10;
        case VK_ESCAPE:
            return 27;
        case VK_OEM_4:
            return 27;
        case VK_OEM_5:
            return 28;
        case VK_OEM_6:
            return 29;
        default:
            return 0;
        }
    }
    // Without Ctrl only these four keys give a character: 8, 9, 13 and 27.
    switch (vk) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

Messages TranslateKey(const SDL_KeyboardEvent& e)
{
    const KeyCode key = KeyCodeFromSdl(e.keysym);
    // A key with no virtual-key code gives no message at all.
    if (key.vk == 0)
        return {};
    const bool down = e.type == SDL_KEYDOWN;
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    // Alt without Ctrl makes system keys, and so do F10 and the release of Alt itself; with Ctrl
    // held Alt is part of an ordinary combination (Ctrl+Alt+P reaches the application as a key).
    const bool system = !ctrl && (alt || key.vk == VK_MENU || key.vk == VK_F10);

    // A repeat count of 1 in the low bits and the scan code from bit 16 up. A key up always
    // carries the repeat and up bits, and a held-down repeat carries the repeat bit alone.
    uint32_t bits = 1u | (static_cast<uint32_t>(key.scanCode) << 16);
    if (key.extended)
        bits |= KF_EXTENDED_BIT;
    if (alt)
        bits |= KF_ALTDOWN_BIT;
    if (!down)
        bits |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (e.repeat)
        bits |= KF_REPEAT_BIT;
    const LParam lParam = static_cast<LParam>(bits);

    Messages out;
    const uint32_t msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(Make(e.windowID, msg, static_cast<WParam>(key.vk), lParam));
    // Ctrl+Alt gives no character here, because what that combination types comes through
    // TranslateText. Alt+Enter, for one, gives WM_SYSKEYDOWN and then WM_SYSCHAR 13.
    if (down && !(ctrl && alt)) {
        const uint32_t c = ControlCharacter(key.vk, ctrl);
        if (c != 0)
            out.push_back(Make(e.windowID, alt ? WM_SYSCHAR : WM_CHAR, c, lParam));
    }
    return out;
}

Messages TranslateText(const SDL_TextInputEvent& e, const InputState& state)
{
    const bool ctrl = (state.modifiers & KMOD_CTRL) != 0;
    // The right Alt is AltGr on many layouts: what it types is ordinary text.
    const bool altGr = (state.modifiers & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool leftAlt = (state.modifiers & KMOD_LALT) != 0;
    // With Ctrl alone the key down already gave the control character, as TranslateMessage does.
    if (ctrl && !leftAlt && !altGr)
        return {};
    // Left Alt alone makes WM_SYSCHAR; text typed with AltGr or Ctrl+Alt is an ordinary WM_CHAR.
    const uint32_t msg = leftAlt && !ctrl && !altGr ? WM_SYSCHAR : WM_CHAR;
    // state.lastKeyLParam is used when it is set, else 1, a bare repeat count of 1.
    const LParam lParam = state.lastKeyLParam != 0 ? state.lastKeyLParam : 1;

    Messages out;
    // One message for each wide character of the converted text.
    for (wchar_t c : misc::Utf8ToWide(std::string(e.text))) {
        // Control characters come from key downs only, so they are never doubled.
        if (static_cast<uint32_t>(c) < 0x20 || c == 0x7F)
            continue;
        out.push_back(Make(e.windowID, msg, static_cast<WParam>(static_cast<uint32_t>(c)), lParam));
    }
    return out;
}

Messages TranslateButton(const SDL_MouseButtonEvent& e, const InputState& state)
{
    uint32_t down = 0;
    uint32_t up = 0;
    uint32_t dblclk = 0;
    int xbutton = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        down = WM_LBUTTONDOWN;
        up = WM_LBUTTONUP;
        dblclk = WM_LBUTTONDBLCLK;
        break;
    case SDL_BUTTON_RIGHT:
        down = WM_RBUTTONDOWN;
        up = WM_RBUTTONUP;
        dblclk = WM_RBUTTONDBLCLK;
        break;
    case SDL_BUTTON_MIDDLE:
        down = WM_MBUTTONDOWN;
        up = WM_MBUTTONUP;
        dblclk = WM_MBUTTONDBLCLK;
        break;
    case SDL_BUTTON_X1:
        down = WM_XBUTTONDOWN;
        up = WM_XBUTTONUP;
        dblclk = WM_XBUTTONDBLCLK;
        xbutton = XBUTTON1;
        break;
    case SDL_BUTTON_X2:
        down = WM_XBUTTONDOWN;
        up = WM_XBUTTONUP;
        dblclk = WM_XBUTTONDBLCLK;
        xbutton = XBUTTON2;
        break;
    default:
        return {};
    }
    const bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
    // The live mask may lag behind or run ahead of this event: this button's bit is the event's.
    uint32_t buttons = state.mouseButtons & ~SDL_BUTTON(e.button);
    if (pressed)
        buttons |= SDL_BUTTON(e.button);
    // Windows reports a double click for the second click and starts over with the third.
    const uint32_t msg = !pressed ? up : (e.clicks >= 2 && e.clicks % 2 == 0 ? dblclk : down);
    const WParam wParam = MakeWParam(static_cast<int>(MouseKeyFlags(buttons, state.modifiers)), xbutton);
    return {Make(e.windowID, msg, wParam, MakeLParam(e.x, e.y))};
}

Messages TranslateMotion(const SDL_MouseMotionEvent& e, const InputState& state)
{
    Messages out;
    // WM_SETCURSOR goes before the move, and only when the point lies inside the client size. Its
    // wParam is the window, and its lParam pairs HTCLIENT with WM_MOUSEMOVE.
    if (e.x >= 0 && e.y >= 0 && e.x < state.clientSize.x && e.y < state.clientSize.y)
        out.push_back(Make(e.windowID, WM_SETCURSOR, e.windowID, MakeLParam(HTCLIENT, WM_MOUSEMOVE)));
    out.push_back(
        Make(e.windowID, WM_MOUSEMOVE, MouseKeyFlags(e.state, state.modifiers), MakeLParam(e.x, e.y)));
    return out;
}

int WheelDelta(int notches)
{
    // Clamped to the signed 16-bit range, so a large count of notches saturates instead of
    // wrapping.
    return std::clamp(notches * WHEEL_DELTA, -32768, 32767);
}

Messages TranslateWheel(const SDL_MouseWheelEvent& e, const InputState& state)
{
    int dx = e.x;
    int dy = e.y;
    // A flipped wheel is turned back, so both settings report the same sense.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages.
    const LParam where = MakeLParam(state.windowPosition.x + e.mouseX, state.windowPosition.y + e.mouseY);
    const int keys = static_cast<int>(MouseKeyFlags(state.mouseButtons, state.modifiers));
    Messages out;
    // Vertical and horizontal motion go out as separate messages, vertical first; an event with
    // neither gives none.
    if (dy != 0)
        out.push_back(Make(e.windowID, WM_MOUSEWHEEL, MakeWParam(keys, WheelDelta(dy)), where));
    if (dx != 0)
        out.push_back(Make(e.windowID, WM_MOUSEHWHEEL, MakeWParam(keys, WheelDelta(dx)), where));
    return out;
}

Messages TranslateWindow(const SDL_WindowEvent& e, const InputState& state)
{
    const WindowHandle w = e.windowID;
    const LParam clientSize = MakeLParam(state.clientSize.x, state.clientSize.y);
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
        return {Make(w, WM_SHOWWINDOW, 1, 0)};
    case SDL_WINDOWEVENT_HIDDEN:
        return {Make(w, WM_SHOWWINDOW, 0, 0)};
    case SDL_WINDOWEVENT_EXPOSED:
        return {Make(w, WM_PAINT, 0, 0)};
    case SDL_WINDOWEVENT_MOVED:
        return {Make(w, WM_MOVE, 0, MakeLParam(e.data1, e.data2))};
    // The new size comes from data1 and data2, and its kind follows the state's maximized flag.
    // Minimizing sends a size of 0, while maximizing and restoring send the state's client size.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return {
            Make(w, WM_SIZE, state.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(e.data1, e.data2))};
    case SDL_WINDOWEVENT_MINIMIZED:
        return {Make(w, WM_SIZE, SIZE_MINIMIZED, 0)};
    case SDL_WINDOWEVENT_MAXIMIZED:
        return {Make(w, WM_SIZE, SIZE_MAXIMIZED, clientSize)};
    case SDL_WINDOWEVENT_RESTORED:
        return {Make(w, WM_SIZE, SIZE_RESTORED, clientSize)};
    // Gaining focus gives application activation, then window activation, then focus. Losing it
    // gives window deactivation, then application deactivation, then focus loss.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return {Make(w, WM_ACTIVATEAPP, 1, 0), Make(w, WM_ACTIVATE, WA_ACTIVE, 0),
                Make(w, WM_SETFOCUS, 0, 0)};
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return {Make(w, WM_ACTIVATE, WA_INACTIVE, 0), Make(w, WM_ACTIVATEAPP, 0, 0),
                Make(w, WM_KILLFOCUS, 0, 0)};
    case SDL_WINDOWEVENT_CLOSE:
        return {Make(w, WM_CLOSE, 0, 0)};
    default:
        return {};
    }
}

Messages TranslateEvent(const SDL_Event& event, const InputState& state)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(event.key);
    case SDL_TEXTINPUT:
        return TranslateText(event.text, state);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return TranslateButton(event.button, state);
    case SDL_MOUSEMOTION:
        return TranslateMotion(event.motion, state);
    case SDL_MOUSEWHEEL:
        return TranslateWheel(event.wheel, state);
    case SDL_WINDOWEVENT:
        return TranslateWindow(event.window, state);
    case SDL_QUIT:
        // SDL_QUIT names no window, so WM_QUIT goes to the state's main window.
        return {Make(state.mainWindow, WM_QUIT, 0, 0)};
    default:
        return {};
    }
}

} // namespace

std::vector<Message> TranslateSdlEvent(const SDL_Event& event, const InputState& state)
{
    Messages out = TranslateEvent(event, state);
    // A key event says which modifiers were held with it; the others have the state's.
    const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
    for (Message& m : out)
        m.modifiers = key ? event.key.keysym.mod : state.modifiers;
    return out;
}

} // namespace zq::platform
