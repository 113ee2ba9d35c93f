#pragma once

#include "engine/anim/ClipObject.h"
#include "engine/misc/Location.h"

namespace zq::graphics {
class CTexture;
}

namespace zq::misc::anim {

// A clip object showing one texture, animated by the texture's own frame timing, inside a
// quadrilateral that the key points move, turn and deform. The drawn quadrilateral is worked out
// again only after the placement or the flips changed.
class CImageObject : public CClipObject
{
public:
    // An empty or unknown name shows nothing.
    explicit CImageObject(const char* imageId = "");
    CImageObject(const CImageObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    // The texture animation runs on whatever the play state.
    void Update() override;
    Id GetResourceId() const override { return GetImageId(); }
    Vector<float> GetPos() const override { return m_Placement.position; }
    void DoSetPos(const Vector<float>& pos) override;
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override { return m_Placement.contour; }
    // The texture's size centred on the position.
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_Placement.angle; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_AdditiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    uint32_t GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(uint32_t flags) override;
    uint32_t GetCustomFlags() const override { return 0; }
    void SetCustomFlags(uint32_t) override {}
    Location GetLocation() const override { return m_Placement; }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "image"; }
    CClipObject* Clone() const override { return new CImageObject(*this); }
    // The texture animation starts again.
    void Play() override;

    // The contour stays as it is.
    void SetImage(const char* imageId);
    Id GetImageId() const;
    const graphics::CTexture* GetTexture() const { return m_Texture; }
    int GetFrameTime() const { return m_AnimationTime; }
    // The quadrilateral drawn: the contour turned, placed and mirrored by the flips.
    const Poly<4>& GetDrawPoly() const;

private:
    graphics::CTexture* m_Texture = nullptr;
    Location m_Placement;
    graphics::Color m_Color;
    int32_t m_AnimationTime = 0;
    mutable Poly<4> m_DrawPoly;
    uint8_t m_FlipFlags = 0;
    bool m_AdditiveBlend = false;
    mutable bool m_Dirty = false;
};

} // namespace zq::misc::anim
