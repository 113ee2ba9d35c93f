#include "engine/platform/win/X11Window.h"

// SDL's window-manager header brings Xlib's along with the x11 driver it was built with.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace zq::platform {

namespace {

// The display connection and the window, when the window is one of the x11 driver's.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow)
{
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

} // namespace

bool CX11Window::GetClientSize(SDL_Window* window, misc::Vector<int>& size)
{
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes attributes;
    if (!X11Of(window, display, xwindow) || !XGetWindowAttributes(display, xwindow, &attributes))
        return false;
    size = misc::Vector<int>(attributes.width, attributes.height);
    return true;
}

bool CX11Window::HasWindowManager(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes root;
    if (!X11Of(window, display, xwindow) || !XGetWindowAttributes(display, DefaultRootWindow(display), &root))
        return true;
    // A window manager is the one client that redirects the root's children's requests to itself;
    // the server lets only one select that, so the mask of all clients tells.
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool CX11Window::MoveResize(SDL_Window* window, const misc::Rect<int>& area)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, display, xwindow) || area.width <= 0 || area.height <= 0)
        return false;
    XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height));
    XRaiseWindow(display, xwindow);
    // Done before anyone asks the server for the size again.
    XSync(display, False);
    return true;
}

} // namespace zq::platform
