#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace zq::graphics {

// One declared particle emitter in the particles image (384 bytes, little-endian), found by id when
// a particle system loads it. Angles are radians (direction 0 is up), times milliseconds.
struct ParticleRecord {
    String<char, 88> id;
    float pos[2] = {0, 0};
    float direction = 0;
    float spread = 0;
    float startSpeedMax = 0;
    float startSpeedMin = 0;
    float radAccMax = 0;
    float radAccMin = 0;
    float tangAccMax = 0;
    float tangAccMin = 0;
    float gravMax = 0;
    float gravMin = 0;
    float windMax = 0;
    float windMin = 0;
    float lifeTimeMax = 0;
    float lifeTimeMin = 0;
    int32_t maxLifeParticles = 0;
    float emission = 0;          // particles per second, or the burst size
    float reserved = 0.0001f;
    float systemLifeTime = 0;    // emission time of a timed system
    int32_t flags = 0;
    float windDirection = 0;
    int32_t emiterType = 0;      // 0 rectangle, 1 ellipse, other: point
    float emiterSize[2] = {0, 0};
    float emiterAngle = 0;
    float spin[5] = {0, 0, 0, 0, 0}; // start, mid, end, variation, base variation
    float size[5] = {0, 0, 0, 0, 0};
    graphics::Color startColor;
    graphics::Color midColor;
    graphics::Color endColor;
    graphics::Color varColor;
    graphics::Color baseVarColor;
    float wind[2] = {0, 0};      // filled by the particle system at load
    String<char, 88> texId;
};

static_assert(sizeof(ParticleRecord) == 384, "layout of the particles image");
static_assert(offsetof(ParticleRecord, pos) == 96 && offsetof(ParticleRecord, maxLifeParticles) == 160 &&
                  offsetof(ParticleRecord, reserved) == 168 && offsetof(ParticleRecord, emiterSize) == 188 &&
                  offsetof(ParticleRecord, spin) == 200 && offsetof(ParticleRecord, size) == 220 &&
                  offsetof(ParticleRecord, startColor) == 240 && offsetof(ParticleRecord, baseVarColor) == 272 &&
                  offsetof(ParticleRecord, wind) == 280 && offsetof(ParticleRecord, texId) == 288,
              "layout of the particles image");

} // namespace zq::graphics
