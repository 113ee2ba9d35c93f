/*
 * Emits new particles for each step. Emit asks EmissionCount how many to create, grows the
 * particle array to the capacity and fills slots after the live ones. EmitParticle places each
 * particle at a random point of the emitter shape, turned by the emitter, movement and owner
 * angles and spread along the emitter's path from its old position. It then draws the particle's
 * accelerations, velocity, life, colours, size and spin from the declaration. All random values
 * come from CParticleRandom in a fixed order, so reordering the draws changes what a seed
 * produces.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/anim/ParticleMath.h"
#include "engine/anim/ParticleRandom.h"

#include <algorithm>
#include <cmath>

namespace zq::graphics {

using misc::Vector;
using particle::TruncClamped;

namespace {

float R()
{
    return CParticleRandom::Next();
}

float RB(float a, float b)
{
    return CParticleRandom::Between(a, b);
}

// Above 255 saturates; below, the low 8 bits of the truncated value are kept.
uint8_t ToByte(float v)
{
    if (v > 255.0f)
        return 255;
    // For example, 300 gives 255, 200.7 gives 200, and -1 gives 255 from its low bits.
    return static_cast<uint8_t>(static_cast<uint32_t>(TruncClamped<int32_t>(v)) & 0xFFu);
}

Vector<float> RectangleAreaPoint(float w, float h)
{
    // y is drawn before x; swapping the two draws would change every seeded result.
    const float y = R() * h - h / 2.0f;
    const float x = R() * w - w / 2.0f;
    return Vector<float>(x, y);
}

Vector<float> RectangleOutlinePoint(float w, float h)
{
    // A distance around the perimeter picks the edge. With w 10 and h 4, d 12 falls on the right
    // edge at y = -2 + 14 - 12 = 0.
    const float d = R() * (2.0f * h + 2.0f * w);
    Vector<float> p(-w / 2.0f, -h / 2.0f);
    if (d < w) {
        p.x += w - d; // top edge
    } else if (d < w + h) {
        p.x = w / 2.0f; // right edge
        p.y += w + h - d;
    } else if (d < 2.0f * w + h) {
        p.y = h / 2.0f; // bottom edge
        p.x += w - (2.0f * w + h - d);
    } else if (d < 2.0f * w + 2.0f * h) {
        p.y += h - (2.0f * w + 2.0f * h - d); // left edge
    }
    return p;
}

Vector<float> EllipseAreaPoint(float w, float h)
{
    const float rx = w / 2.0f, ry = h / 2.0f;
    // Up to three rectangle points are tried, and the first one inside the ellipse is taken.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Vector<float> p = RectangleAreaPoint(w, h);
        if (p.x * p.x / (rx * rx) + p.y * p.y / (ry * ry) <= 1.0f)
            return p;
    }
    // Three misses: a point on a vertical chord, which is always inside.
    const float a = R() * 3.145f;
    const float x = std::cos(a) * rx;
    const float m = std::fabs(std::sin(a) * ry);
    return Vector<float>(x, m - R() * 2.0f * m);
}

} // namespace

void CParticleSystem::Emit(uint32_t ms)
{
    // Without follow-movement, the angle set by SetLocation is cleared so it does not turn new
    // particles.
    if (!(m_Declaration.flags & FlagFollowMovement))
        m_MovementAngle = 0.0f;
    const uint32_t n = EmissionCount(ms);
    if (n == 0)
        return;
    // shift points from the current location back to the old one, and EmitParticle adds it scaled
    // by along.
    const Vector<float> shift = m_OldPosition - GetLocation();
    // The array grows once to the clamped capacity and is never shrunk here. Live particles stay
    // packed at the front.
    const uint32_t capacity = static_cast<uint32_t>(std::clamp(m_Declaration.maxLifeParticles, 0, kMaxParticles));
    if (m_Particles.size() < capacity)
        m_Particles.resize(capacity);
    for (uint32_t i = 0; i < n; ++i) {
        // For example, 4 particles in a 40 ms step get along values 0, 0.25, 0.5 and 0.75 and
        // birth ages 0, 10, 20 and 30.
        const float along = static_cast<float>(i) / static_cast<float>(n);
        const float age = along * static_cast<float>(ms);
        // Birth ages grow with i: once one is past the longest life, so are the rest.
        if (age > m_Declaration.lifeTimeMax)
            break;
        // A full system stops emitting, and the rest of this step's count is lost.
        if (m_LiveCount >= capacity)
            break;
        EmitParticle(m_Particles[m_LiveCount], age, along, shift);
        ++m_LiveCount;
    }
}

uint32_t CParticleSystem::EmissionCount(uint32_t ms)
{
    // A burst emits its whole size once, until Reset or Rearm arms it again. For example, emission
    // 30.9 emits 30.
    if (m_Declaration.flags & FlagBurst) {
        if (!m_BurstArmed)
            return 0;
        m_BurstArmed = 0;
        return TruncClamped<uint32_t>(m_Declaration.emission);
    }
    // A timed system stops emitting once its elapsed time reaches its life.
    if (!(m_Declaration.flags & FlagContinuous) && !(static_cast<float>(m_Elapsed) < m_Declaration.systemLifeTime))
        return 0;
    // Time accumulates across steps so that slow rates still emit. At 3 per second over 20 ms
    // steps, the 17th step emits one particle and keeps the remainder of about 6.7 ms.
    m_Accumulator += static_cast<float>(ms);
    // No emission, or the stop flag, discards the accumulated time, so emission that resumes does
    // not release a backlog.
    if (!(m_Declaration.emission > 0.0f) || (m_Declaration.flags & FlagStopEmit)) {
        m_Accumulator = 0.0f;
        return 0;
    }
    const float interval = 1000.0f / m_Declaration.emission;
    const uint32_t n = TruncClamped<uint32_t>(m_Accumulator / interval);
    m_Accumulator -= interval * static_cast<float>(n);
    return n;
}

Vector<float> CParticleSystem::ShapeOffset() const
{
    const float w = m_Declaration.emiterSize[0];
    const float h = m_Declaration.emiterSize[1];
    const bool outline = (m_Declaration.flags & FlagEmitFromOutline) != 0;
    // Emitter types other than rectangle and ellipse emit from the centre.
    switch (m_Declaration.emiterType) {
    case EmiterRectangle:
        return outline ? RectangleOutlinePoint(w, h) : RectangleAreaPoint(w, h);
    case EmiterEllipse:
        if (outline) {
            const float a = R() * 6.29f;
            return Vector<float>(std::cos(a) * w / 2.0f, std::sin(a) * h / 2.0f);
        }
        return EllipseAreaPoint(w, h);
    default:
        return Vector<float>(0.0f, 0.0f);
    }
}

void CParticleSystem::EmitParticle(Particle& p, float age, float along, const Vector<float>& shift)
{
    const ParticleRecord& d = m_Declaration;
    // The birth age is clamped to the uint16 range.
    p.age = TruncClamped<uint16_t>(age);

    const Vector<float> offset = ShapeOffset();
    const float dist = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    const Vector<float> u = particle::NormalisedOrSame(offset);
    // The shape offset is rotated by the emitter angle less the movement and owner angles; its
    // length is kept.
    const float theta = d.emiterAngle - m_MovementAngle - m_Rotation;
    const float c = std::cos(theta), s = std::sin(theta);
    const Vector<float> turned(u.x * c + u.y * s, -u.x * s + u.y * c);
    p.position = GetLocation() + turned * dist;
    // The particles of one step lie along the emitter's path, the older ones nearer where it was.
    if (m_HasOldPosition)
        p.position += shift * along;
    // The birth point keeps the integer start position, which SetLocation shifts later.
    p.birth[0] = TruncClamped<int16_t>(p.position.x);
    p.birth[1] = TruncClamped<int16_t>(p.position.y);

    // These draws, like all those below, keep their order for seeded runs. The wind draw happens
    // only with the wind flag set.
    p.radialAcc = RB(d.radAccMin, d.radAccMax);
    p.gravity = RB(d.gravMin, d.gravMax);
    p.wind = (d.flags & FlagWind) ? RB(d.windMin, d.windMax) : 0.0f;
    p.tangentialAcc = RB(d.tangAccMin, d.tangAccMax);

    const float turn = m_MovementAngle + m_Rotation;
    // The direction sits in the middle of the spread. For example, direction 0 with spread 1 gives
    // angles from -0.5 to 0.5, plus the turn.
    const float phi = R() * d.spread + (d.direction + turn - d.spread / 2.0f);
    const float speed = RB(d.startSpeedMin, d.startSpeedMax);
    // Direction 0 points up the screen.
    p.velocity = Vector<float>(std::sin(phi) * speed, -std::cos(phi) * speed);

    const float life = RB(d.lifeTimeMin, d.lifeTimeMax);
    // Lives at or above kMaxLife are capped there so they fit in uint16.
    p.life = life >= static_cast<float>(kMaxLife) ? kMaxLife : TruncClamped<uint16_t>(life);
    // The first rate covers start to mid and the second covers mid to end, each spread over half
    // the life in milliseconds.
    const float half = static_cast<float>(p.life) / 2.0f;
    // A particle of no life has no halves to change over.
    const auto perHalf = [half](float change) { return half > 0.0f ? change / half : 0.0f; };

    // Offsets a, r, g, b, then the start channels in the same order.
    const int16_t start[4] = {d.startColor.a, d.startColor.r, d.startColor.g, d.startColor.b};
    const int16_t mid[4] = {d.midColor.a, d.midColor.r, d.midColor.g, d.midColor.b};
    const int16_t end[4] = {d.endColor.a, d.endColor.r, d.endColor.g, d.endColor.b};
    const int16_t var[4] = {d.varColor.a, d.varColor.r, d.varColor.g, d.varColor.b};
    const int16_t base[4] = {d.baseVarColor.a, d.baseVarColor.r, d.baseVarColor.g, d.baseVarColor.b};
    float offsets[4];
    for (int k = 0; k < 4; ++k)
        offsets[k] = R() * static_cast<float>(base[k]);
    // Particle colours are r, g, b, a; the draws go a, r, g, b.
    static const int kSlot[4] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        // reach widens the start colour towards mid by var / 255. For example, start 100, mid 200
        // and var 128 draw from 100 to about 150.2, plus the channel's offset.
        const int reach = (mid[k] - start[k]) * var[k];
        const float from = static_cast<float>(start[k]);
        const float v = RB(from, from + static_cast<float>(reach) / 255.0f) + offsets[k];
        p.startColor[kSlot[k]] = ToByte(v);
        // Mid and end take the same offset as start, so each particle keeps its colour offset over
        // its whole life.
        p.midColor[kSlot[k]] = ToByte(static_cast<float>(mid[k]) + offsets[k]);
        p.endColor[kSlot[k]] = ToByte(static_cast<float>(end[k]) + offsets[k]);
    }

    const float sv = R() * d.size[4];
    // For example, sizes 10, 20 and 30 with variation 0.5 and base 4 draw a start size from 10 to
    // 15 plus 0 to 4. The base draw is also added to mid in the first rate.
    const float sizeTop = d.size[0] + (d.size[1] - d.size[0]) * d.size[3];
    p.size = RB(d.size[0], sizeTop) + sv;
    p.sizeRate[0] = perHalf(sv + d.size[1] - p.size);
    p.sizeRate[1] = perHalf(d.size[2] - d.size[1]);

    const float pv = R() * d.spin[4];
    const float spinBase = d.spin[0] + turn;
    const float spinTop = spinBase + (d.spin[1] - d.spin[0]) * d.spin[3];
    p.angle = RB(spinBase, spinTop) + pv;
    // The turn and base variation enter both the start angle and the mid target, so they cancel in
    // the first rate.
    p.spinRate[0] = perHalf(pv + d.spin[1] + turn - p.angle);
    p.spinRate[1] = perHalf(d.spin[2] - d.spin[1]);
    // The extra draw happens only with the flag set, and it reverses both spin rates for about
    // half of the particles.
    if ((d.flags & FlagRandomSpinDirection) && R() > 0.5f) {
        p.spinRate[0] = -p.spinRate[0];
        p.spinRate[1] = -p.spinRate[1];
    }
}

} // namespace zq::graphics
