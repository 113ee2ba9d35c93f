#pragma once

#include "engine/graphics/UVRect.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace zq::graphics {

// The description of one texture: its frames and their animation. The same layout (220 bytes,
// then 16 bytes per frame rectangle, little-endian) is stored in the textures image, whose blocks
// the textures of declared images use in place.
struct TextureInfo {
    enum AnimationType : uint32_t {
        AnimNone = 0,
        AnimOnce = 1,
        AnimLoop = 2,
        AnimPingPong = 3,
        AnimBackwardLoop = 4,
        AnimBackwardPingPong = 5,
    };
    enum Flags : uint32_t {
        FlagGroupOnDemand = 0x1,
        FlagShared = 0x2, // the block lives in the textures image: shared, never freed
    };

    static constexpr size_t kHeaderSize = 220;
    static constexpr uint32_t kMaxFrames = 32;
    // Frame times are 16-bit fields: the longest animation they can describe.
    static constexpr int32_t kMaxTotalTime = 32767;

    String<char, 88> name;
    uint32_t animType = AnimNone;
    uint32_t flags = 0;
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    int16_t delays[kMaxFrames] = {};  // ms per frame; -1 ends a shorter list
    int8_t frameMap[kMaxFrames] = {}; // frame numbers in the order shown; -1 ends a shorter list
    uint32_t group = 0;               // offsets of the group and surface records in the image
    uint32_t surface = 0;
    uint8_t columns = 0;
    uint8_t rows = 0;
    uint8_t frameCount = 0; // entries of the delay list
    uint8_t mapLength = 0;  // entries of the frame map
    int16_t totalTime = 0;  // the delays of the frame map summed
    uint16_t rectCount = 0; // frame rectangles following the block

    UVRect* Rects() { return reinterpret_cast<UVRect*>(reinterpret_cast<uint8_t*>(this) + kHeaderSize); }
    const UVRect* Rects() const
    {
        return reinterpret_cast<const UVRect*>(reinterpret_cast<const uint8_t*>(this) + kHeaderSize);
    }
    size_t GetByteSize() const { return kHeaderSize + sizeof(UVRect) * rectCount; }

    // The display time of map entry i; 0 for an entry that names no frame of the delay list.
    int32_t MapDelay(uint32_t i) const;
    // Sets totalTime to the sum of the delays of the frame map. A sum the 16-bit field cannot hold
    // is clamped to 0..32767 with a log line; builders of texture descriptions call this.
    void UpdateTotalTime();

    // A zeroed block with room for the rectangles, to be freed with Free.
    static TextureInfo* Allocate(uint16_t rectCount);
    // A copy of the whole block, rectangles included.
    static TextureInfo* Clone(const TextureInfo& info);
    static void Free(TextureInfo* info);
};

static_assert(offsetof(TextureInfo, animType) == 96, "layout of the textures image");
static_assert(offsetof(TextureInfo, frameWidth) == 104, "layout of the textures image");
static_assert(offsetof(TextureInfo, delays) == 108, "layout of the textures image");
static_assert(offsetof(TextureInfo, frameMap) == 172, "layout of the textures image");
static_assert(offsetof(TextureInfo, group) == 204, "layout of the textures image");
static_assert(offsetof(TextureInfo, columns) == 212, "layout of the textures image");
static_assert(offsetof(TextureInfo, totalTime) == 216, "layout of the textures image");
static_assert(offsetof(TextureInfo, rectCount) == 218, "layout of the textures image");
static_assert(sizeof(TextureInfo) == TextureInfo::kHeaderSize, "layout of the textures image");

} // namespace zq::graphics
