#include "support/TopWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zqtest {

namespace {

// A window listed may be gone when its name is read (a box closing): Xlib's default would end the
// test program for it.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int TopWindowWidth(const std::string& display, const std::string& title)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 0;
    const auto previous = XSetErrorHandler(IgnoreError);
    int width = 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && width == 0; ++i) {
            // The name's bytes, whatever encoding the property is of: the titles looked for are ASCII.
            XTextProperty name{};
            XWindowAttributes attributes;
            if (XGetWMName(x, children[i], &name) && name.value &&
                title == std::string(reinterpret_cast<const char*>(name.value), name.nitems) &&
                XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
                width = attributes.width;
            if (name.value)
                XFree(name.value);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    return width;
}

} // namespace zqtest
