/*
 * Table-driven tests that feed hand-built SDL events, with a chosen InputState, into
 * TranslateSdlEvent and compare the Windows-style messages it returns against an expected list.
 * The helper functions build each kind of SDL event addressed to kWindow. State fixes the window
 * position at (100, 50), the client size at 800 x 600, the main window and the last key's lParam,
 * so expected values can be worked out by hand. The parameterised test reduces every returned
 * Message to msg, wParam, lParam and window, checks that its result is 0, and compares the whole
 * list in order. Two further tests pin down the word-packing helpers and the clamping of the wheel
 * delta.
 */
#include "engine/platform/win/EventTranslation.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace zq::platform;

namespace {

// Window ID given to every built event; Expect uses it as the default target, so rows name a
// window only when it differs.
constexpr WindowHandle kWindow = 7;
// Kept different from kWindow so the Quit row can show that its message goes to the main window
// rather than to an event window.
constexpr WindowHandle kMainWindow = 3;

// The part of a Message that rows compare; result is checked separately in the test body.
struct Expect
{
    uint32_t msg;
    WParam wParam;
    LParam lParam;
    WindowHandle window = kWindow;

    // Lets EXPECT_EQ compare whole vectors of expectations, with order and length both
    // significant.
    bool operator==(const Expect& o) const
    {
        return msg == o.msg && wParam == o.wParam && lParam == o.lParam && window == o.window;
    }
};

// Found by gtest through argument-dependent lookup, so a failing comparison prints codes in hex
// and the window number in decimal.
void PrintTo(const Expect& e, std::ostream* os)
{
    *os << std::hex << "{msg 0x" << e.msg << ", wParam 0x" << e.wParam << ", lParam 0x" << e.lParam
        << ", window " << std::dec << e.window << "}";
}

// Key message lParam: repeat count 1, the scan code and the flag bits.
LParam KeyBits(uint32_t scan, uint32_t flags = 0)
{
    // Repeat count 1 in the low word, scan code from bit 16, flags ORed on top; for example
    // KeyBits(0x19) gives 0x00190001.
    return static_cast<LParam>(1u | (scan << 16) | flags);
}

// The key state follows the event type; a nonzero repeat marks an auto-repeat, which the rows
// expect to show as KF_REPEAT_BIT in the lParam.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = kWindow;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    return Key(SDL_KEYDOWN, scancode, sym, mod, repeat);
}

SDL_Event Up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    return Key(SDL_KEYUP, scancode, sym, mod);
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    // At most size minus one bytes are copied and the zeroed event keeps the last byte 0, so the
    // text always ends; a longer string is cut short.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

// clicks is SDL's running click count; the rows expect counts 2 and 4 to become double-click
// messages and counts 1 and 3 plain button-down messages.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// state carries SDL's button mask, which the rows expect to turn into MK_ flags in the wParam.
SDL_Event Motion(Sint32 x, Sint32 y, Uint32 buttons)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = kWindow;
    e.motion.state = buttons;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The pointer is fixed at client point (30, 40); added to State's window position (100, 50) this
// gives the screen point (130, 90) that every wheel row expects.
SDL_Event Wheel(Sint32 x, Sint32 y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = kWindow;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.mouseX = 30;
    e.wheel.mouseY = 40;
    return e;
}

