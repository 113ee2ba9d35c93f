/*
 * Wraps a whole CClip as one object of another clip. View setters and getters forward straight to
 * the nested clip, and each playback call goes first to the base object's timeline and then to the
 * nested clip. SetClip guards every load with a nesting count that all instances share, so clips
 * that name one another stop loading at a fixed depth.
 */
#include "engine/anim/ClipViewObject.h"

#include "engine/anim/ClipTypeData.h"
#include "engine/core/Log.h"

#include <cmath>

namespace zq::misc::anim {

namespace {

// How many SetClip loads are in progress. It rises around m_Clip.Load, so a SetClip reached from
// inside that load sees one level more.
int g_Nesting = 0;

} // namespace

CClipViewObject::CClipViewObject(const Id& clipId)
{
    SetClip(clipId);
}

void CClipViewObject::SetClip(const Id& clipId)
{
    m_ClipId = clipId;
    // At the limit the clip is emptied instead of loaded, which ends any chain of clips that name
    // one another.
    if (g_Nesting >= kMaxNesting) {
        m_Clip.ClearAll();
        diag::CLog::Instance().Print("anim", diag::LogError, "Clip '%s' nests clips too deeply; left empty",
                                     clipId.c_str());
        return;
    }
    ++g_Nesting;
    m_Clip.Load(clipId, true);
    --g_Nesting;
}

void CClipViewObject::Load(const ClipObjectBase* description, LoadPathHelper* paths)
{
    // Only a kind-4 description carries ClipTypeData after its common part; for a null description
    // or any other kind, the current clip stays.
    if (description && description->kind == ClipObjectBase::KindClip)
        SetClip(static_cast<const ClipTypeData*>(description->GetTypeData())->clip);
    CClipObject::Load(description, paths);
}

void CClipViewObject::Draw(graphics::CRenderer* renderer) const
{
    if (IsVisible())
        m_Clip.Draw(renderer);
}

void CClipViewObject::SetPoly(const Poly<4>& poly)
{
    // Only the span from corner 0 to corner 2 counts. Corners (-50,-20) and (50,20) give a size of
    // 100 by 40, and fabs keeps it positive when the corners come in the other order.
    m_Clip.SetSize(Vector<float>(std::fabs(poly.points[2].x - poly.points[0].x),
                                 std::fabs(poly.points[2].y - poly.points[0].y)));
}

Poly<4> CClipViewObject::GetPoly() const
{
    const Vector<float>& size = m_Clip.GetSize();
    // The contour is rebuilt from the size alone, centred on the origin, so a 100 by 40 clip gives
    // the rect that starts at (-50,-20).
    return Poly4FromRect(Rect<float>(-size.x / 2.0f, -size.y / 2.0f, size.x, size.y));
}

void CClipViewObject::ResetPoly()
{
    const Vector<float> size = m_Clip.GetViewSize();
    SetPoly(Poly4FromRect(Rect<float>(-size.x / 2.0f, -size.y / 2.0f, size.x, size.y)));
}

void CClipViewObject::DisableSounds(bool disable)
{
    CClipObject::DisableSounds(disable);
    m_Clip.DisableSounds(disable);
}

void CClipViewObject::StopAllSounds()
{
    CClipObject::StopAllSounds();
    m_Clip.StopAllSounds();
}

void CClipViewObject::SetTime(int time, bool evaluate)
{
    CClipObject::SetTime(time, evaluate);
    m_Clip.SetTime(time);
}

void CClipViewObject::MoveTime(int time, bool evaluate)
{
    CClipObject::MoveTime(time, evaluate);
    m_Clip.MoveTime(time);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_Clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_Clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_Clip.Stop();
}

} // namespace zq::misc::anim
