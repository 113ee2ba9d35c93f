#pragma once

#include "engine/anim/Particle.h"
#include "engine/anim/ParticleRecord.h"
#include "engine/core/TimerWrapper.h"
#include "engine/misc/String.h"
#include "engine/misc/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::core {
class CTimer;
}

namespace zq::graphics {

class CRenderer;
class CTexture;

// One particle emitter: a private copy of a particle declaration found by id, particles emitted
// from a point, rectangle or ellipse at a rate or in one burst, moved under speed, radial and
// tangential acceleration, gravity and wind, sized, spun and coloured over their life, and drawn as
// textured quads. Time comes from its timer, so a system pauses and speeds up with the time tree.
// Main thread only.
class CParticleSystem {
public:
    enum Flags : int32_t {
        FlagAdditive = 0x200,
        FlagContinuous = 0x800,
        FlagBurst = 0x1000,
        FlagFollowMovement = 0x2000,
        FlagStopEmit = 0x8000,
        FlagRandomSpinDirection = 0x20000,
        FlagGravityBySize = 0x40000,
        FlagGravityDivideBySize = 0x80000,
        FlagWind = 0x100000,
        FlagWindBySize = 0x200000,
        FlagWindDivideBySize = 0x400000,
        FlagMoveWithEmitter = 0x800000,
        FlagEmitFromOutline = 0x1000000,
        FlagAccelerateFromEmitter = 0x2000000,
    };
    enum EmiterType : int32_t {
        EmiterRectangle = 0,
        EmiterEllipse = 1,
    };

    // Never more live particles than this in one system.
    static constexpr int32_t kMaxParticles = 512;
    static constexpr uint16_t kMaxLife = 65500;

    explicit CParticleSystem(core::CTimer* timer = nullptr);
    // Member-wise; the copy's timer is a clone of the original's.
    CParticleSystem(const CParticleSystem& other) = default;
    CParticleSystem& operator=(const CParticleSystem& other) = default;
    ~CParticleSystem() = default;

    // Copies the declaration of that id; false for an empty or undeclared id (logged).
    bool LoadById(const String<char, 88>& id);
    // The declared texture of that name becomes the particles' texture; false when there is none.
    bool SetTexture(const char* name);
    const char* GetTextureName() const { return m_Declaration.texId.c_str(); }
    const CTexture* GetTexture() const { return m_Texture; }

    // Steps by the timer's frame delta; does nothing without a timer.
    void Update();
    // Moves the live particles on by ms, then emits.
    void Step(uint32_t ms);
    // Advances by total ms in steps of `step` ms, moving the timer along; a step of 0 is taken as
    // one step of the whole time.
    void FastForward(uint32_t total, uint32_t step);
    void Render(CRenderer* renderer) const;
    void Reset();
    // The next step emits the burst again.
    void Rearm() { m_BurstArmed = 1; }

    int GetLifeParticlesCount() const { return m_LiveCount; }
    bool IsDead() const;
    int32_t GetFlags() const { return m_Declaration.flags; }
    void SetFlags(int32_t flags) { m_Declaration.flags = flags; }
    float GetEmission() const { return m_Declaration.emission; }
    void SetEmission(float emission);
    misc::Vector<float> GetEmiterSize() const;
    void SetEmiterSize(const misc::Vector<float>& size);
    void SetEmiterSize(float width, float height) { SetEmiterSize(misc::Vector<float>(width, height)); }
    void SetLocation(const misc::Vector<float>& position);
    void SetLocation(float x, float y) { SetLocation(misc::Vector<float>(x, y)); }
    misc::Vector<float> GetLocation() const;
    void DropOldPos() { m_HasOldPosition = 0; }

    void SetTimer(core::CTimer* timer) { m_Timer.Reset(timer); }
    core::CTimer* GetTimer() { return m_Timer.Get(); }
    const core::CTimer* GetTimer() const { return m_Timer.Get(); }
    void Pause(bool pause);
    bool IsPaused() const;

    // The owner's rotation of the emitter, radians.
    void SetAngle(float angle) { m_Rotation = angle; }
    float GetAngle() const { return m_Rotation; }
    // Multiplies the texture's width and height for every particle.
    void SetScale(const misc::Vector<float>& scale) { m_ParticleScale = scale; }
    misc::Vector<float> GetScale() const { return m_ParticleScale; }

    // Degrees, kept in radians.
    void SetDirection(float degrees);
    void SetSpread(float degrees);
    // Negative values become 0.
    void SetLifeTimeMax(float ms);
    void SetLifeTimeMin(float ms);
    // Start, mid, end, variation (the first four clamped at 0) and base variation.
    void SetSize(float start, float mid, float end, float variation, float baseVariation);
    void SetStartColor(const Color& color) { m_Declaration.startColor = color; }
    void SetMidColor(const Color& color) { m_Declaration.midColor = color; }
    void SetEndColor(const Color& color) { m_Declaration.endColor = color; }
    // Radians, kept as given.
    void SetEmiterAngle(float angle) { m_Declaration.emiterAngle = angle; }

    const ParticleRecord& GetDeclaration() const { return m_Declaration; }
    // The capacity: most particles alive at once.
    int32_t GetCapacity() const { return m_Declaration.maxLifeParticles; }
    float GetMovementAngle() const { return m_MovementAngle; }
    uint32_t GetElapsed() const { return m_Elapsed; }
    // The live particles, packed at the front.
    const Particle* GetParticles() const { return m_Particles.data(); }
    // Slots held for particles: the capacity once emitting, none after the system empties.
    size_t GetArraySize() const { return m_Particles.size(); }

private:
    void Simulate(uint32_t ms);
    void Emit(uint32_t ms);
    // How many particles this step emits.
    uint32_t EmissionCount(uint32_t ms);
    // Fills a new particle of birth age `age` at offset `along` of the emitter's path.
    void EmitParticle(Particle& p, float age, float along, const misc::Vector<float>& shift);
    misc::Vector<float> ShapeOffset() const;
    void SetCapacity(float estimate);

    std::vector<Particle> m_Particles;
    ParticleRecord m_Declaration;
    core::CTimerWrapper m_Timer;
    CTexture* m_Texture = nullptr;
    float m_MovementAngle = 0;
    uint32_t m_Elapsed = 0;
    misc::Vector<float> m_OldPosition;
    float m_LiveFactor = -1;
    float m_Accumulator = 0;
    float m_Rotation = 0;
    misc::Vector<float> m_ParticleScale{1.0f, 1.0f};
    uint8_t m_BurstArmed = 1;
    uint8_t m_HasOldPosition = 0;
    uint16_t m_LiveCount = 0;
};

} // namespace zq::graphics
