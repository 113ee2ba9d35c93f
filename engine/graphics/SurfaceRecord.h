#pragma once

#include "engine/misc/String.h"

#include <cstdint>

namespace zq::graphics {

// The record of one picture file in the textures image (136 bytes): its path as declared, its
// size, format code and flags. Surfaces made at run time share an empty record.
struct SurfaceRecord {
    String<char, 120> path;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t format = 0;
    uint16_t flags = 0; // 0x10: the path contains "!nearest"

    static const SurfaceRecord& Empty()
    {
        static const SurfaceRecord empty;
        return empty;
    }
};

static_assert(sizeof(SurfaceRecord) == 136, "layout of the textures image");

} // namespace zq::graphics
