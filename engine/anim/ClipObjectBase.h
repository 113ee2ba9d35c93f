#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace zq::misc::anim {

// The description of one object of a clip as the clips image stores it (read in place): this
// common part of 276 bytes, then the kind data, the key points and the sound points. The size
// field covers all of it, so the next description starts at this one plus its size.
struct ClipObjectBase
{
    enum Kind : uint32_t
    {
        KindPath = 1,
        KindImage = 2,
        KindParticle = 3,
        KindClip = 4,
        KindText = 5,
    };
    enum Flip : uint32_t
    {
        FlipHorizontal = 1,
        FlipVertical = 2,
    };

    static constexpr uint32_t kCommonSize = 276;
    static constexpr uint32_t kMaxPoints = 255; // key, sound and path point counts are bytes

    struct KeyPoint
    {
        int32_t time = 0;          // ms
        float x = 0, y = 0;        // "p"
        float pathParameter = 0;   // "k": 0..1 along the path
        float contour[8] = {};     // "py"
        float angle = 0;           // "a"
        graphics::Color color{0u}; // "c"
        uint32_t flip = 0;         // "fl"
        uint32_t customFlags = 0;  // "cf"
        uint8_t interpolate = 0;   // "itpl": towards the next key
        uint8_t zero[3] = {};
    };

    struct SoundPoint
    {
        int32_t key = 0; // "k": time in ms
        String<char, 88> id;
    };

    uint32_t size = kCommonSize;
    uint32_t kind = 0;
    String<char, 88> id;
    float x = 0, y = 0;
    float contour[8] = {}; // "py": four points
    float angle = 0;       // radians
    graphics::Color color; // opaque white unless declared
    uint32_t flip = 0;
    uint32_t userFlags = 0;
    int32_t animationType = 0;      // 0 once, 1 loop, 2 ping-pong
    int32_t animationDirection = 0; // 0 forward, 1 backward
    String<char, 88> path;          // name of the path to follow
    uint8_t snap = 0;
    uint8_t additive = 0;
    uint8_t visible = 0;
    uint8_t keyCount = 0;
    uint8_t soundCount = 0;
    uint8_t zero[3] = {};

    // The size of the kind data: fixed per kind, 4 + 24 per point for a path, -1 for an unknown
    // kind. A path's size is read from its data, which must lie inside the description.
    int32_t GetTypeDataSize() const;
    // The kind data's size for a kind other than a path, -1 when unknown.
    static int32_t GetFixedTypeDataSize(uint32_t kind);

    void* GetTypeData() { return reinterpret_cast<uint8_t*>(this) + kCommonSize; }
    const void* GetTypeData() const { return reinterpret_cast<const uint8_t*>(this) + kCommonSize; }
    KeyPoint* GetKeyPoints();
    const KeyPoint* GetKeyPoints() const;
    SoundPoint* GetSounds();
    const SoundPoint* GetSounds() const;

    // The next description of the clip, null at the end marker.
    const ClipObjectBase* GetNext() const;
};

static_assert(sizeof(ClipObjectBase) == ClipObjectBase::kCommonSize, "layout of the clips image");
static_assert(offsetof(ClipObjectBase, x) == 104 && offsetof(ClipObjectBase, color) == 148 &&
                  offsetof(ClipObjectBase, path) == 172 && offsetof(ClipObjectBase, snap) == 268,
              "layout of the clips image");
static_assert(sizeof(ClipObjectBase::KeyPoint) == 72 && offsetof(ClipObjectBase::KeyPoint, color) == 52 &&
                  offsetof(ClipObjectBase::KeyPoint, interpolate) == 68,
              "layout of the clips image");
static_assert(sizeof(ClipObjectBase::SoundPoint) == 100, "layout of the clips image");

} // namespace zq::misc::anim
