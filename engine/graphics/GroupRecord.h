#pragma once

#include "engine/misc/String.h"

#include <cstdint>

namespace zq::graphics {

// The record of one group of declared textures in the textures image (104 bytes).
struct GroupRecord
{
    enum Flags : uint32_t
    {
        FlagOnDemand = 0x1, // the group's "flags" attribute names "load_on_demand"
    };

    String<char, 88> id;
    uint32_t flags = 0;
    uint32_t parent = 0; // offset of the enclosing group's record, 0 for a top-level group
};

static_assert(sizeof(GroupRecord) == 104, "layout of the textures image");

} // namespace zq::graphics
