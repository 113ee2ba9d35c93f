#pragma once

#include "engine/misc/String.h"

#include <cstdint>

namespace zq::graphics {

// One entry of the textures image's index, which is sorted by name (104 bytes).
struct TextureIndexEntry
{
    String<char, 88> name;
    uint32_t info = 0;  // offset of the texture's TextureInfo block
    uint32_t group = 0; // offset of its group record, 0 for none
};

static_assert(sizeof(TextureIndexEntry) == 104, "layout of the textures image");

} // namespace zq::graphics
