/*
 * Locates the parts of a variable-length object description in the clips image: the 276-byte
 * common part, then kind data sized by kind (for a path, by its point count), then keyCount key
 * points, then soundCount sound points, each found by adding the sizes before it.
 */
#include "engine/anim/ClipObjectBase.h"

#include "engine/anim/ClipTypeData.h"

#include <cstring>

namespace zq::misc::anim {

int32_t ClipObjectBase::GetFixedTypeDataSize(uint32_t kind)
{
    switch (kind) {
    case KindImage:
        return sizeof(ImageTypeData);
    case KindParticle:
        return sizeof(ParticleTypeData);
    case KindClip:
        return sizeof(ClipTypeData);
    case KindText:
        return sizeof(TextTypeData);
    default:
        return -1;
    }
}

int32_t ClipObjectBase::GetTypeDataSize() const
{
    if (kind != KindPath)
        return GetFixedTypeDataSize(kind);
    const auto* data = static_cast<const PathTypeData*>(GetTypeData());
    // Example: a path of 3 points takes sizeof(PathTypeData) + 3 * sizeof(PathPoint) bytes before
    // its key points.
    return static_cast<int32_t>(sizeof(PathTypeData) + sizeof(PathPoint) * data->pointCount);
}

ClipObjectBase::KeyPoint* ClipObjectBase::GetKeyPoints()
{
    return reinterpret_cast<KeyPoint*>(static_cast<uint8_t*>(GetTypeData()) + GetTypeDataSize());
}

const ClipObjectBase::KeyPoint* ClipObjectBase::GetKeyPoints() const
{
    return reinterpret_cast<const KeyPoint*>(static_cast<const uint8_t*>(GetTypeData()) + GetTypeDataSize());
}

ClipObjectBase::SoundPoint* ClipObjectBase::GetSounds()
{
    // Sound points start right after the last key point.
    return reinterpret_cast<SoundPoint*>(GetKeyPoints() + keyCount);
}

const ClipObjectBase::SoundPoint* ClipObjectBase::GetSounds() const
{
    return reinterpret_cast<const SoundPoint*>(GetKeyPoints() + keyCount);
}

const ClipObjectBase* ClipObjectBase::GetNext() const
{
    const uint8_t* next = reinterpret_cast<const uint8_t*>(this) + size;
    // Only the four bytes of the end marker may follow the last description.
    uint32_t nextSize;
    // memcpy reads the size without assuming the next record is aligned.
    std::memcpy(&nextSize, next, sizeof(nextSize));
    return nextSize == 0 ? nullptr : reinterpret_cast<const ClipObjectBase*>(next);
}

} // namespace zq::misc::anim
