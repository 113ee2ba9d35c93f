#pragma once

#include "engine/misc/Vector.h"
#include "engine/platform/win/Message.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace zq::platform {

// What the translation needs besides the event itself: SDL's mouse, text and window events do not
// carry the modifiers, the other buttons held or where the window is. The message pump fills it
// from SDL's live state; tests fill it by hand.
struct InputState
{
    uint16_t modifiers = 0;           // SDL_Keymod bits
    uint32_t mouseButtons = 0;        // SDL_BUTTON() mask
    misc::Vector<int> windowPosition; // the event window's client origin in screen coordinates
    misc::Vector<int> clientSize;     // the event window's client size
    bool maximized = false;           // the event window is maximised
    WindowHandle mainWindow = 0;      // the window a quit request goes to
    LParam lastKeyLParam = 0;         // the last key down's lParam, which typed characters copy
};

// The window messages Windows would deliver for one SDL event, in Windows' order; none for events
// that have no counterpart. A pure function of its arguments.
//
// Keys: Alt without Ctrl (and F10) give WM_SYSKEYDOWN/UP, Ctrl+Alt ordinary key messages. Key downs
// also give the characters TranslateMessage makes of keys that type no text: 8, 9, 13 and 27 for
// Backspace, Tab, Enter and Escape, and 1 to 26 for Ctrl+A to Ctrl+Z. Typed text gives one WM_CHAR
// per code point (WM_SYSCHAR with the left Alt alone). Mouse: client coordinates in lParam, MK_
// flags in wParam, every second click of a series as a double click; the wheel gives 120 per notch
// and screen coordinates. Window events give WM_SIZE, WM_ACTIVATEAPP with WM_ACTIVATE and the focus
// messages, WM_PAINT, WM_MOVE, WM_SHOWWINDOW and WM_CLOSE; SDL_QUIT gives WM_QUIT. Every message
// carries the modifiers: a key event's own, the state's for the others.
std::vector<Message> TranslateSdlEvent(const SDL_Event& event, const InputState& state);

} // namespace zq::platform
