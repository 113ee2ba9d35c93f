#include "engine/platform/win/KeyboardState.h"

#include "engine/platform/win/KeyCodes.h"
#include "engine/platform/win/VirtualKeys.h"

#include <SDL.h>

namespace zq::platform {

bool CKeyboardState::IsKeyDown(int vk)
{
    const SDL_Keymod mod = SDL_GetModState();
    switch (vk) {
    case VK_SHIFT:
        return (mod & KMOD_SHIFT) != 0;
    case VK_LSHIFT:
        return (mod & KMOD_LSHIFT) != 0;
    case VK_RSHIFT:
        return (mod & KMOD_RSHIFT) != 0;
    case VK_CONTROL:
        return (mod & KMOD_CTRL) != 0;
    case VK_LCONTROL:
        return (mod & KMOD_LCTRL) != 0;
    case VK_RCONTROL:
        return (mod & KMOD_RCTRL) != 0;
    case VK_MENU:
        return (mod & KMOD_ALT) != 0;
    case VK_LMENU:
        return (mod & KMOD_LALT) != 0;
    case VK_RMENU:
        return (mod & KMOD_RALT) != 0;
    default:
        break;
    }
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
    if (vk >= 'A' && vk <= 'Z')
        scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(vk - 'A' + 'a'));
    if (scancode == SDL_SCANCODE_UNKNOWN)
        scancode = ScancodeFromVirtualKey(vk);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return keys && static_cast<int>(scancode) < count && keys[scancode] != 0;
}

} // namespace zq::platform
