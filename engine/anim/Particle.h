#pragma once

#include "engine/misc/Vector.h"

#include <cstddef>
#include <cstdint>

namespace zq::graphics {

// One live particle of a particle system (76 bytes). Rates are per millisecond; index 0 of a rate
// pair is for the first half of the life, 1 for the second. Colours are r, g, b, a.
struct Particle {
    float angle = 0;         // radians
    float spinRate[2] = {0, 0};
    float size = 0;          // scale factor of the texture
    float sizeRate[2] = {0, 0};
    float gravity = 0;
    float wind = 0;
    float radialAcc = 0;
    float tangentialAcc = 0;
    uint16_t life = 0;       // ms, at most 65500
    uint16_t age = 0;        // ms
    uint8_t startColor[4] = {0, 0, 0, 0};
    uint8_t midColor[4] = {0, 0, 0, 0};
    uint8_t endColor[4] = {0, 0, 0, 0};
    misc::Vector<float> position;
    misc::Vector<float> velocity; // units per second
    int16_t birth[2] = {0, 0};
};

static_assert(sizeof(Particle) == 76, "particle record");
static_assert(offsetof(Particle, life) == 40 && offsetof(Particle, startColor) == 44 &&
                  offsetof(Particle, position) == 56 && offsetof(Particle, birth) == 72,
              "particle record");

} // namespace zq::graphics
