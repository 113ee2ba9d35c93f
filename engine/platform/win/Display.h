#pragma once

#include "engine/misc/Rect.h"

#include <vector>

namespace zq::platform {

struct DisplayMode
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // bits a pixel takes in memory: 32 for the 24-bit colour formats with padding
    int refreshRate = 0;  // Hz; 0 when unknown

    bool operator==(const DisplayMode& o) const
    {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel &&
               refreshRate == o.refreshRate;
    }
};

// The primary display. Every query needs SDL video running (CVideoSubsystem) and fails without it.
class CDisplay
{
public:
    // The mode the desktop runs in (EnumDisplaySettings with the current settings).
    static bool GetDesktopMode(DisplayMode& out);
    // The desktop without panels and docks, in screen coordinates (SPI_GETWORKAREA).
    static bool GetWorkArea(misc::Rect<int>& out);
    // The full-screen modes the display offers, largest first, without duplicates; empty on failure.
    static std::vector<DisplayMode> GetDisplayModes();
    // Keeps the screen saver and display power saving off while true (SetThreadExecutionState with
    // ES_DISPLAY_REQUIRED).
    static void KeepDisplayAwake(bool awake);
};

} // namespace zq::platform
