#pragma once

#include "engine/misc/String.h"

#include <cstdint>

namespace zq::graphics {

// The opacity mask of one texture in the texture alpha cache (112 bytes). Its run list is a
// sequence of u16 runs elsewhere in the file: bits 0-14 a count of pixels, bit 15 their opacity.
struct AlphaRecord
{
    enum Order : uint8_t
    {
        OrderColumns = 0, // pixel (x, y) is number y + x * height; any value but 1 reads so
        OrderRows = 1,    // pixel (x, y) is number x + y * width
    };
    static constexpr uint16_t kOpaqueBit = 0x8000;
    static constexpr uint16_t kMaxRun = 0x7FFF;

    String<char, 88> name;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t runs = 0;     // offset of the run list from the start of the file
    uint32_t runBytes = 0; // its length in bytes
    uint8_t uniform = 0;   // non-zero: every pixel has the opacity in value, wherever asked
    uint8_t value = 0;
    uint8_t order = OrderRows;
    uint8_t reserved = 0;
};

static_assert(sizeof(AlphaRecord) == 112, "layout of the texture alpha cache");

} // namespace zq::graphics
