#pragma once

#include <cstdint>

namespace zq::platform {

// Whether a key or mouse button is held (GetAsyncKeyState's high bit), by virtual-key code. Ctrl,
// Alt and Shift (VK_CONTROL, VK_MENU, VK_SHIFT and their left and right codes) come from SDL's
// modifier state, which SDL_SetModState also sets; other keys from SDL's keyboard state, as of the
// events read so far.
class CKeyboardState
{
public:
    static bool IsKeyDown(int vk);
    // Whether modifier bits (SDL_Keymod, as a message carries them) hold Ctrl, Alt or Shift, by the
    // same codes; false for any other key. Input is judged by what was held when it happened.
    static bool IsModifierDown(uint16_t modifiers, int vk);
};

} // namespace zq::platform
