#pragma once

#include "engine/misc/String.h"

#include <cstdint>

namespace zq::misc::anim {

// One entry of the clips image's directory, which is sorted by name (100 bytes).
struct ClipDirectoryEntry
{
    String<char, 88> name;
    uint32_t offset = 0; // of the clip's block, from the start of the image
};

static_assert(sizeof(ClipDirectoryEntry) == 100, "layout of the clips image");

} // namespace zq::misc::anim
