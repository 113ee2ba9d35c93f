/*
 * Picks the display-server backend for the window code. A fake set by tests comes first.
 * Otherwise, one static X11 backend shared by every caller is returned, but only while SDL video
 * is running on the x11 driver; otherwise the result is null.
 */
#include "engine/platform/win/NativeWindow.h"

#include "engine/platform/win/X11Window.h"

#include <cstring>

namespace zq::platform {

namespace {

CNativeWindow* g_TestNative = nullptr;

} // namespace

CNativeWindow::~CNativeWindow() = default;

CNativeWindow* CNativeWindow::Get()
{
    if (g_TestNative)
        return g_TestNative;
    // With video stopped the driver name is null, so Get answers null.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "x11") != 0)
        return nullptr;
    static CX11Window x11;
    return &x11;
}

void CNativeWindow::SetForTests(CNativeWindow* native)
{
    g_TestNative = native;
}

} // namespace zq::platform
