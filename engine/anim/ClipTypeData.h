#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace zq::misc::anim {

// The kind data of the clip object descriptions, as the clips image stores them right after an
// object's common part. Plain little-endian records, read in place.

// One point of a path: the point itself and its two control points.
struct PathPoint
{
    float x1 = 0, y1 = 0; // "p1"
    float x2 = 0, y2 = 0; // "p2"
    float ax = 0, ay = 0; // "a"
};

// Kind 1. The points follow the four bytes.
struct PathTypeData
{
    uint8_t closed = 0;
    uint8_t pointCount = 0;
    uint8_t zero[2] = {};

    PathPoint* GetPoints() { return reinterpret_cast<PathPoint*>(this + 1); }
    const PathPoint* GetPoints() const { return reinterpret_cast<const PathPoint*>(this + 1); }
};

// Kind 2.
struct ImageTypeData
{
    String<char, 88> texture; // "i_id"
};

// Kind 3.
struct ParticleTypeData
{
    String<char, 88> declaration; // "p_id"
    int32_t advanceTime = 0;      // ms
    uint8_t fixedEmission = 0;
    uint8_t scale = 0; // scaled with the object
    uint8_t zero[2] = {};
};

// Kind 4.
struct ClipTypeData
{
    String<char, 88> clip; // "clip_id"
};

// Kind 5.
struct TextTypeData
{
    String<char, 88> font; // "ft"
    uint32_t flags = 0;    // "tx_fl"
    float x = 0, y = 0, w = 0, h = 0;
    String<char, 88> background;
    graphics::Color backgroundColor;
    float margins[4] = {};
    String<char, 56> text;
};

static_assert(sizeof(PathPoint) == 24 && sizeof(PathTypeData) == 4, "layout of the clips image");
static_assert(sizeof(ImageTypeData) == 96 && sizeof(ClipTypeData) == 96, "layout of the clips image");
static_assert(sizeof(ParticleTypeData) == 104 && offsetof(ParticleTypeData, fixedEmission) == 100,
              "layout of the clips image");
static_assert(sizeof(TextTypeData) == 300 && offsetof(TextTypeData, background) == 116 &&
                  offsetof(TextTypeData, backgroundColor) == 212 && offsetof(TextTypeData, text) == 236,
              "layout of the clips image");

} // namespace zq::misc::anim
