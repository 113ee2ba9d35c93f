/*
 * Advances each live particle by ms milliseconds. Particles whose age passes their life are
 * dropped by moving the last live particle into their slot. The rest get spin and growth, radial
 * and tangential acceleration, optional wind and gravity, and then a new velocity and position.
 * Afterwards the system's elapsed time grows, and the particle storage is freed once none are
 * live.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/anim/ParticleMath.h"

#include <cstdint>
#include <vector>

namespace zq::graphics {

using misc::Vector;

namespace {

constexpr float kTinySize = 0.00001f;

} // namespace

void CParticleSystem::Simulate(uint32_t ms)
{
    const ParticleRecord& d = m_Declaration;
    const float dtf = static_cast<float>(ms);
    const float dts = static_cast<float>(ms) / 1000.0f;
    const Vector<float> emitter = GetLocation();
    const Vector<float> windVector(d.wind[0], d.wind[1]);

    // i only moves on after a survivor: a removed slot now holds the former last particle, which
    // must still be stepped this frame. Survivors do not keep their order.
    for (uint16_t i = 0; i < m_LiveCount;) {
        Particle& p = m_Particles[i];
        // Summed wide: a long step must not wrap the age round to a young particle.
        const uint32_t age = static_cast<uint32_t>(p.age) + ms;
        if (age > p.life) {
            p = m_Particles[m_LiveCount - 1];
            --m_LiveCount;
            continue;
        }
        p.age = static_cast<uint16_t>(age);
        // Index 0 of the rate pairs applies before half of life, index 1 from then on; with life
        // 1000, age 500 uses index 1.
        const int half = p.age >= p.life / 2 ? 1 : 0;
        p.angle += dtf * p.spinRate[half];
        p.size += p.sizeRate[half] * dtf;

        const Vector<float> centre = (d.flags & FlagAccelerateFromEmitter)
                                         ? emitter
                                         : Vector<float>(static_cast<float>(p.birth[0]), static_cast<float>(p.birth[1]));
        const Vector<float> dir = particle::NormalisedOrSame(p.position - centre);
        // The tangential direction is dir turned a quarter turn, (-y, x).
        Vector<float> acc = dir * p.radialAcc + Vector<float>(-dir.y, dir.x) * p.tangentialAcc;

        if (d.flags & FlagWind) {
            if (!(d.flags & FlagWindBySize))
                acc += windVector * p.wind;
            else if (p.size > kTinySize)
                acc += (d.flags & FlagWindDivideBySize) ? windVector * p.wind / p.size : windVector * (p.size * p.wind);
        }
        p.velocity += acc * dts;

        if (!(d.flags & FlagGravityBySize))
            p.velocity.y += p.gravity * dts;
        else if (p.size > kTinySize)
            p.velocity.y += (d.flags & FlagGravityDivideBySize) ? p.gravity * dts / p.size : dts * p.gravity * p.size;

        p.position += p.velocity * dts;
        ++i;
    }

    // Saturates: a timed system that wrapped round would start emitting again.
    m_Elapsed = ms > UINT32_MAX - m_Elapsed ? UINT32_MAX : m_Elapsed + ms;
    // Swapping with an empty vector gives the capacity back, which clear() would keep.
    if (m_LiveCount == 0)
        std::vector<Particle>().swap(m_Particles);
}

} // namespace zq::graphics
