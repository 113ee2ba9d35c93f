/*
 * Finds a clip's first object description right after its 116-byte block head; a zero size there
 * is the end marker.
 */
#include "engine/anim/ClipBlock.h"

#include <cstring>

namespace zq::misc::anim {

const ClipObjectBase* ClipBlock::GetFirstObject() const
{
    const uint8_t* first = reinterpret_cast<const uint8_t*>(this) + kHeaderSize;
    uint32_t firstSize;
    std::memcpy(&firstSize, first, sizeof(firstSize));
    return firstSize == 0 ? nullptr : reinterpret_cast<const ClipObjectBase*>(first);
}

} // namespace zq::misc::anim
