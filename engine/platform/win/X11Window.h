#pragma once

#include "engine/platform/win/NativeWindow.h"

namespace zq::platform {

// The X server's side of a window of SDL's x11 driver, through the connection SDL opened.
class CX11Window : public CNativeWindow
{
public:
    bool GetClientSize(SDL_Window* window, misc::Vector<int>& size) override;
    bool HasWindowManager(SDL_Window* window) override;
    bool MoveResize(SDL_Window* window, const misc::Rect<int>& area) override;
};

} // namespace zq::platform
