/*
 * Loads, steps and edits a particle system's private declaration. LoadById copies a record,
 * derives the wind vector and sets the capacity from emission and life; SetEmission can later
 * raise that capacity through the live factor LoadById stores. Update and FastForward both reach
 * Step, which simulates and then emits, and FastForward moves the timer's time along with each
 * step. SetLocation moves the emitter, shifts live birth points and records the old position and
 * movement angle that emission reads. The degree setters convert using the system's full-turn
 * constant.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/anim/ParticleMath.h"
#include "engine/anim/ParticlesLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Timer.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zq::graphics {

using misc::Vector;
using particle::TruncClamped;

namespace {

constexpr const char* kChannel = "particle";
// Degrees to the radians the declarations hold; the system has always used 6.29 for a full turn.
constexpr float kFullTurn = 6.29f;

} // namespace

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_Timer(timer)
{
    // The old position starts at the default record's position. Emission ignores it until
    // SetLocation sets m_HasOldPosition.
    m_OldPosition = Vector<float>(m_Declaration.pos[0], m_Declaration.pos[1]);
}

bool CParticleSystem::LoadById(const String<char, 88>& id)
{
    if (id.empty())
        return false;
    const ParticleRecord* record = CParticlesLoader::Instance().FindParticle(id);
    if (!record) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "cannot load particle: %s", id.c_str());
        return false;
    }
    // The record is copied, so the setters edit this system's copy and not the loader's record.
    m_Declaration = *record;
    // The texture of an earlier declaration is not this one's.
    m_Texture = nullptr;
    // The old position is dropped so the first move after a load is not treated as a path for
    // emission.
    m_HasOldPosition = 0;
    // The wind direction becomes a unit vector stored in the record's wind field.
    m_Declaration.wind[0] = std::cos(m_Declaration.windDirection);
    m_Declaration.wind[1] = std::sin(m_Declaration.windDirection);

    // A missing texture only logs a warning; the system still loads, without a texture.
    if (!m_Declaration.texId.empty() && !SetTexture(m_Declaration.texId.c_str()))
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "texture not found: %s", m_Declaration.texId.c_str());

    // Room for the particles a full life of emission keeps alive, with half as much again to spare.
    float f = 1.0f;
    // For example, a timed system with lifeTimeMax 2000, systemLifeTime 1000 and emission 100
    // gives f = 1.5 and an estimate of 150. A burst keeps f = 1, so its estimate is the burst
    // size.
    if (!(m_Declaration.flags & FlagBurst)) {
        const float life = (m_Declaration.flags & FlagContinuous)
                               ? m_Declaration.lifeTimeMax
                               : std::min(m_Declaration.lifeTimeMax, m_Declaration.systemLifeTime);
        f = 1.5f * life / 1000.0f;
    }
    double estimate = std::trunc(static_cast<double>(f * m_Declaration.emission));
    // When the declared cap is lower, the cap is used and the live factor becomes -1, so
    // SetEmission never raises the capacity for this declaration.
    if (static_cast<double>(m_Declaration.maxLifeParticles) < estimate) {
        f = -1.0f;
        estimate = m_Declaration.maxLifeParticles;
    }
    m_LiveFactor = f;
    SetCapacity(static_cast<float>(estimate));
    return true;
}

void CParticleSystem::SetCapacity(float estimate)
{
    // A NaN or an estimate out of range (a damaged declaration) gives the most a system may hold.
    m_Declaration.maxLifeParticles =
        estimate >= 0.0f && estimate <= static_cast<float>(kMaxParticles) ? static_cast<int32_t>(estimate) : kMaxParticles;
}

bool CParticleSystem::SetTexture(const char* name)
{
    // The texture is taken only when the manager has one of that name. On failure the current
    // texture and name are left as they were.
    CTexture* texture = core::CTextureManager::Instance().GetItem(name);
    if (!texture)
        return false;
    m_Texture = texture;
    m_Declaration.texId = String<char, 88>(name);
    return true;
}

void CParticleSystem::Update()
{
    // Without a timer there is no time to step by.
    core::CTimer* timer = m_Timer.Get();
    if (!timer)
        return;
    // A timer running backwards (negative speed) gives a negative delta: particles do not run back.
    Step(static_cast<uint32_t>(std::max(0, timer->GetFrameDelta())));
}

void CParticleSystem::Step(uint32_t ms)
{
    // Simulating before emitting means particles created in this step are not moved by this same
    // Simulate call.
    Simulate(ms);
    Emit(ms);
}

void CParticleSystem::FastForward(uint32_t total, uint32_t step)
{
    core::CTimer* timer = m_Timer.Get();
    // Before each step the timer is set to the start plus the time done so far. For example, total
    // 40 with step 20 runs one step of 20 in the loop and a final step of 20, leaving the timer at
    // start + 40.
    const int t0 = timer ? timer->GetTime() : 0;
    uint32_t done = 0;
    // A step of 0 would never get anywhere: the whole time is then one step.
    if (step != 0) {
        // The strict less-than leaves the last step, whole or partial, to the final call. The
        // second test stops the loop if done + step wraps.
        while (done + step < total && done + step > done) {
            done += step;
            if (timer)
                timer->SetTime(static_cast<int>(static_cast<int64_t>(t0) + done));
            Step(step);
        }
    }
    if (timer)
        timer->SetTime(static_cast<int>(static_cast<int64_t>(t0) + total));
    // Step always runs at least once, even for total 0, so a zero fast-forward can still emit a
    // pending burst.
    Step(total - done);
}

void CParticleSystem::Reset()
{
    // Time returns to 0, elapsed time clears, the burst is re-armed and every particle is dropped
    // by count. The particle slots themselves are kept.
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetTime(0);
    m_Elapsed = 0;
    m_BurstArmed = 1;
    m_LiveCount = 0;
}

bool CParticleSystem::IsDead() const
{
    // A burst is dead once its particles are gone and a continuous system never is. A timed system
    // is dead once elapsed time passes its life and no particles remain.
    if (m_Declaration.flags & FlagBurst)
        return m_LiveCount == 0;
    if (m_Declaration.flags & FlagContinuous)
        return false;
    return m_Declaration.systemLifeTime < static_cast<float>(m_Elapsed) && m_LiveCount == 0;
}

void CParticleSystem::SetEmission(float emission)
{
    // NaN counts as no emission: it would otherwise reach every count made from it.
    if (!(emission > 0.0f)) {
        m_Declaration.emission = 0.0f;
        return;
    }
    // Capacity grows here only when LoadById left a positive live factor, and it never shrinks
    // here. For example, factor 1.5 with emission 400 wants 600, which is clamped to 512.
    if (m_LiveFactor > 0.0f) {
        const double wanted = std::trunc(static_cast<double>(emission * m_LiveFactor));
        if (wanted > m_Declaration.maxLifeParticles)
            m_Declaration.maxLifeParticles = static_cast<int32_t>(std::min<double>(wanted, kMaxParticles));
    }
    m_Declaration.emission = emission;
}

Vector<float> CParticleSystem::GetEmiterSize() const
{
    return Vector<float>(m_Declaration.emiterSize[0], m_Declaration.emiterSize[1]);
}

void CParticleSystem::SetEmiterSize(const Vector<float>& size)
{
    m_Declaration.emiterSize[0] = size.x;
    m_Declaration.emiterSize[1] = size.y;
}

Vector<float> CParticleSystem::GetLocation() const
{
    return Vector<float>(m_Declaration.pos[0], m_Declaration.pos[1]);
}

void CParticleSystem::SetLocation(const Vector<float>& position)
{
    const Vector<float> current = GetLocation();
    const Vector<float> delta = position - current;
    // Only the integer parts of the move shift each live particle's birth point, clamped to int16.
    // With the drag flag, particles also move by the full float delta.
    const int32_t dx = TruncClamped<int32_t>(delta.x);
    const int32_t dy = TruncClamped<int32_t>(delta.y);
    const bool drag = (m_Declaration.flags & FlagMoveWithEmitter) != 0;
    for (uint16_t i = 0; i < m_LiveCount; ++i) {
        Particle& p = m_Particles[i];
        p.birth[0] = TruncClamped<int16_t>(static_cast<double>(p.birth[0]) + dx);
        p.birth[1] = TruncClamped<int16_t>(static_cast<double>(p.birth[1]) + dy);
        if (drag)
            p.position += delta;
    }

    m_MovementAngle = 0.0f;
    // The movement angle is recomputed on every move and is 0 for a move under the threshold. For
    // example, a move straight down gives 0 and a move straight right gives -acos(0).
    if ((m_Declaration.flags & FlagFollowMovement) && (std::fabs(delta.x) > 0.0001f || std::fabs(delta.y) > 0.0001f)) {
        const Vector<float> n = particle::NormalisedOrSame(delta);
        // Measured from straight down (screen y grows downwards), negative towards the right.
        const float a = std::acos(std::clamp(n.y, -1.0f, 1.0f));
        m_MovementAngle = n.x > 0.0f ? -a : a;
    }

    // The first move after a drop records the new position as the old one, so the shift is zero.
    // Later moves record where the emitter was.
    m_OldPosition = m_HasOldPosition ? current : position;
    m_HasOldPosition = 1;
    m_Declaration.pos[0] = position.x;
    m_Declaration.pos[1] = position.y;
}

void CParticleSystem::Pause(bool pause)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer && timer->IsPaused();
}

void CParticleSystem::SetDirection(float degrees)
{
    // For example, 90 degrees becomes 90 / 360 x 6.29 = 1.5725.
    m_Declaration.direction = degrees / 360.0f * kFullTurn;
}

void CParticleSystem::SetSpread(float degrees)
{
    m_Declaration.spread = degrees / 360.0f * kFullTurn;
}

void CParticleSystem::SetLifeTimeMax(float ms)
{
    m_Declaration.lifeTimeMax = std::max(ms, 0.0f);
}

void CParticleSystem::SetLifeTimeMin(float ms)
{
    m_Declaration.lifeTimeMin = std::max(ms, 0.0f);
}

void CParticleSystem::SetSize(float start, float mid, float end, float variation, float baseVariation)
{
    m_Declaration.size[0] = std::max(start, 0.0f);
    m_Declaration.size[1] = std::max(mid, 0.0f);
    m_Declaration.size[2] = std::max(end, 0.0f);
    m_Declaration.size[3] = std::max(variation, 0.0f);
    // Base variation is stored unclamped, so it may be negative.
    m_Declaration.size[4] = baseVariation;
}

} // namespace zq::graphics
