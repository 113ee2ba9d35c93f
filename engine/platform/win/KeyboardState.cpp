/*
 * Answers whether a key is held, by virtual-key code, from SDL's live state. Modifier codes become
 * SDL modifier bits that are tested against SDL's modifier state or against the bits a message
 * carries. Mouse-button codes read SDL's mouse state. Any other code is turned into a scancode and
 * looked up in SDL's keyboard array.
 */
#include "engine/platform/win/KeyboardState.h"

#include "engine/platform/win/KeyCodes.h"
#include "engine/platform/win/VirtualKeys.h"

#include <SDL.h>

#include <cstdint>

namespace zq::platform {

namespace {

// The SDL modifier bits of a modifier key's virtual-key code; none for the other keys.
uint16_t ModifierBits(int vk)
{
    // The generic codes map to both-side masks, so VK_SHIFT counts as down when either Shift is
    // held; the side-specific codes test one bit.
    switch (vk) {
    case VK_SHIFT: return KMOD_SHIFT;
    case VK_LSHIFT: return KMOD_LSHIFT;
    case VK_RSHIFT: return KMOD_RSHIFT;
    case VK_CONTROL: return KMOD_CTRL;
    case VK_LCONTROL: return KMOD_LCTRL;
    case VK_RCONTROL: return KMOD_RCTRL;
    case VK_MENU: return KMOD_ALT;
    case VK_LMENU: return KMOD_LALT;
    case VK_RMENU: return KMOD_RALT;
    default: return 0;
    }
}

} // namespace

bool CKeyboardState::IsModifierDown(uint16_t modifiers, int vk)
{
    return (modifiers & ModifierBits(vk)) != 0;
}

bool CKeyboardState::IsKeyDown(int vk)
{
    if (const uint16_t bits = ModifierBits(vk))
        return (SDL_GetModState() & bits) != 0;
    // Modifier codes were already answered above. Mouse and keyboard state are read only once
    // video is initialised.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    switch (vk) {
    case VK_LBUTTON:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
    default:
        break;
    }
    // Letters follow the layout, as KeyCodeFromSdl reads them.
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    // A letter is found through the current layout first; it falls back to its table position only
    // if the layout has no key for it.
    if (vk >= 'A' && vk <= 'Z')
        scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(vk - 'A' + 'a'));
    if (scancode == SDL_SCANCODE_UNKNOWN)
        scancode = ScancodeFromVirtualKey(vk);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // The scancode must be inside the array SDL reports before it is used as an index.
    return keys && static_cast<int>(scancode) < count && keys[scancode] != 0;
}

} // namespace zq::platform
