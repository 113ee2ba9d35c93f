#pragma once

#include "engine/anim/Clip.h"
#include "engine/anim/ClipObject.h"

namespace zq::misc::anim {

// A clip object that plays a whole clip of its own: its position, angle, colour, flips and size
// drive the nested clip's view, and playback reaches both its own timeline and the nested clip.
class CClipViewObject : public CClipObject
{
public:
    // Clips inside clips deeper than this are not loaded: a clip that names itself would
    // otherwise load without end.
    static constexpr int kMaxNesting = 16;

    CClipViewObject() = default;
    explicit CClipViewObject(const Id& clipId);
    CClipViewObject(const CClipViewObject& other) = default;

    static const char* GetClassType() { return "clip"; }

    void Draw(graphics::CRenderer* renderer) const override;
    void Update() override { m_Clip.Update(); }
    Id GetResourceId() const override { return m_ClipId; }
    Vector<float> GetPos() const override { return m_Clip.GetPos(); }
    void DoSetPos(const Vector<float>& pos) override { m_Clip.SetPos(pos); }
    // The contour's extent becomes the nested clip's shown size.
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    // Back to the nested clip's design size.
    void ResetPoly() override;
    void SetAngle(float angle) override { m_Clip.SetAngle(angle); }
    float GetAngle() const override { return m_Clip.GetAngle(); }
    void SetColor(const graphics::Color& color) override { m_Clip.SetColor(color); }
    graphics::Color GetColor() const override { return m_Clip.GetColor(); }
    void SetAdditiveBlend(bool additive) override { m_Clip.SetAdditiveBlend(additive); }
    bool IsAdditiveBlend() const override { return m_Clip.IsAdditiveBlend(); }
    uint32_t GetFlipFlags() const override { return m_Clip.GetFlipFlags(); }
    void SetFlipFlags(uint32_t flags) override { m_Clip.SetFlipFlags(flags); }
    void AddFlipFlags(uint32_t flags) override { m_Clip.AddFlipFlags(flags); }
    void RemFlipFlags(uint32_t flags) override { m_Clip.RemFlipFlags(flags); }
    uint32_t GetCustomFlags() const override { return 0; }
    void SetCustomFlags(uint32_t) override {}
    void Reload() override { m_Clip.Reload(); }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "clip"; }
    CClipObject* Clone() const override { return new CClipViewObject(*this); }
    void DisableSounds(bool disable) override;
    void StopAllSounds() override;
    void SetTime(int time, bool evaluate) override;
    void MoveTime(int time, bool evaluate) override;
    void Play() override;
    void Pause() override;
    void Stop() override;

    // Loads the clip of that name with its view reset, which starts it.
    void SetClip(const Id& clipId);
    const Id& GetClipId() const { return m_ClipId; }
    CClip& GetClip() { return m_Clip; }
    const CClip& GetClip() const { return m_Clip; }

private:
    Id m_ClipId;
    CClip m_Clip;
};

} // namespace zq::misc::anim
