#pragma once

#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <SDL.h>

namespace zq::platform {

// What the display server itself holds of a window, below SDL's own numbers. SDL counts a
// full-screen request as carried out at once; with no window manager to carry it out (a bare X
// server, a kiosk) the window keeps its size, and SDL's numbers stay wrong since nothing tells it
// otherwise. Over SDL's x11 driver the server is asked (CX11Window); the other drivers have nothing
// below SDL to ask. Tests put a fake server in its place. Main thread only.
class CNativeWindow
{
public:
    virtual ~CNativeWindow();

    // The window's client size as the server has it; false when the server cannot tell.
    virtual bool GetClientSize(SDL_Window* window, misc::Vector<int>& size) = 0;
    // Whether a window manager runs on the window's screen: it is what carries out full-screen,
    // stacking and size requests.
    virtual bool HasWindowManager(SDL_Window* window) = 0;
    // Puts the window's client area on the rectangle (screen coordinates) above the other windows,
    // at once, as the window itself may when no window manager decides; false when it cannot.
    virtual bool MoveResize(SDL_Window* window, const misc::Rect<int>& area) = 0;

    // The one for the running video driver; null when there is nothing below SDL to ask.
    static CNativeWindow* Get();
    // Tests: the fake in place of the driver's (null: the driver's again). Not owned.
    static void SetForTests(CNativeWindow* native);
};

} // namespace zq::platform
