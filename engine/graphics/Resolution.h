/*
 * A display mode value: width, height and whether colour is 32-bit, compared field by field. Its
 * ordering lets a list of modes be sorted, with each size listed at 16-bit before 32-bit.
 */
#pragma once

#include <cstdint>

namespace zq::graphics {

// A display mode.
struct Resolution {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // False is 16-bit colour.
    bool Bpp32 = false;

    Resolution() = default;
    Resolution(uint32_t width, uint32_t height, bool bpp32) : Width(width), Height(height), Bpp32(bpp32) {}

    bool operator==(const Resolution& o) const { return Width == o.Width && Height == o.Height && Bpp32 == o.Bpp32; }
    bool operator!=(const Resolution& o) const { return !(*this == o); }
    // By width, then height, then 16-bit before 32-bit colour.
    bool operator<(const Resolution& o) const
    {
        if (Width != o.Width)
            return Width < o.Width;
        if (Height != o.Height)
            return Height < o.Height;
        return Bpp32 < o.Bpp32;
    }
};

} // namespace zq::graphics
