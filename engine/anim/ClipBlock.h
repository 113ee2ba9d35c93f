#pragma once

#include "engine/anim/ClipObjectBase.h"
#include "engine/misc/String.h"

#include <cstdint>

namespace zq::misc::anim {

// The head of one clip's block in the clips image. The object descriptions follow it one after the
// other; the block ends with a u32 0 (the end marker) included in its size.
struct ClipBlock
{
    static constexpr uint32_t kHeaderSize = 116;
    static constexpr uint32_t kMinSize = kHeaderSize + 4;

    uint32_t size = kHeaderSize;
    String<char, 88> name;
    float x = 0, y = 0, w = 0, h = 0; // the design rectangle

    // The first object description, null when the clip has none.
    const ClipObjectBase* GetFirstObject() const;
};

static_assert(sizeof(ClipBlock) == ClipBlock::kHeaderSize, "layout of the clips image");

} // namespace zq::misc::anim
