#pragma once

#include <cstdint>

namespace zq::graphics {

// The one random source of every particle system in the process: a u32 state starting at 7, each
// draw state = state x 16807 (mod 2^32), giving ((state >> 16) & 0x7FFF) / 32767. Emission draws in a
// fixed order, so the same calls give the same particles. Tests seed it, or put their own draws in
// its place. Main thread only.
class CParticleRandom {
public:
    static constexpr uint32_t kInitialState = 7;
    using Generator = float (*)();

    // A value in 0..1.
    static float Next();
    // a + Next() x (b - a).
    static float Between(float a, float b) { return a + Next() * (b - a); }

    static void SetState(uint32_t state);
    static uint32_t GetState();
    // Draws come from the generator instead; null goes back to the built-in sequence.
    static void SetGenerator(Generator generator);
};

} // namespace zq::graphics
