#pragma once

#include "engine/anim/ClipObject.h"
#include "engine/anim/ParticleSystem.h"

namespace zq::misc::anim {

// A particle emitter in a clip. The key points move, turn and size the emitter, and their custom
// flags start (1), restart (2) and stop (4) emission. With fixed emission the particles already out
// stay where they are while the emitter moves; without it they move and turn with the object. The
// scale flag makes the contour scale the particles rather than the emission area.
class CParticleObject : public CClipObject
{
public:
    enum CustomFlags : uint32_t
    {
        StartEmission = 1,
        RestartEmission = 2,
        StopEmission = 4,
    };
    // Emitters declared smaller are sized as this for the contour's scale.
    static constexpr float kMinEmitterSize = 50.0f;

    explicit CParticleObject(const char* particleId = "");
    CParticleObject(const CParticleObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    // A paused system is not stepped: a step of no time would still fire a burst that waits
    // for its start key.
    void Update() override;
    Id GetResourceId() const override { return m_System.GetDeclaration().id; }
    Vector<float> GetPos() const override { return m_Position; }
    void DoSetPos(const Vector<float>& pos) override;
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_Angle; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override;
    bool IsAdditiveBlend() const override;
    uint32_t GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(uint32_t flags) override { m_FlipFlags = flags; }
    uint32_t GetCustomFlags() const override { return m_CustomFlags; }
    void SetCustomFlags(uint32_t flags) override;
    void Reload() override;
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "particle"; }
    CClipObject* Clone() const override { return new CParticleObject(*this); }
    // From a stop, emission waits for a start key when some key has one.
    void Play() override;

    // Loads the declaration afresh and fast-forwards it by the advance time.
    void SetParticle(const char* particleId);
    void SetFixEmit(bool fixEmit);
    bool IsFixEmit() const { return m_FixEmit; }
    void SetScaleEmitter(bool scale);
    bool IsScaleEmitter() const { return m_ScaleFlag; }
    void SetAdvanceTime(int ms) { m_AdvanceTime = ms; }
    int GetAdvanceTime() const { return m_AdvanceTime; }
    const graphics::CParticleSystem& GetSystem() const { return m_System; }
    graphics::CParticleSystem& GetSystem() { return m_System; }
    Vector<float> GetScale() const { return m_Scale; }

private:
    Vector<float> ScaleBase() const;
    // Emission from the start, fast-forwarded by the advance time.
    void Restart();

    graphics::CParticleSystem m_System;
    float m_Angle = 0.0f;
    graphics::Color m_Color;
    int32_t m_AdvanceTime = 0;
    Vector<float> m_Scale{1.0f, 1.0f};
    Vector<float> m_DeclaredSize;
    float m_DeclaredEmission = 0.0f;
    uint32_t m_FlipFlags = 0;
    uint32_t m_CustomFlags = 0;
    Vector<float> m_Position;
    bool m_ScaleFlag = false;
    bool m_FixEmit = true;
    // Where the declaration places its emitter; drawing moves the particles from there.
    Vector<float> m_DeclaredPosition;
};

} // namespace zq::misc::anim
