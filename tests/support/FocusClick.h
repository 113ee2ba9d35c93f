#pragma once

#include <SDL.h>

namespace zqtest {

// What a window manager does when the user clicks a window of SDL's x11 driver that has not the
// focus: the focus goes elsewhere first, then the pointer is at the window's point, the window gets
// the focus, and the press and release of the left button follow at once. Sent through a connection
// of its own to the display the window is on; false when the window is not an X11 one.
bool ClickToFocus(SDL_Window* window, int x, int y);

} // namespace zqtest
