#pragma once

// One input of the clips cache fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/clip_cache/ through it.

#include "engine/anim/ClipTypeData.h"
#include "engine/anim/ClipsLoader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

// Where the values read are summed to, so that reading them cannot be left out.
inline volatile uint32_t g_ClipCacheSink = 0;

// A stored float's bits: the cache may hold NaN or values past any integer type, which no conversion
// to an integer may see.
inline uint32_t ClipCacheFloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Loads the bytes as "properties/clips.bindump". An accepted image must keep every reader inside it:
// each clip found again by its name at its own block, each block's object walk ending at its end
// marker, each description's kind data, key points and sound points inside the description.
// Returns whether the cache was accepted; any memory fault or broken promise aborts.
inline bool CheckClipCacheInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::misc::anim;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CClipsLoader loader;
    if (!loader.LoadDump(copy.get(), size))
        return false;
    if (loader.IsOwned() || loader.GetSize() != size || loader.SaveDump())
        std::abort();
    const uint8_t* image = loader.GetImage();
    const CClipsImage view = loader.GetView();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < view.GetClipCount(); ++i) {
        const ClipDirectoryEntry& entry = view.GetDirectory()[i];
        const ClipBlock* block = loader.FindClip(entry.name);
        if (block != view.GetClip(entry.offset))
            std::abort();
        const uint8_t* blockStart = reinterpret_cast<const uint8_t*>(block);
        const uint8_t* blockEnd = blockStart + block->size;
        if (blockEnd > image + size || std::strcmp(block->name.c_str(), entry.name.c_str()) != 0)
            std::abort();
        sum += ClipCacheFloatBits(block->w);
        for (const ClipObjectBase* object = block->GetFirstObject(); object; object = object->GetNext()) {
            const uint8_t* start = reinterpret_cast<const uint8_t*>(object);
            const uint8_t* end = start + object->size;
            const int32_t typeSize = object->GetTypeDataSize();
            const uint8_t* sounds = reinterpret_cast<const uint8_t*>(object->GetSounds());
            if (typeSize < 0 || end + 4 > blockEnd ||
                sounds + sizeof(ClipObjectBase::SoundPoint) * object->soundCount != end)
                std::abort();
            sum += object->kind + object->id.length() + object->path.length();
            if (object->kind == ClipObjectBase::KindPath) {
                const auto* path = static_cast<const PathTypeData*>(object->GetTypeData());
                for (uint32_t p = 0; p < path->pointCount; ++p)
                    sum += ClipCacheFloatBits(path->GetPoints()[p].ay);
            } else if (object->kind == ClipObjectBase::KindText) {
                sum += static_cast<uint32_t>(
                    static_cast<const TextTypeData*>(object->GetTypeData())->text.length());
            }
            for (uint32_t k = 0; k < object->keyCount; ++k)
                sum += static_cast<uint32_t>(object->GetKeyPoints()[k].time) +
                       object->GetKeyPoints()[k].interpolate;
            for (uint32_t s = 0; s < object->soundCount; ++s)
                sum += std::strlen(object->GetSounds()[s].id.c_str());
        }
    }
    g_ClipCacheSink = sum;
    return true;
}

} // namespace zqfuzz
