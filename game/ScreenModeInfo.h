#pragma once

namespace tavo {

// The screen mode the player chose, shared by all profiles. Only the full-screen flag is stored.
struct ScreenModeInfo {
    int Width = 1024;
    int Height = 768;
    // 32-bit colour, as in zq::graphics::Resolution.
    bool Bpp32 = false;
    bool FullScreen = false;
};

} // namespace tavo
