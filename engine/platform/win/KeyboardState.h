#pragma once

namespace zq::platform {

// Whether a key or mouse button is held (GetAsyncKeyState's high bit), by virtual-key code. Ctrl,
// Alt and Shift (VK_CONTROL, VK_MENU, VK_SHIFT and their left and right codes) come from SDL's
// modifier state, which SDL_SetModState also sets; other keys from SDL's keyboard state, as of the
// events read so far.
class CKeyboardState
{
public:
    static bool IsKeyDown(int vk);
};

} // namespace zq::platform
