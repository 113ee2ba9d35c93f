#pragma once

#include "engine/anim/ClipObjectBase.h"
#include "engine/core/TimerWrapper.h"
#include "engine/graphics/Color.h"
#include "engine/misc/Location.h"
#include "engine/misc/Poly.h"
#include "engine/misc/String.h"
#include "engine/misc/TrackedObj.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zq::core {
class CGroupTimer;
}

namespace zq::graphics {
class CRenderer;
}

namespace zq::misc::anim {

class CPathObject;

// The base of everything a clip holds: the link to the object's loaded description, whose key
// points and sound points it plays, the play state and the object's own time, the optional path it
// follows, and the visibility and user flags. The kinds keep the visual state and draw it; the
// timeline reaches them only through the virtual setters. Main thread only.
class CClipObject : public misc::CTrackedObj
{
public:
    using KeyPoint = ClipObjectBase::KeyPoint;
    using SoundPoint = ClipObjectBase::SoundPoint;
    using Id = String<char, 88>;

    enum AnimationStates
    {
        AnimationStatePlaying = 0,
        AnimationStatePaused = 1,
        AnimationStateStopped = 2,
    };
    enum AnimationTypes
    {
        AnimationTypeOnce = 0,
        AnimationTypeLoop = 1,
        AnimationTypePingPong = 2,
    };
    enum AnimationDirections
    {
        AnimationDirectionForward = 0,
        AnimationDirectionBackward = 1,
    };
    enum FlipFlags
    {
        FlipHorizontal = 1,
        FlipVertical = 2,
    };

    // Finds the path an object names; clips answer from their own path list.
    class LoadPathHelper
    {
    public:
        virtual ~LoadPathHelper() = default;
        // Null when no path has that id.
        virtual CPathObject* GetPath(const Id& id) = 0;
    };

    // With a group the object runs on a new timer of that group; without, its time is the
    // application time since construction until Pause or Stop give it a timer.
    explicit CClipObject(core::CGroupTimer* group = nullptr);
    // Owned key points are copied; the timer is cloned into the same group.
    CClipObject(const CClipObject& other);
    CClipObject& operator=(const CClipObject&) = delete;
    virtual ~CClipObject();

    virtual void Draw(graphics::CRenderer* renderer) const = 0;
    virtual void Update() {}
    virtual Id GetResourceId() const { return Id(); }
    virtual Vector<float> GetPos() const = 0;
    virtual void SetPoly(const Poly<4>& poly) = 0;
    virtual Poly<4> GetPoly() const = 0;
    virtual void ResetPoly() = 0;
    virtual void SetAngle(float angle) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetColor(const graphics::Color& color) = 0;
    virtual graphics::Color GetColor() const = 0;
    virtual void SetAdditiveBlend(bool additive) = 0;
    virtual bool IsAdditiveBlend() const = 0;
    virtual uint32_t GetFlipFlags() const = 0;
    virtual void SetFlipFlags(uint32_t flags) = 0;
    virtual void AddFlipFlags(uint32_t flags) { SetFlipFlags(GetFlipFlags() | flags); }
    virtual void RemFlipFlags(uint32_t flags) { SetFlipFlags(GetFlipFlags() & ~flags); }
    virtual uint32_t GetCustomFlags() const = 0;
    virtual void SetCustomFlags(uint32_t flags) = 0;
    virtual void AddCustomFlags(uint32_t flags) { SetCustomFlags(GetCustomFlags() | flags); }
    virtual void RemCustomFlags(uint32_t flags) { SetCustomFlags(GetCustomFlags() & ~flags); }
    // Snapping comes from the description; no kind changes it here.
    virtual void SnapToPath(bool) {}
    // The path is another object of a clip (its own, usually): kept with its life, so that a path its
    // clip deleted (at the clip's next load) is no path at all.
    virtual void SetPath(CPathObject* path);
    virtual Location GetLocation() const;
    virtual bool IsContains(const Vector<float>& point) const;
    virtual void Reload() {}
    // Takes the description's initial state; key point 0 takes effect at the first evaluation.
    // The description must stay alive while the object uses it (it lives in the clips image).
    virtual void Load(const ClipObjectBase* description, LoadPathHelper* paths);
    virtual const char* GetType() const = 0;
    virtual CClipObject* Clone() const = 0;
    virtual void DisableSounds(bool disable);
    virtual void StopAllSounds();
    virtual void SetTime(int time, bool evaluate);
    virtual void MoveTime(int time, bool evaluate);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    virtual void DoSetPos(const Vector<float>& pos) = 0;

