/*
 * Stores position and angle directly. Drawing and hit testing both map between the object's size
 * and the texture's natural size, which SetTextureId takes from the loaded texture. Save writes an
 * "object" element of type image. Load reads the colour and, outside state-only loads, the texture
 * id, which reloads the texture and its natural size.
 */
#include "qe/ImageObject.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/XmlElement.h"
#include "qe/PixelTest.h"

#include <cmath>

namespace qe {

using zq::misc::Vector;

CImageObject::~CImageObject() = default;

Vector<float> CImageObject::GetPos() const
{
    return m_Position;
}

void CImageObject::SetPos(Vector<float> pos)
{
    m_Position = pos;
}

float CImageObject::GetAngle() const
{
    return m_Angle;
}

void CImageObject::SetAngle(float angle)
{
    m_Angle = angle;
}

void CImageObject::Draw(zq::graphics::CRenderer* renderer) const
{
    // Without a texture there is nothing to scale to.
    if (!renderer || m_NaturalSize.x == 0.0f || m_NaturalSize.y == 0.0f)
        return;
    renderer->PushMatrix();
    // For example, a natural size of 64x32 and a size of 128x32 give s = (2, 1). The translation
    // of (-64, -16) then centres the scaled picture on the origin.
    const Vector<float> s(m_Size.x / m_NaturalSize.x, m_Size.y / m_NaturalSize.y);
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(-m_NaturalSize.x / 2 * s.x, -m_NaturalSize.y / 2 * s.y));
    renderer->ApplyMatrix(zq::misc::MatrixScale(s.x, s.y));
    m_Image.Draw(*renderer);
    renderer->PopMatrix();
}

bool CImageObject::IsContains(Vector<float> point)
{
    if (!GetPoly().IsContains(point))
        return false;
    // Zero-sized objects never pass the quadrilateral test, so the divisions are safe.
    const Vector<float> d = point - m_Position;
    // This inverts the drawing transform: it rotates the offset by minus the angle, scales it into
    // texture pixels and shifts it so the centre maps to the middle. With angle 0, size 128 wide,
    // natural 64 wide and a point 10 units right of the position, u = 10 * 64 / 128 + 32 = 37.
    const float c = std::cos(m_Angle);
    const float s = std::sin(m_Angle);
    const float u = (c * d.x + s * d.y) * m_NaturalSize.x / m_Size.x + m_NaturalSize.x / 2;
    const float v = (-s * d.x + c * d.y) * m_NaturalSize.y / m_Size.y + m_NaturalSize.y / 2;
    const zq::graphics::CTexture* texture = m_Image.GetTexture();
    // A missing texture counts as a miss and is logged, even though the quadrilateral contained
    // the point.
    if (!texture) {
        zq::diag::CLog::Instance().Print("quest", 2, "Error using texture tex_id=%s", m_ImageId.c_str());
        return false;
    }
    // The image's current time picks the animation frame tested. The coordinates are truncated to
    // whole pixels.
    return IsTextureOpaqueAt(*texture, m_Image.GetTime(), static_cast<int>(u), static_cast<int>(v));
}

void CImageObject::Save(zq::misc::CXmlElement& parent, bool stateOnly)
{
    zq::misc::CXmlElement element(parent, "object");
    CObject::Save(element, stateOnly);
    element.Attr("type", "image");
    const uint32_t packed = GetColor().ToARGB();
    // Opaque white is left out of state-only saves; Load restores white when the attribute is
    // absent. The ARGB bits are written as a signed int.
    if (packed != 0xFFFFFFFFu || !stateOnly)
        element.Attr("color", static_cast<int>(static_cast<int32_t>(packed)));
    if (!stateOnly)
        element.AttrEscaped("image_id", m_ImageId.c_str());
}

void CImageObject::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    using Name = zq::core::CSettingsGroup::Name;
    CObject::Load(group, stateOnly);
    zq::graphics::Color color;
    // A state without a colour therefore comes back white rather than keeping the current colour.
    if (!group->ReadValue(Name("color"), color))
        color = zq::graphics::Color(255, 255, 255, 255);
    SetColor(color);
    if (!stateOnly) {
        Name id;
        zq::core::ReadSettingToFixedString(*group, Name("image_id"), id);
        // Reloads the texture, which also resets the natural size that drawing scales against.
        SetTextureId(id);
    }
}

CBaseSceneObject* CImageObject::Clone()
{
    return new CImageObject(*this);
}

void CImageObject::SetTextureId(zq::String<char, 88> id)
{
    m_ImageId = id;
    // If the texture size comes back zero, Draw skips the object.
    m_Image.SetTexture(id, true);
    const Vector<int> size = m_Image.GetTextureSize();
    m_NaturalSize = Vector<float>(static_cast<float>(size.x), static_cast<float>(size.y));
}

void CImageObject::PlayFromStart()
{
    // Restarts an animated texture from its first frame.
    m_Image.SetTime(0);
}

float CImageObject::GetTotalTime()
{
    const zq::graphics::CTexture* texture = m_Image.GetTexture();
    // Gives 0 when there is no texture.
    return texture ? static_cast<float>(texture->GetAnimTime()) : 0.0f;
}

} // namespace qe
