#pragma once

namespace zq::platform {

// The mouse capture: while captured, the windows of the program keep receiving mouse events when
// the pointer leaves them (SetCapture and ReleaseCapture). The pointer position is read and moved
// through the window (CPlatformWindow::GetMousePos).
class CMouse
{
public:
    // False when the video driver cannot capture (headless drivers); the program works on without.
    static bool Capture();
    static bool ReleaseCapture();
};

} // namespace zq::platform
