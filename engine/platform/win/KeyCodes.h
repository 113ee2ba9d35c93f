#pragma once

#include <SDL.h>

#include <cstdint>

namespace zq::platform {

// A key as Windows names it: virtual-key code, keyboard scan code (set 1) and whether the key
// belongs to the extended set (right Ctrl and Alt, the navigation block, keypad Enter and /).
struct KeyCode
{
    int vk = 0;
    uint8_t scanCode = 0;
    bool extended = false;
};

// The key of an SDL key event; vk 0 when the key has no virtual-key code (media keys and the like).
// Letters follow the keyboard layout, as on Windows; every other key follows its position. Keypad
// keys give the navigation keys while Num Lock is off.
KeyCode KeyCodeFromSdl(const SDL_Keysym& keysym);

// The SDL scancode of the key with that virtual-key code (the left one of a pair, the main block
// before the keypad); SDL_SCANCODE_UNKNOWN when there is none.
SDL_Scancode ScancodeFromVirtualKey(int vk);

} // namespace zq::platform