// data1 and data2 carry the new size for SIZE_CHANGED and the new position for MOVED; the other
// window events leave them at 0.
SDL_Event Window(Uint8 event, Sint32 data1 = 0, Sint32 data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWindow;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// No window ID is set, so the translation must choose the target itself; the Quit row expects
// kMainWindow.
SDL_Event Quit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// The 800 x 600 client size decides whether a move counts as over the client area: (799, 599) is
// inside, (-5, 600) is not. lastKey is the lParam that text events copy, and 0 stands for no key
// seen yet.
InputState State(Uint16 modifiers = KMOD_NONE, Uint32 buttons = 0, LParam lastKey = 0)
{
    InputState s;
    s.modifiers = modifiers;
    s.mouseButtons = buttons;
    s.windowPosition = zq::misc::Vector<int>(100, 50);
    s.clientSize = zq::misc::Vector<int>(800, 600);
    s.mainWindow = kMainWindow;
    s.lastKeyLParam = lastKey;
    return s;
}

// One table case; name becomes the generated test name.
struct Row
{
    const char* name;
    SDL_Event event;
    InputState state;
    std::vector<Expect> expected;
};

// Prints just the name, so a failure does not dump the SDL_Event union byte by byte.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// Both left modifiers together; the rows show that with Ctrl held, Alt no longer turns keys into
// system keys.
const Uint16 kCtrlAlt = KMOD_LCTRL | KMOD_LALT;
// lParam for the P key with the Alt flag, shared by the key-down row and the system-character row
// that follows it.
const LParam kAltP = KeyBits(0x19, KF_ALTDOWN_BIT);

// clang-format off
std::vector<Row> Rows()
{
    // Each expected list is compared in order, so rows with two entries also fix that the
    // character message comes after its key message; an empty list means the event yields no
    // message at all.
    return {
        // Ctrl+Alt combinations are ordinary keys (the playback toggle listens for them) and type nothing.
        {"CtrlAltP", Down(SDL_SCANCODE_P, 'p', kCtrlAlt), State(kCtrlAlt), {{WM_KEYDOWN, 'P', kAltP}}},
        {"CtrlAltF1", Down(SDL_SCANCODE_F1, SDLK_F1, kCtrlAlt), State(kCtrlAlt),
         {{WM_KEYDOWN, VK_F1, KeyBits(0x3B, KF_ALTDOWN_BIT)}}},
        {"CtrlAltPUp", Up(SDL_SCANCODE_P, 'p', kCtrlAlt), State(kCtrlAlt),
         {{WM_KEYUP, 'P', KeyBits(0x19, KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT)}}},
        // Alt alone gives system keys, and the letter typed with it a system character.
        {"AltP", Down(SDL_SCANCODE_P, 'p', KMOD_LALT), State(KMOD_LALT), {{WM_SYSKEYDOWN, 'P', kAltP}}},
        {"AltPText", Text("p"), State(KMOD_LALT, 0, kAltP), {{WM_SYSCHAR, 'p', kAltP}}},
        {"AltPUp", Up(SDL_SCANCODE_P, 'p', KMOD_LALT), State(KMOD_LALT),
         {{WM_SYSKEYUP, 'P', KeyBits(0x19, KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT)}}},
        {"AltKeyDown", Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), State(KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, KF_ALTDOWN_BIT)}}},
        {"AltKeyUp", Up(SDL_SCANCODE_LALT, SDLK_LALT), State(),
         {{WM_SYSKEYUP, VK_MENU, KeyBits(0x38, KF_REPEAT_BIT | KF_UP_BIT)}}},
        {"AltKeyDownWithCtrlHeld", Down(SDL_SCANCODE_LALT, SDLK_LALT, kCtrlAlt), State(kCtrlAlt),
         {{WM_KEYDOWN, VK_MENU, KeyBits(0x38, KF_ALTDOWN_BIT)}}},
        {"AltEnter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), State(KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_RETURN, KeyBits(0x1C, KF_ALTDOWN_BIT)}, {WM_SYSCHAR, 13, KeyBits(0x1C, KF_ALTDOWN_BIT)}}},
        {"F10", Down(SDL_SCANCODE_F10, SDLK_F10), State(), {{WM_SYSKEYDOWN, VK_F10, KeyBits(0x44)}}},
        {"CtrlF10", Down(SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL), State(KMOD_LCTRL), {{WM_KEYDOWN, VK_F10, KeyBits(0x44)}}},
        // Ctrl+letter types the control character from the key; SDL's text for it is not doubled.
        {"CtrlP", Down(SDL_SCANCODE_P, 'p', KMOD_LCTRL), State(KMOD_LCTRL),
         {{WM_KEYDOWN, 'P', KeyBits(0x19)}, {WM_CHAR, 16, KeyBits(0x19)}}},
        {"CtrlShiftA", Down(SDL_SCANCODE_A, 'a', KMOD_RCTRL | KMOD_LSHIFT), State(KMOD_RCTRL | KMOD_LSHIFT),
         {{WM_KEYDOWN, 'A', KeyBits(0x1E)}, {WM_CHAR, 1, KeyBits(0x1E)}}},
        {"CtrlPText", Text("p"), State(KMOD_LCTRL), {}},
        {"CtrlEnter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), State(KMOD_LCTRL),
         {{WM_KEYDOWN, VK_RETURN, KeyBits(0x1C)}, {WM_CHAR, 10, KeyBits(0x1C)}}},
        {"CtrlDigitTypesNothing", Down(SDL_SCANCODE_1, '1', KMOD_LCTRL), State(KMOD_LCTRL), {{WM_KEYDOWN, '1', KeyBits(0x02)}}},
        // Keys that type no text give the characters TranslateMessage makes of them.
        {"Backspace", Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), State(),
         {{WM_KEYDOWN, VK_BACK, KeyBits(0x0E)}, {WM_CHAR, 8, KeyBits(0x0E)}}},
        {"Tab", Down(SDL_SCANCODE_TAB, SDLK_TAB), State(), {{WM_KEYDOWN, VK_TAB, KeyBits(0x0F)}, {WM_CHAR, 9, KeyBits(0x0F)}}},
        {"ShiftTab", Down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), State(KMOD_LSHIFT),
         {{WM_KEYDOWN, VK_TAB, KeyBits(0x0F)}, {WM_CHAR, 9, KeyBits(0x0F)}}},
        {"Enter", Down(SDL_SCANCODE_RETURN, SDLK_RETURN), State(),
         {{WM_KEYDOWN, VK_RETURN, KeyBits(0x1C)}, {WM_CHAR, 13, KeyBits(0x1C)}}},
        {"KeypadEnter", Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), State(KMOD_NUM),
         {{WM_KEYDOWN, VK_RETURN, KeyBits(0x1C, KF_EXTENDED_BIT)}, {WM_CHAR, 13, KeyBits(0x1C, KF_EXTENDED_BIT)}}},
        {"Escape", Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), State(),
         {{WM_KEYDOWN, VK_ESCAPE, KeyBits(0x01)}, {WM_CHAR, 27, KeyBits(0x01)}}},
        {"EscapeRepeat", Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 1), State(),
         {{WM_KEYDOWN, VK_ESCAPE, KeyBits(0x01, KF_REPEAT_BIT)}, {WM_CHAR, 27, KeyBits(0x01, KF_REPEAT_BIT)}}},
        {"EscapeUpTypesNothing", Up(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), State(),
         {{WM_KEYUP, VK_ESCAPE, KeyBits(0x01, KF_REPEAT_BIT | KF_UP_BIT)}}},
        // Key codes: letters by layout, the rest by position; extended keys marked.
        {"LetterRepeat", Down(SDL_SCANCODE_A, 'a', KMOD_NONE, 1), State(), {{WM_KEYDOWN, 'A', KeyBits(0x1E, KF_REPEAT_BIT)}}},
        {"FrenchA", Down(SDL_SCANCODE_Q, 'a'), State(), {{WM_KEYDOWN, 'A', KeyBits(0x10)}}},
        {"CyrillicKeepsPosition", Down(SDL_SCANCODE_F, 0x0430), State(), {{WM_KEYDOWN, 'F', KeyBits(0x21)}}},
        {"Slash", Down(SDL_SCANCODE_SLASH, '/'), State(), {{WM_KEYDOWN, VK_OEM_2, KeyBits(0x35)}}},
        {"Space", Down(SDL_SCANCODE_SPACE, ' '), State(), {{WM_KEYDOWN, VK_SPACE, KeyBits(0x39)}}},
        {"Left", Down(SDL_SCANCODE_LEFT, SDLK_LEFT), State(), {{WM_KEYDOWN, VK_LEFT, KeyBits(0x4B, KF_EXTENDED_BIT)}}},
        {"PageDown", Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), State(), {{WM_KEYDOWN, VK_NEXT, KeyBits(0x51, KF_EXTENDED_BIT)}}},
        {"Delete", Down(SDL_SCANCODE_DELETE, SDLK_DELETE), State(), {{WM_KEYDOWN, VK_DELETE, KeyBits(0x53, KF_EXTENDED_BIT)}}},
        {"F12", Down(SDL_SCANCODE_F12, SDLK_F12), State(), {{WM_KEYDOWN, VK_F12, KeyBits(0x58)}}},
        {"RightCtrl", Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), State(KMOD_RCTRL),
         {{WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, KF_EXTENDED_BIT)}}},
        {"RightShift", Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT), State(KMOD_RSHIFT), {{WM_KEYDOWN, VK_SHIFT, KeyBits(0x36)}}},
        {"Keypad7NumLock", Down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), State(KMOD_NUM), {{WM_KEYDOWN, VK_NUMPAD7, KeyBits(0x47)}}},
        {"Keypad7IsHomeWithoutNumLock", Down(SDL_SCANCODE_KP_7, SDLK_KP_7), State(), {{WM_KEYDOWN, VK_HOME, KeyBits(0x47)}}},
        {"UnknownKey", Down(SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT), State(), {}},
        // Typed text: one character per code point, the last key down's lParam copied.
        {"Text", Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), State(KMOD_LSHIFT, 0, KeyBits(0x1E)),
         {{WM_CHAR, 'a', KeyBits(0x1E)}, {WM_CHAR, 0xE9, KeyBits(0x1E)}, {WM_CHAR, 0x20AC, KeyBits(0x1E)}, {WM_CHAR, 0x1F600, KeyBits(0x1E)}}},
        {"TextWithoutKey", Text("z"), State(), {{WM_CHAR, 'z', 1}}},
        {"AltGrText", Text("@"), State(KMOD_RALT), {{WM_CHAR, '@', 1}}},
        // Mouse buttons: client point in lParam, buttons and modifiers in wParam.
        {"LeftDown", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20), State(KMOD_LSHIFT),
         {{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(10, 20)}}},
        {"LeftDoubleClick", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 10, 20), State(KMOD_LCTRL),
         {{WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MakeLParam(10, 20)}}},
        {"LeftThirdClickStartsOver", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 10, 20), State(),
         {{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20)}}},
        {"LeftFourthClick", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 10, 20), State(),
         {{WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(10, 20)}}},
        {"LeftUpWithRightHeld", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20), State(0, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK),
         {{WM_LBUTTONUP, MK_RBUTTON, MakeLParam(10, 20)}}},
        {"RightDown", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, 0), State(), {{WM_RBUTTONDOWN, MK_RBUTTON, 0}}},
        {"RightDoubleClick", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 1, 2), State(), {{WM_RBUTTONDBLCLK, MK_RBUTTON, MakeLParam(1, 2)}}},
        {"RightUp", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 1, 2), State(0, SDL_BUTTON_RMASK), {{WM_RBUTTONUP, 0, MakeLParam(1, 2)}}},
        {"MiddleDown", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 3, 4), State(), {{WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(3, 4)}}},
        {"MiddleDoubleClick", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, 3, 4), State(), {{WM_MBUTTONDBLCLK, MK_MBUTTON, MakeLParam(3, 4)}}},
        {"MiddleUp", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 3, 4), State(), {{WM_MBUTTONUP, 0, MakeLParam(3, 4)}}},
        {"X2Down", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 1, 5, 6), State(),
         {{WM_XBUTTONDOWN, MakeWParam(MK_XBUTTON2, XBUTTON2), MakeLParam(5, 6)}}},
        // Moves: the cursor is asked for first while the pointer is over the client area.
        {"MoveInside", Motion(5, 6, SDL_BUTTON_LMASK), State(),
         {{WM_SETCURSOR, kWindow, MakeLParam(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 6)}}},
        {"MoveOnLastPixel", Motion(799, 599, 0), State(KMOD_LCTRL),
         {{WM_SETCURSOR, kWindow, MakeLParam(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, MK_CONTROL, MakeLParam(799, 599)}}},
        {"CapturedMoveOutside", Motion(-5, 600, SDL_BUTTON_LMASK), State(), {{WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-5, 600)}}},
        // Wheel: 120 per notch, screen coordinates.
        {"WheelUp", Wheel(0, 1), State(KMOD_LCTRL), {{WM_MOUSEWHEEL, MakeWParam(MK_CONTROL, 120), MakeLParam(130, 90)}}},
        {"WheelDownTwo", Wheel(0, -2), State(0, SDL_BUTTON_LMASK), {{WM_MOUSEWHEEL, MakeWParam(MK_LBUTTON, -240), MakeLParam(130, 90)}}},
        {"WheelFlipped", Wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED), State(), {{WM_MOUSEWHEEL, MakeWParam(0, -120), MakeLParam(130, 90)}}},
        {"WheelHorizontal", Wheel(-1, 0), State(), {{WM_MOUSEHWHEEL, MakeWParam(0, -120), MakeLParam(130, 90)}}},
        // Window events.
        {"FocusGained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), State(),
         {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}}},
        {"FocusLost", Window(SDL_WINDOWEVENT_FOCUS_LOST), State(),
         {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0}, {WM_KILLFOCUS, 0, 0}}},
        {"Minimised", Window(SDL_WINDOWEVENT_MINIMIZED), State(), {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"Restored", Window(SDL_WINDOWEVENT_RESTORED), State(), {{WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)}}},
        {"Maximised", Window(SDL_WINDOWEVENT_MAXIMIZED), State(), {{WM_SIZE, SIZE_MAXIMIZED, MakeLParam(800, 600)}}},
        {"Resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), State(), {{WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768)}}},
        {"Moved", Window(SDL_WINDOWEVENT_MOVED, 12, 34), State(), {{WM_MOVE, 0, MakeLParam(12, 34)}}},
        {"Exposed", Window(SDL_WINDOWEVENT_EXPOSED), State(), {{WM_PAINT, 0, 0}}},
        {"Shown", Window(SDL_WINDOWEVENT_SHOWN), State(), {{WM_SHOWWINDOW, 1, 0}}},
        {"Close", Window(SDL_WINDOWEVENT_CLOSE), State(), {{WM_CLOSE, 0, 0}}},
        {"EnterHasNoMessage", Window(SDL_WINDOWEVENT_ENTER), State(), {}},
        {"QuitGoesToTheMainWindow", Quit(), State(), {{WM_QUIT, 0, 0, kMainWindow}}},
    };
}
// clang-format on

