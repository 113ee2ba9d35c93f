/*
 * Imitates a window manager's click-to-focus on an SDL window of the x11 driver: it takes the
 * window's X11 handle from SDL and opens a display connection of its own. Through that connection
 * it moves the focus to the root, warps the pointer, gives the window the focus, then sends a left
 * press and release.
 */
#include "support/FocusClick.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace zqtest {

bool ClickToFocus(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    if (!display)
        return false;
    const Window target = info.info.x11.window;
    const Window root = DefaultRootWindow(display);
    XSetInputFocus(display, root, RevertToNone, CurrentTime);
    // Flushed and waited on before the pointer moves, so the focus has left the window before the
    // window gets it back.
    XSync(display, False);
    XWarpPointer(display, None, target, 0, 0, 0, 0, x, y);
    XSetInputFocus(display, target, RevertToParent, CurrentTime);
    for (const bool press : {true, false}) {
        XButtonEvent button{};
        button.type = press ? ButtonPress : ButtonRelease;
        button.display = display;
        button.window = target;
        button.root = root;
        button.time = CurrentTime;
        button.x = x;
        button.y = y;
        button.same_screen = True;
        button.button = Button1;
        // The release reports the first button as held while it happened, as a real release's
        // state does; the press reports none.
        button.state = press ? 0 : Button1Mask;
        XEvent event{};
        event.xbutton = button;
        XSendEvent(display, target, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace zqtest
