// A window of its own on the display DISPLAY names, through SDL's x11 driver: another window takes
// the focus, then the user clicks this one once (support/FocusClick.h). Prints the window's handle,
// then each message the pump gives until the button's release, or for three seconds at most:
// "message wParam x y" in decimal. Exits 1 when there is no such window or display.

#include "support/FocusClick.h"

#include "engine/platform/win/MessagePump.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/PlatformWindow.h"

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Under X11, SDL opens a D-Bus connection; the D-Bus library keeps process-wide blocks that only its
// own shutdown call frees, which SDL leaves to the program (tests/smoke/lsan.supp, for zqrun).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

int main()
{
    using namespace zq::platform;
    // Each line is the test's as it is printed, whatever ends the probe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CPlatformWindow window;
    CPlatformWindow::Params params;
    params.x = 20;
    params.y = 10;
    params.width = 200;
    params.height = 150;
    if (!window.Create(params)) {
        std::printf("no window: %s\n", window.GetError().c_str());
        return 1;
    }
    CMessagePump pump;
    Message m;
    while (pump.PeekMessage(m, true)) {
    }
    if (!zqtest::ClickToFocus(window.GetSdlWindow(), 30, 40)) {
        std::printf("not a window of the x11 driver\n");
        return 1;
    }
    std::printf("window %u\n", static_cast<unsigned>(window.GetHandle()));
    for (int i = 0; i < 300;) {
        if (!pump.PeekMessage(m, true)) {
            ::usleep(10000);
            ++i;
            continue;
        }
        if (m.window != window.GetHandle())
            continue;
        std::printf("%u %lu %d %d\n", static_cast<unsigned>(m.msg), static_cast<unsigned long>(m.wParam),
                    GetXLParam(m.lParam), GetYLParam(m.lParam));
        if (m.msg == WM_LBUTTONUP)
            break;
    }
    return 0;
}