class Translation : public ::testing::TestWithParam<Row>
{
};

// Runs once per row, under the name returned by the generator below.
TEST_P(Translation, GivesTheWindowsMessages)
{
    const Row& row = GetParam();
    std::vector<Expect> got;
    // TranslateSdlEvent returns a sequence of messages; the loop covers events that produce none,
    // one or several.
    for (const Message& m : TranslateSdlEvent(row.event, row.state)) {
        // No translated message is expected to carry a result value.
        EXPECT_EQ(m.result, 0);
        // The window is copied as well, so a message sent to the wrong window fails the comparison
        // even when its codes match.
        got.push_back({m.msg, m.wParam, m.lParam, m.window});
    }
    EXPECT_EQ(got, row.expected);
}

// The lambda turns each row's name into the test name; gtest needs such names to be unique and
// made only of letters, digits and underscores, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Events, Translation, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// Covers the packing helpers on their own, apart from any event.
TEST(MessagePacking, WordsAreSixteenBitsAndCoordinatesSigned)
{
    const LParam p = MakeLParam(-5, 700);
    // -5 becomes the low word 0xFFFB and 700 the high word 0x02BC, giving 0x02BCFFFB with nothing
    // set above bit 31.
    EXPECT_EQ(p, static_cast<LParam>(0x02BCFFFB)); // zero-extended, as on 64-bit Windows
    // GetXLParam and GetYLParam sign-extend each 16-bit word, so -5 comes back negative rather
    // than as 65531.
    EXPECT_EQ(GetXLParam(p), -5);
    EXPECT_EQ(GetYLParam(p), 700);
    // The two ends of the signed 16-bit range survive packing and unpacking unchanged.
    EXPECT_EQ(GetXLParam(MakeLParam(32767, -32768)), 32767);
    EXPECT_EQ(GetYLParam(MakeLParam(32767, -32768)), -32768);

    // The key-state flags go in the low word and the wheel delta in the high word; -240 is two
    // notches toward the user.
    const WParam w = MakeWParam(MK_SHIFT | MK_LBUTTON, -240);
    EXPECT_EQ(GetWheelDeltaWParam(w), -240);
    EXPECT_EQ(GetKeyStateWParam(w), MK_SHIFT | MK_LBUTTON);
    // LoWord and HiWord split a 32-bit value into its two 16-bit halves.
    EXPECT_EQ(LoWord(0x12345678u), 0x5678);
    EXPECT_EQ(HiWord(0x12345678u), 0x1234);
}

TEST(MessagePacking, WheelDeltaSaturatesInsteadOfWrapping)
{
    // 400 notches at 120 each would be 48000, which does not fit in a signed 16-bit word and would
    // wrap to -17536; the translation is expected to clamp it to 32767 instead.
    const auto messages = TranslateSdlEvent(Wheel(0, 400), State());
    // A single wheel event must still yield exactly one message, even when its delta is clamped.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(GetWheelDeltaWParam(messages[0].wParam), 32767);
}

} // namespace