    // The description's id; empty before Load.
    const Id& GetId() const;
    // Snapping objects go to the nearest point of their path.
    void SetPos(const Vector<float>& pos);
    bool IsSnapToPath() const { return m_Description && m_Description->snap != 0; }
    CPathObject* GetPath() const { return m_PathLife.expired() ? nullptr : m_Path; }
    void SetUserFlags(uint32_t flags) { m_UserFlags = flags; }
    uint32_t GetUserFlags() const { return m_UserFlags; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    bool IsSoundsDisabled() const { return m_SoundsDisabled; }
    // Other values than the three types (two directions) are ignored.
    void SetAnimationType(int type);
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationDirection(int direction);
    int GetAnimationDirection() const { return m_AnimationDirection; }
    int GetAnimationState() const { return m_AnimationState; }
    const ClipObjectBase* GetDescription() const { return m_Description; }
    int GetKeyPointCount() const { return m_Description ? m_Description->keyCount : 0; }
    // The key points in use (the description's or the own copy); null without a description.
    const KeyPoint* GetKeyPoints() const { return m_KeyPoints; }
    // Time within the period, by type and direction.
    int GetTime() const;
    // The last key's time, doubled for ping-pong; 0 without key points.
    int GetPeriodTime() const;
    // The object's own running time, before the period is applied.
    int GetRawTime() const;
    // The id of the first sound point at that key time; empty when none.
    const Id& GetSound(int keyTime) const;
    // The current visual state read through the getters.
    KeyPoint GetState() const;
    // Evaluates the timeline when the object's time moved since the last evaluation.
    void UpdateAnimation();
    void Evaluate();

    // Gives the object a heap copy of its key points, which it may then change.
    void MakeKeyPointsOwn();
    void ReleaseKeyPoints();
    bool HasOwnKeyPoints() const { return m_OwnKeyPoints; }
    // The own copy, null unless MakeKeyPointsOwn was called.
    KeyPoint* GetOwnKeyPoints() { return m_OwnKeyPoints ? const_cast<KeyPoint*>(m_KeyPoints) : nullptr; }

    // Drops this object's entries whose sound has ended.
    void PurgeSounds();
    void PauseSounds(bool pause);

    // Every sound that sound points of any object started and that is still tracked.
    using SoundEntry = std::pair<CClipObject*, uint32_t>;
    static const std::vector<SoundEntry>& GetSoundList() { return SoundList(); }

protected:
    // Applies a key point through the setters; with a sound key its sound point starts.
    void ApplyKeyPoint(const KeyPoint& key, int soundKey, int elapsed);
    // Blends a and b into the current state.
    void Interpolate(const KeyPoint& a, const KeyPoint& b, float x);
    float InterpolatePathParameter(float a, float b, float x) const;

private:
    struct Walk
    {
        int first;
        int last;
        int cur;
        int step;
        int base;
    };
    // Moves the walk to its next key; false when the walk ends.
    bool StepKey(Walk& walk) const;
    void EvaluateStopped(int now);
    void EvaluatePlaying(int now);
    // Moves the object's clock so that its raw time reads `time`.
    void SetRawTime(int time);
    void StartSound(int soundKey, int elapsed);

    static std::vector<SoundEntry>& SoundList();

    CPathObject* m_Path = nullptr;
    boost::weak_ptr<const void> m_PathLife;
    const ClipObjectBase* m_Description = nullptr;
    uint32_t m_UserFlags = 0;
    bool m_SoundsDisabled = false;
    bool m_Visible = true;
    bool m_OwnKeyPoints = false;
    uint8_t m_AnimationState = AnimationStateStopped;
    uint8_t m_AnimationType = AnimationTypeOnce;
    uint8_t m_AnimationDirection = AnimationDirectionForward;
    int32_t m_LastTime = -1;
    const KeyPoint* m_KeyPoints = nullptr;
    const KeyPoint* m_KeyA = nullptr;
    const KeyPoint* m_KeyB = nullptr;
    KeyPoint m_State;
    core::CTimerWrapper m_Timer;
    int32_t m_StartMark = 0;
};

// Contours in descriptions and key points are eight floats.
Poly<4> ContourToPoly(const float* contour);
void PolyToContour(const Poly<4>& poly, float* contour);

} // namespace zq::misc::anim
