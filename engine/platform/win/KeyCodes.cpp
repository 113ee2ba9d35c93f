/*
 * Maps SDL key events to Windows key identities through one static table, indexed by SDL scancode,
 * that gives each key's virtual-key code, set-1 scan code and extended flag. KeyCodeFromSdl finds
 * the entry by linear search, replaces the virtual-key code for keypad keys while Num Lock is off,
 * and then lets a Latin letter keysym override it. ScancodeFromVirtualKey searches the same table
 * by virtual-key code and returns the first match. Table order therefore decides which key wins
 * where several share a code: left Shift before right Shift, main Enter before keypad Enter, and
 * Backslash before the non-US hash key.
 */
#include "engine/platform/win/KeyCodes.h"

#include "engine/platform/win/VirtualKeys.h"

namespace zq::platform {

namespace {

struct KeyEntry
{
    // The lookup key of KeyCodeFromSdl; each scancode appears once in the table.
    SDL_Scancode sdl;
    // Not unique: left and right Ctrl, Alt and Shift, and both Enter keys, share one code, and
    // only the extended flag and scan code tell them apart.
    uint8_t vk;
    // Shared by pairs such as main Enter and keypad Enter (0x1C), and by keypad 8 and arrow Up
    // (0x48); the extended flag separates them.
    uint8_t scan;
    bool extended;
    // Zero means the key keeps vk either way. The keypad operator keys list their own code, so
    // they also keep it.
    uint8_t vkNumLockOff; // keypad keys only: the key they act as while Num Lock is off
};

// Keys by position on a US keyboard.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false, 0},
    {SDL_SCANCODE_1, '1', 0x02, false, 0},
    {SDL_SCANCODE_2, '2', 0x03, false, 0},
    {SDL_SCANCODE_3, '3', 0x04, false, 0},
    {SDL_SCANCODE_4, '4', 0x05, false, 0},
    {SDL_SCANCODE_5, '5', 0x06, false, 0},
    {SDL_SCANCODE_6, '6', 0x07, false, 0},
    {SDL_SCANCODE_7, '7', 0x08, false, 0},
    {SDL_SCANCODE_8, '8', 0x09, false, 0},
    {SDL_SCANCODE_9, '9', 0x0A, false, 0},
    {SDL_SCANCODE_0, '0', 0x0B, false, 0},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false, 0},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false, 0},
    {SDL_SCANCODE_Q, 'Q', 0x10, false, 0},
    {SDL_SCANCODE_W, 'W', 0x11, false, 0},
    {SDL_SCANCODE_E, 'E', 0x12, false, 0},
    {SDL_SCANCODE_R, 'R', 0x13, false, 0},
    {SDL_SCANCODE_T, 'T', 0x14, false, 0},
    {SDL_SCANCODE_Y, 'Y', 0x15, false, 0},
    {SDL_SCANCODE_U, 'U', 0x16, false, 0},
    {SDL_SCANCODE_I, 'I', 0x17, false, 0},
    {SDL_SCANCODE_O, 'O', 0x18, false, 0},
    {SDL_SCANCODE_P, 'P', 0x19, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false, 0},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false, 0},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false, 0},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false, 0},
    {SDL_SCANCODE_A, 'A', 0x1E, false, 0},
    {SDL_SCANCODE_S, 'S', 0x1F, false, 0},
    {SDL_SCANCODE_D, 'D', 0x20, false, 0},
    {SDL_SCANCODE_F, 'F', 0x21, false, 0},
    {SDL_SCANCODE_G, 'G', 0x22, false, 0},
    {SDL_SCANCODE_H, 'H', 0x23, false, 0},
    {SDL_SCANCODE_J, 'J', 0x24, false, 0},
    {SDL_SCANCODE_K, 'K', 0x25, false, 0},
    {SDL_SCANCODE_L, 'L', 0x26, false, 0},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false, 0},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false, 0},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false, 0},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false, 0},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false, 0},
    {SDL_SCANCODE_X, 'X', 0x2D, false, 0},
    {SDL_SCANCODE_C, 'C', 0x2E, false, 0},
    {SDL_SCANCODE_V, 'V', 0x2F, false, 0},
    {SDL_SCANCODE_B, 'B', 0x30, false, 0},
    {SDL_SCANCODE_N, 'N', 0x31, false, 0},
    {SDL_SCANCODE_M, 'M', 0x32, false, 0},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false, 0},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false, 0},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false, 0},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false, 0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false, VK_MULTIPLY},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false, 0},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false, 0},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false, 0},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false, 0},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false, 0},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false, 0},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false, 0},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false, 0},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false, 0},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false, 0},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false, 0},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true, 0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false, 0},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false, VK_PRIOR},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false, VK_SUBTRACT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false, VK_RIGHT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false, VK_ADD},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false, VK_NEXT},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false, VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false, VK_DELETE},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false, 0},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false, 0},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false, 0},
    {SDL_SCANCODE_F13, VK_F13 + 0, 0x64, false, 0},
    {SDL_SCANCODE_F14, VK_F13 + 1, 0x65, false, 0},
    {SDL_SCANCODE_F15, VK_F13 + 2, 0x66, false, 0},
    {SDL_SCANCODE_F16, VK_F13 + 3, 0x67, false, 0},
    {SDL_SCANCODE_F17, VK_F13 + 4, 0x68, false, 0},
    {SDL_SCANCODE_F18, VK_F13 + 5, 0x69, false, 0},
    {SDL_SCANCODE_F19, VK_F13 + 6, 0x6A, false, 0},
    {SDL_SCANCODE_F20, VK_F13 + 7, 0x6B, false, 0},
    {SDL_SCANCODE_F21, VK_F13 + 8, 0x6C, false, 0},
    {SDL_SCANCODE_F22, VK_F13 + 9, 0x6D, false, 0},
    {SDL_SCANCODE_F23, VK_F13 + 10, 0x6E, false, 0},
    {SDL_SCANCODE_F24, VK_F24, 0x76, false, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true, VK_RETURN},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true, 0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true, VK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true, 0},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true, 0},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false, 0},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true, 0},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true, 0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true, 0},
    {SDL_SCANCODE_END, VK_END, 0x4F, true, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true, 0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true, 0},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true, 0},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true, 0},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true, 0},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true, 0},
};

