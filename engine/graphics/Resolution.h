#pragma once

#include <cstdint>

namespace zq::graphics {

// A display mode.
struct Resolution {
    int32_t Width = 0;
    int32_t Height = 0;
    bool Bpp32 = false;

    Resolution() = default;
    Resolution(int32_t width, int32_t height, bool bpp32) : Width(width), Height(height), Bpp32(bpp32) {}
};

} // namespace zq::graphics
