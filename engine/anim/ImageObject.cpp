/*
 * Shows one texture in a quadrilateral for a clip. The texture comes from the texture manager by
 * name. Placement, angle and flips change only on a real difference, and each change marks the
 * draw quadrilateral dirty. GetDrawPoly rebuilds the mirrored quadrilateral lazily, and Draw
 * renders it with the frame chosen by elapsed time, optionally under additive blending.
 */
#include "engine/anim/ImageObject.h"

#include "engine/anim/ClipTypeData.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <cmath>
#include <utility>

namespace zq::misc::anim {

CImageObject::CImageObject(const char* imageId)
{
    // The texture must be set first, because ResetPoly sizes the contour from it. Without a
    // texture the contour stays at its default.
    SetImage(imageId);
    ResetPoly();
}

void CImageObject::SetImage(const char* imageId)
{
    m_Texture = core::CTextureManager::Instance().GetItem(imageId);
}

CClipObject::Id CImageObject::GetImageId() const
{
    if (!m_Texture)
        return Id();
    return Id(core::CTextureManager::Instance().GetItemId(*m_Texture));
}

void CImageObject::Update()
{
    m_AnimationTime += core::CTimeManager::Instance().GetFrameDelta();
}

void CImageObject::DoSetPos(const Vector<float>& pos)
{
    // The comparison is exact: an unchanged position keeps the cached quadrilateral.
    if (pos == m_Placement.position)
        return;
    m_Placement.position = pos;
    m_Dirty = true;
}

void CImageObject::SetPoly(const Poly<4>& poly)
{
    // Poly's equality allows 0.001 in every coordinate.
    if (poly == m_Placement.contour)
        return;
    m_Placement.contour = poly;
    m_Dirty = true;
}

void CImageObject::ResetPoly()
{
    if (!m_Texture)
        return;
    const float w = static_cast<float>(m_Texture->GetWidth());
    const float h = static_cast<float>(m_Texture->GetHeight());
    // A 64×32 texture gives the rect (-32, -16, 64, 32), with corners at ±32, ±16.
    SetPoly(Poly4FromRect(Rect<float>(-w / 2.0f, -h / 2.0f, w, h)));
}

void CImageObject::SetAngle(float angle)
{
    // Changes of 0.001 or less are ignored (1.0005 against 1.0 is one). The negated test also
    // ignores a NaN difference.
    if (!(std::fabs(angle - m_Placement.angle) > 0.001f))
        return;
    m_Placement.angle = angle;
    m_Dirty = true;
}

void CImageObject::SetFlipFlags(uint32_t flags)
{
    // Only the low 8 bits are kept: flags 0x101 are stored as 0x01.
    const uint8_t value = static_cast<uint8_t>(flags);
    if (value == m_FlipFlags)
        return;
    m_FlipFlags = value;
    m_Dirty = true;
}

void CImageObject::Load(const ClipObjectBase* description, LoadPathHelper* paths)
{
    // The texture changes only for an image description, and this happens before the base class
    // loads the rest.
    if (description && description->kind == ClipObjectBase::KindImage)
        SetImage(static_cast<const ImageTypeData*>(description->GetTypeData())->texture.c_str());
    CClipObject::Load(description, paths);
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_AnimationTime = 0;
}

const Poly<4>& CImageObject::GetDrawPoly() const
{
    if (m_Dirty) {
        Poly<4> poly = m_Placement.GetPoly();
        // Applied together, the two flips give point 0 the old point 2 and point 1 the old point
        // 3.
        if (m_FlipFlags & FlipVertical) {
            std::swap(poly.points[0], poly.points[3]);
            std::swap(poly.points[1], poly.points[2]);
        }
        if (m_FlipFlags & FlipHorizontal) {
            std::swap(poly.points[0], poly.points[1]);
            std::swap(poly.points[3], poly.points[2]);
        }
        m_DrawPoly = poly;
        m_Dirty = false;
    }
    return m_DrawPoly;
}

void CImageObject::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer || !IsVisible() || !m_Texture)
        return;
    const Poly<4>& quad = GetDrawPoly();
    if (m_AdditiveBlend) {
        // Pushing before setting lets PopBlendMode restore whatever mode was active.
        renderer->PushBlendMode();
        renderer->SetBlendMode(graphics::BlendAdditive);
    }
    // An animated texture picks its frame from the time gathered in Update; any other texture is
    // drawn with its whole surface rect.
    if (m_Texture->IsAnimated())
        renderer->RenderTexture(m_Texture, quad, static_cast<uint32_t>(m_Texture->GetFrameByTime(m_AnimationTime)),
                                m_Color);
    else
        renderer->RenderTexture(m_Texture, quad, m_Texture->GetSurfaceRect(), m_Color);
    if (m_AdditiveBlend)
        renderer->PopBlendMode();
}

} // namespace zq::misc::anim
