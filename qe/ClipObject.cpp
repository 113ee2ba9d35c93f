/*
 * Shows an animation clip as a scene object, scaled from the clip's natural size to the object's
 * size and placed by position and angle. Hit testing can go past the rotated rectangle down to
 * pixels. The point is carried into the clip's view coordinates, through any nested clips and into
 * each image's texture, where opacity decides. Setting the clip id loads the clip, seeks it
 * silently to the end of its one-shot animations and records the natural size that Draw scales by.
 */
#include "qe/ClipObject.h"

#include "engine/anim/ClipObject.h"
#include "engine/anim/ClipViewObject.h"
#include "engine/anim/ImageObject.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/XmlElement.h"
#include "qe/PixelTest.h"
#include "qe/SceneGroup.h"

#include <cmath>
#include <cstring>

namespace qe {

using zq::misc::FloatMatrix;
using zq::misc::Vector;
using zq::misc::anim::CClip;

namespace {

// p in the coordinates of a view of size w shown at size s, turned by angle: origin at the view's
// top-left corner.
Vector<float> ToView(const Vector<float>& p, float angle, const Vector<float>& w, const Vector<float>& s)
{
    // Rotating by -angle undoes the turn, and the scale maps the shown size to the view size. For
    // example, a 200x100 view shown at 100x50 with angle 0 maps p (10,5) to (20,10); adding half
    // the view, (100,50), gives (120,60).
    const FloatMatrix m = zq::misc::MatrixRotation(-angle) * zq::misc::MatrixScale(w.x / s.x, w.y / s.y);
    return p * m + w / 2.0f;
}

bool IsTooSmall(const Vector<float>& size)
{
    // Guards the divisions by the shown size in ToView.
    return std::fabs(size.x) <= 0.1f || std::fabs(size.y) <= 0.1f;
}

bool ImageHits(const zq::misc::anim::CClipObject& object, const Vector<float>& p)
{
    if (!object.GetLocation().IsContains(p))
        return false;
    // Only reached for objects whose type string is "image", so the downcast matches.
    const auto& image = static_cast<const zq::misc::anim::CImageObject&>(object);
    const zq::misc::Poly<4> q = object.GetPoly();
    // The opposite corners 0 and 2 give the shown width and height.
    const float w = std::fabs(q.points[2].x - q.points[0].x);
    const float h = std::fabs(q.points[2].y - q.points[0].y);
    const zq::graphics::CTexture* texture = image.GetTexture();
    if (!texture || w <= 0.1f || h <= 0.1f)
        return false;
    const Vector<int> frameSize(texture->GetWidth(), texture->GetHeight());
    const float tw = static_cast<float>(frameSize.x);
    const float th = static_cast<float>(frameSize.y);
    Vector<float> e = p - object.GetPos();
    // The same mapping as ToView, but into texture pixels. For example, a 64x32 texture shown at
    // 128x64 with no angle and an offset of (10,-4) becomes (5,-2); adding (32,16) gives pixel
    // (37,14).
    e = e * (zq::misc::MatrixRotation(-object.GetAngle()) * zq::misc::MatrixScale(tw / w, th / h));
    e += Vector<float>(static_cast<float>(frameSize.x / 2), static_cast<float>(frameSize.y / 2));
    return IsTextureOpaqueAt(*texture, object.GetTime(), static_cast<int>(e.x), static_cast<int>(e.y));
}

// Whether a visible image of the clip, or of a clip it nests, is opaque at p (view coordinates).
bool ClipHits(const CClip& clip, const Vector<float>& p)
{
    if (IsTooSmall(clip.GetSize()))
        return false;
    for (const zq::misc::anim::CClipObject* object : clip.GetObjects()) {
        if (!object || !object->IsVisible())
            continue;
        const char* type = object->GetType();
        if (std::strcmp(type, "clip") == 0) {
            // The nested view's outline is tested in this clip's coordinates before the point is
            // carried into it.
            if (!object->IsContains(p))
                continue;
            const CClip& nested = static_cast<const zq::misc::anim::CClipViewObject*>(object)->GetClip();
            const Vector<float> e = ToView(p - nested.GetPos(), nested.GetAngle(), nested.GetViewSize(), nested.GetSize());
            if (ClipHits(nested, e))
                return true;
        } else if (std::strcmp(type, "image") == 0) {
            if (ImageHits(*object, p))
                return true;
        }
    }
    // Objects of any type other than "clip" or "image" never take a hit.
    return false;
}

} // namespace

CClipObject::~CClipObject() = default;

Vector<float> CClipObject::GetPos() const
{
    return m_Position;
}

void CClipObject::SetPos(Vector<float> pos)
{
    m_Position = pos;
}

float CClipObject::GetAngle() const
{
    return m_Angle;
}

void CClipObject::SetAngle(float angle)
{
    m_Angle = angle;
}

void CClipObject::Update()
{
    const CSceneGroup* group = GetParentGroup();
    // The clip is muted when muted by hand, when its group is hidden or when it is hidden itself.
    const bool silent = m_SoundsOff || (group && group->ReadObjectFlag(ObjectFlagHidden)) || ReadObjectFlag(ObjectFlagHidden);
    // Toggled only on a change, so an unchanged state makes no call.
    if (silent != m_Clip.IsSoundsDisabled())
        m_Clip.DisableSounds(silent);
    m_Clip.Update();
}

void CClipObject::Draw(zq::graphics::CRenderer* renderer) const
{
    // An empty clip has no scale.
    if (!renderer || m_NaturalSize.x == 0.0f || m_NaturalSize.y == 0.0f)
        return;
    renderer->PushMatrix();
    // For example, a natural size of 100x50 shown at 200x50 scales by 2 horizontally and 1
    // vertically.
    renderer->ApplyMatrix(zq::misc::MatrixScale(m_Size.x / m_NaturalSize.x, m_Size.y / m_NaturalSize.y));
    m_Clip.Draw(renderer);
    renderer->PopMatrix();
}

bool CClipObject::IsContains(Vector<float> point)
{
    // Without use_alpha, the base class's outline test decides.
    if (!m_UseAlpha)
        return CSceneObject::IsContains(point);
    if (!GetPoly().IsContains(point))
        return false;
    if (IsTooSmall(m_Size))
        return false;
    return ClipHits(m_Clip, ToView(point - m_Position, m_Angle, m_Clip.GetViewSize(), m_Size));
}

void CClipObject::Save(zq::misc::CXmlElement& parent, bool stateOnly)
{
    zq::misc::CXmlElement element(parent, "object");
    CObject::Save(element, stateOnly);
    element.Attr("type", "clip");
    const uint32_t packed = GetColor().ToARGB();
    // The colour is left out of state-only saves while it is opaque white, which is also the value
    // Load assumes when it is missing.
    if (packed != 0xFFFFFFFFu || !stateOnly)
        element.Attr("color", static_cast<int>(static_cast<int32_t>(packed)));
    if (!stateOnly) {
        element.AttrEscaped("clip_id", m_ClipId.c_str());
        element.Attr("use_alpha", m_UseAlpha ? "true" : "false");
    }
}

void CClipObject::Load(zq::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    using Name = zq::core::CSettingsGroup::Name;
    CObject::Load(group, stateOnly);
    zq::graphics::Color color;
    if (!group->ReadValue(Name("color"), color))
        color = zq::graphics::Color(255, 255, 255, 255);
    SetColor(color);
    if (!stateOnly) {
        Name id;
        zq::core::ReadSettingToFixedString(*group, Name("clip_id"), id);
        SetClipId(id);
        // Any text other than exactly "true" turns alpha testing off.
        m_UseAlpha = group->GetValue(Name("use_alpha")) == "true";
    }
}

CBaseSceneObject* CClipObject::Clone()
{
    return new CClipObject(*this);
}

zq::String<char, 88> CClipObject::GetClipId() const
{
    return m_ClipId;
}

void CClipObject::SetClipId(zq::String<char, 88> id)
{
    m_ClipId = id;
    m_Clip.Load(id, true);
    // Muted while seeking, so jumping through the animation plays no sounds.
    m_Clip.DisableSounds(true);
    m_Clip.SetTime(0);
    const int t = static_cast<int>(GetClipTime());
    // Seeks to the end of the longest one-shot animation. When there is none, GetClipTime gives -1
    // and the clip stays at time 0.
    if (t > 0)
        m_Clip.MoveTime(t);
    m_Clip.StopAllSounds();
    // Unmuted here regardless of DisableSounds; Update reapplies the muting rules on its next
    // call.
    m_Clip.DisableSounds(false);
    // Read after loading; Draw divides by it.
    m_NaturalSize = m_Clip.GetSize();
}

float CClipObject::GetClipTime() const
{
    int longest = -1;
    bool any = false;
    for (const zq::misc::anim::CClipObject* object : m_Clip.GetObjects()) {
        if (!object || object->GetAnimationType() != zq::misc::anim::CClipObject::AnimationTypeOnce)
            continue;
        const int period = object->GetPeriodTime();
        // The first period seeds the maximum, e.g. periods 300 and 500 give 500.
        if (!any || period > longest)
            longest = period;
        any = true;
    }
    return any ? static_cast<float>(longest) : -1.0f;
}

void CClipObject::Play()
{
    m_Clip.Play();
}

void CClipObject::Stop()
{
    m_Clip.Stop();
}

void CClipObject::Pause()
{
    m_Clip.Pause();
}

void CClipObject::DisableSounds(bool off)
{
    if (off != m_Clip.IsSoundsDisabled())
        m_Clip.DisableSounds(off);
    // Stored so that Update keeps the clip muted after SetClipId or a change of group state.
    m_SoundsOff = off;
}

} // namespace qe