// Linear scan over the whole table. It returns nullptr for any scancode not listed, for example
// media keys.
const KeyEntry* FindByScancode(SDL_Scancode scancode)
{
    for (const KeyEntry& entry : kKeys) {
        if (entry.sdl == scancode)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Starts from a blank KeyCode (vk 0, scan 0, not extended), which is what an unlisted key returns
// unless its keysym is a letter.
KeyCode KeyCodeFromSdl(const SDL_Keysym& keysym)
{
    KeyCode key;
    const KeyEntry* entry = FindByScancode(keysym.scancode);
    if (entry) {
        key.vk = entry->vk;
        key.scanCode = entry->scan;
        key.extended = entry->extended;
        // Example: keypad 8 with KMOD_NUM clear gives VK_UP, but keeps scan 0x48 and is not
        // extended. It therefore still differs from the arrow Up key, which is 0x48 and extended.
        if (entry->vkNumLockOff && !(keysym.mod & KMOD_NUM))
            key.vk = entry->vkNumLockOff;
    }
    // Letter keys follow the layout (a French A sits where a US Q is); a layout without Latin
    // letters keeps the key's position.
    if (keysym.sym >= 'a' && keysym.sym <= 'z')
        key.vk = static_cast<int>(keysym.sym - 'a' + 'A');
    return key;
}

// Matches only the vk field and never vkNumLockOff, so VK_HOME gives the navigation-block Home and
// never keypad 7. Among duplicates the first entry wins: VK_SHIFT gives left Shift and VK_OEM_5
// gives Backslash.
SDL_Scancode ScancodeFromVirtualKey(int vk)
{
    for (const KeyEntry& entry : kKeys) {
        if (entry.vk == vk)
            return entry.sdl;
    }
    // Reached for every code with no entry, including 0, since no entry has vk 0.
    return SDL_SCANCODE_UNKNOWN;
}

} // namespace zq::platform
