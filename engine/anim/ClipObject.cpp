/*
 * Gives a clip object its starting state from a description read in place from the clips image,
 * links it to a path whose lifetime it watches, and runs its clock through play, pause and stop.
 * Load pushes the description's values through the kinds' virtual setters and points the key
 * points at the description's array, which MakeKeyPointsOwn swaps for a heap copy that
 * ReleaseKeyPoints frees. Time comes from an attached timer when there is one, else from the
 * application time minus a start mark. Pause and Stop attach a timer so the clock can be frozen.
 * The blend pair m_KeyA/m_KeyB points into whichever key array is in use, so each change of array
 * moves or clears it.
 */
#include "engine/anim/ClipObject.h"

#include "engine/anim/PathObject.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

#include <cstring>

namespace zq::misc::anim {

Poly<4> ContourToPoly(const float* contour)
{
    Poly<4> poly;
    for (unsigned i = 0; i < 4; ++i)
        poly.points[i] = Vector<float>(contour[i * 2], contour[i * 2 + 1]);
    return poly;
}

void PolyToContour(const Poly<4>& poly, float* contour)
{
    for (unsigned i = 0; i < 4; ++i) {
        contour[i * 2] = poly.points[i].x;
        contour[i * 2 + 1] = poly.points[i].y;
    }
}

CClipObject::CClipObject(core::CGroupTimer* group)
{
    m_State.color = graphics::Color();
    // Either way raw time reads 0 at construction: a fresh group timer, or a start mark at the
    // current application time.
    if (group)
        m_Timer.Reset(core::CTimeManager::Instance().AttachTimer(group));
    else
        m_StartMark = core::CTimeManager::Instance().GetTime();
}

CClipObject::CClipObject(const CClipObject& other)
    : misc::CTrackedObj(other),
      m_Path(other.m_Path),
      m_PathLife(other.m_PathLife),
      m_Description(other.m_Description),
      m_UserFlags(other.m_UserFlags),
      m_SoundsDisabled(other.m_SoundsDisabled),
      m_Visible(other.m_Visible),
      m_AnimationState(other.m_AnimationState),
      m_AnimationType(other.m_AnimationType),
      m_AnimationDirection(other.m_AnimationDirection),
      m_LastTime(other.m_LastTime),
      m_KeyPoints(other.m_KeyPoints),
      m_KeyA(other.m_KeyA),
      m_KeyB(other.m_KeyB),
      m_State(other.m_State),
      m_Timer(other.m_Timer),
      m_StartMark(other.m_StartMark)
{
    // The description's key points are shared, so copied pointers into them stay valid; only an
    // owned heap copy needs duplicating.
    if (other.m_OwnKeyPoints) {
        // The pair of the last blend pointed into the source's copy.
        m_KeyA = m_KeyB = nullptr;
        m_KeyPoints = nullptr;
        const int count = other.GetKeyPointCount();
        if (count > 0) {
            auto* copy = new KeyPoint[count];
            std::memcpy(static_cast<void*>(copy), other.m_KeyPoints, sizeof(KeyPoint) * count);
            m_KeyPoints = copy;
            m_OwnKeyPoints = true;
        }
    }
}

CClipObject::~CClipObject()
{
    // Sounds are stopped first, so that no entry of the shared sound list still names this object
    // once it is gone.
    StopAllSounds();
    ReleaseKeyPoints();
}

Location CClipObject::GetLocation() const
{
    return Location(GetPos(), GetPoly(), GetAngle());
}

bool CClipObject::IsContains(const Vector<float>& point) const
{
    return GetLocation().IsContains(point);
}

void CClipObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    ReleaseKeyPoints();
    StopAllSounds();
    // A null description leaves the previous description, keys and state in place, with only the
    // own copy and the sounds dropped.
    if (!d)
        return;
    m_KeyPoints = d->GetKeyPoints();
    // Set before the setters because SetPos reads snapping from it.
    m_Description = d;
    m_KeyA = m_KeyB = nullptr;

    SetPos(Vector<float>(d->x, d->y));
    SetPoly(ContourToPoly(d->contour));
    SetAngle(d->angle);
    SetColor(d->color);
    SetAdditiveBlend(d->additive != 0);
    SetFlipFlags(d->flip);
    SetUserFlags(d->userFlags);
    SetVisible(d->visible != 0);
    SetAnimationType(d->animationType);
    SetAnimationDirection(d->animationDirection);
    // Without a named path the current link is kept; a named path that the helper cannot find, or
    // no helper at all, clears it.
    if (!d->path.empty())
        SetPath(paths ? paths->GetPath(d->path) : nullptr);
}

const CClipObject::Id& CClipObject::GetId() const
{
    static const Id empty;
    return m_Description ? m_Description->id : empty;
}

void CClipObject::SetPath(CPathObject* path)
{
    m_Path = path;
    // The weak pointer observes the path's life, so GetPath turns null once the path is deleted
    // instead of dangling.
    m_PathLife = path ? path->GetLife() : boost::weak_ptr<const void>();
}

void CClipObject::SetPos(const Vector<float>& pos)
{
    const CPathObject* path = GetPath();
    if (IsSnapToPath() && path) {
        Vector<float> offset;
        const float k = path->GetNearestParameter(pos, offset);
        DoSetPos(path->GetPointAt(k));
        return;
    }
    DoSetPos(pos);
}

void CClipObject::SetAnimationType(int type)
{
    if (type >= AnimationTypeOnce && type <= AnimationTypePingPong)
        m_AnimationType = static_cast<uint8_t>(type);
}

void CClipObject::SetAnimationDirection(int direction)
{
    if (direction == AnimationDirectionForward || direction == AnimationDirectionBackward)
        m_AnimationDirection = static_cast<uint8_t>(direction);
}

const CClipObject::Id& CClipObject::GetSound(int keyTime) const
{
    static const Id empty;
    if (!m_Description)
        return empty;
    const SoundPoint* sounds = m_Description->GetSounds();
    for (int i = 0; i < m_Description->soundCount; ++i) {
        if (sounds[i].key == keyTime)
            return sounds[i].id;
    }
    return empty;
}

CClipObject::KeyPoint CClipObject::GetState() const
{
    KeyPoint state;
    const Vector<float> pos = GetPos();
    state.x = pos.x;
    state.y = pos.y;
    PolyToContour(GetPoly(), state.contour);
    state.angle = GetAngle();
    state.color = GetColor();
    state.flip = GetFlipFlags();
    state.customFlags = GetCustomFlags();
    // pathParameter is filled only for a snapping object with a live path; otherwise it keeps its
    // default 0, as do time and interpolate.
    if (const CPathObject* path = GetPath(); IsSnapToPath() && path) {
        Vector<float> offset;
        state.pathParameter = path->GetNearestParameter(pos, offset);
    }
    return state;
}

int CClipObject::GetRawTime() const
{
    if (const core::CTimer* timer = m_Timer.Get())
        return timer->GetTime();
    return core::CTimeManager::Instance().GetTime() - m_StartMark;
}

void CClipObject::SetRawTime(int time)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetTime(time);
    else
        m_StartMark = core::CTimeManager::Instance().GetTime() - time;
}

void CClipObject::Play()
{
    if (m_AnimationState == AnimationStatePaused) {
        PurgeSounds();
        PauseSounds(false);
    }
    if (core::CTimer* timer = m_Timer.Get()) {
        if (timer->IsPaused())
            timer->Pause(false);
    }
    // One less than now, so the walk treats the key at the current time as not yet passed; at raw
    // time 0 this is -1, the first-evaluation mark.
    m_LastTime = GetRawTime() - 1;
    m_AnimationState = AnimationStatePlaying;
}

void CClipObject::Pause()
{
    PurgeSounds();
    PauseSounds(true);
    if (GetKeyPointCount() == 0)
        return;
    if (!m_Timer.Get()) {
        const int now = GetRawTime();
        // The new timer is seeded with the current raw time, so the object's time goes on from
        // where the start mark had it.
        m_Timer.Reset(core::CTimeManager::Instance().AttachTimer(nullptr));
        m_Timer.Get()->SetTime(now);
    }
    if (!m_Timer.Get()->IsPaused())
        m_Timer.Get()->Pause(true);
    m_AnimationState = AnimationStatePaused;
}

void CClipObject::Stop()
{
    StopAllSounds();
    if (GetKeyPointCount() == 0)
        return;
    if (!m_Timer.Get())
        m_Timer.Reset(core::CTimeManager::Instance().AttachTimer(nullptr));
    // Rewinds to 0 and freezes there; m_LastTime -1 makes the next playing evaluation start again
    // from the first key.
    m_Timer.Get()->SetTime(0);
    if (!m_Timer.Get()->IsPaused())
        m_Timer.Get()->Pause(true);
    m_LastTime = -1;
    m_AnimationState = AnimationStateStopped;
}

void CClipObject::MakeKeyPointsOwn()
{
    if (m_OwnKeyPoints)
        return;
    const int count = GetKeyPointCount();
    if (count == 0 || !m_KeyPoints)
        return;
    auto* copy = new KeyPoint[count];
    std::memcpy(static_cast<void*>(copy), m_KeyPoints, sizeof(KeyPoint) * count);
    // The blend pair would still point at the description's keys.
    m_KeyA = m_KeyA ? copy + (m_KeyA - m_KeyPoints) : nullptr;
    m_KeyB = m_KeyB ? copy + (m_KeyB - m_KeyPoints) : nullptr;
    m_KeyPoints = copy;
    m_OwnKeyPoints = true;
}

void CClipObject::ReleaseKeyPoints()
{
    if (!m_OwnKeyPoints)
        return;
    delete[] m_KeyPoints;
    m_OwnKeyPoints = false;
    // The blend pair pointed into the freed copy, so it is cleared; the key points fall back to
    // the description's array.
    m_KeyA = m_KeyB = nullptr;
    m_KeyPoints = m_Description ? m_Description->GetKeyPoints() : nullptr;
}

} // namespace zq::misc::anim
