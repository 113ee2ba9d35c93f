// The key-point timeline of a clip object: the time within the period, the walk over the keys
// passed since the last evaluation, and the blend towards the next key.

#include "engine/anim/ClipObject.h"

#include "engine/anim/PathObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zq::misc::anim {

namespace {

// |p| without its integer part when past 1, mirrored into 0..1 for negative values.
float NormaliseParameter(float p)
{
    // Examples: 2.3 gives 0.3 and -0.25 gives 0.75; 1.0005 stays, since the 0.001 slack keeps
    // values at 1 from wrapping to 0.
    float v = std::fabs(p);
    if (v > 1.001f)
        v -= std::floor(v);
    if (p < 0.0f)
        v = 1.0f - v;
    return v;
}

int16_t BlendComponent(int16_t a, int16_t b, float x)
{
    // Linear blend truncated toward zero: a 100, b 200 and x 0.25 give 125.
    return static_cast<int16_t>(static_cast<int>(static_cast<float>(a) + x * static_cast<float>(b - a)));
}

} // namespace

int CClipObject::GetPeriodTime() const
{
    const int count = GetKeyPointCount();
    if (count == 0 || !m_KeyPoints)
        return 0;
    const int last = m_KeyPoints[count - 1].time;
    // Example: a last key at 1000 gives 1000, or 2000 for ping-pong, which runs there and back.
    return m_AnimationType == AnimationTypePingPong ? last * 2 : last;
}

int CClipObject::GetTime() const
{
    const int count = GetKeyPointCount();
    if (count == 0 || !m_KeyPoints)
        return 0;
    const int period = m_KeyPoints[count - 1].time;
    if (period <= 0)
        return 0;
    const int r = GetRawTime();
    const bool backward = m_AnimationDirection == AnimationDirectionBackward;
    switch (m_AnimationType) {
    case AnimationTypeLoop: {
        int m = r % period;
        // A raw time on a whole period reads as the period's end, not 0: with period 1000, raw
        // 2000 gives 1000 and raw 2500 gives 500; ping-pong raw 1300 gives 700 forward and 300
        // backward.
        if (r != 0 && m == 0)
            m = period;
        return backward ? period - m : m;
    }
    case AnimationTypePingPong: {
        int m = r % (period * 2);
        if (r != 0 && m == 0)
            m = period * 2;
        if (backward)
            return m <= period ? period - m : m - period;
        return m <= period ? m : period * 2 - m;
    }
    default: {
        const int t = std::clamp(r, 0, period);
        return backward ? period - t : t;
    }
    }
}

void CClipObject::UpdateAnimation()
{
    // m_LastTime is the raw time of the last evaluation, so a clock that has not moved causes no
    // work.
    if (GetRawTime() != m_LastTime)
        Evaluate();
}

void CClipObject::SetTime(int time, bool evaluate)
{
    if (GetKeyPointCount() == 0)
        return;
    SetRawTime(time);
    // Setting m_LastTime just below the new time makes the next evaluation apply the key at that
    // time rather than skip it as passed.
    m_LastTime = GetRawTime() - 1;
    if (evaluate)
        Evaluate();
}

void CClipObject::MoveTime(int time, bool evaluate)
{
    if (GetKeyPointCount() == 0)
        return;
    // m_LastTime is kept, so when the time moved forward the keys between the last evaluation and
    // the new time are applied, sound points included.
    SetRawTime(time);
    if (evaluate)
        Evaluate();
}

float CClipObject::InterpolatePathParameter(float a, float b, float x) const
{
    a = NormaliseParameter(a);
    b = NormaliseParameter(b);
    const CPathObject* path = GetPath();
    if (!path || !path->IsClosed())
        return a + (b - a) * x;
    // A closed path takes the shorter way round: a 0.9 and b 0.1 give forward 0.2 and backward
    // 0.8, so x 1 reaches 1.1, normalised to 0.1.
    const float forward = (a <= b && b <= 1.001f) ? b - a : 1.0f - a + b;
    const float backward = (0.0f <= b && b <= a) ? a - b : 1.0f - b + a;
    const float result = backward <= forward ? a - backward * x : a + forward * x;
    return NormaliseParameter(result);
}

void CClipObject::Interpolate(const KeyPoint& a, const KeyPoint& b, float x)
{
    m_KeyA = &a;
    m_KeyB = &b;
    KeyPoint& s = m_State;
    s.x = a.x + (b.x - a.x) * x;
    s.y = a.y + (b.y - a.y) * x;
    for (int i = 0; i < 8; ++i)
        s.contour[i] = a.contour[i] + (b.contour[i] - a.contour[i]) * x;
    if (GetPath())
        s.pathParameter = InterpolatePathParameter(a.pathParameter, b.pathParameter, x);
    s.angle = a.angle + (b.angle - a.angle) * x;
    // Discrete values snap: flips switch to b only at the very end, and custom flags hold only
    // near either end, 0 in between.
    s.flip = x <= 0.999f ? a.flip : b.flip;
    if (x > 0.999f)
        s.customFlags = b.customFlags;
    else if (x < 0.001f)
        s.customFlags = a.customFlags;
    else
        s.customFlags = 0;
    s.color.r = BlendComponent(a.color.r, b.color.r, x);
    s.color.g = BlendComponent(a.color.g, b.color.g, x);
    s.color.b = BlendComponent(a.color.b, b.color.b, x);
    s.color.a = BlendComponent(a.color.a, b.color.a, x);
}

void CClipObject::ApplyKeyPoint(const KeyPoint& key, int soundKey, int elapsed)
{
    // Key points bypass SetPos: a snapping object is placed by the key's path parameter, not by
    // the nearest point to x,y.
    if (const CPathObject* path = GetPath(); IsSnapToPath() && path)
        DoSetPos(path->GetPointAt(key.pathParameter));
    else
        DoSetPos(Vector<float>(key.x, key.y));
    SetPoly(ContourToPoly(key.contour));
    SetAngle(key.angle);
    SetColor(key.color);
    SetFlipFlags(key.flip);
    SetCustomFlags(key.customFlags);
    if (!m_SoundsDisabled && soundKey >= 0)
        StartSound(soundKey, elapsed);
}

void CClipObject::Evaluate()
{
    const int count = GetKeyPointCount();
    if (count == 0 || !m_KeyPoints)
        return;
    const int now = GetRawTime();
    // A stopped object shows the key state at its raw time directly; a playing or paused one walks
    // the keys passed since the last evaluation.
    if (m_AnimationState == AnimationStateStopped)
        EvaluateStopped(now);
    else
        EvaluatePlaying(now);
    m_LastTime = now;
}

void CClipObject::EvaluateStopped(int now)
{
    const int count = GetKeyPointCount();
    const KeyPoint* keys = m_KeyPoints;
    if (count == 1) {
        ApplyKeyPoint(keys[0], -1, now);
        return;
    }
    if (keys[count - 1].time < now) {
        // Blending the last key with itself reproduces its values, but at x 0.5 the custom flags
        // come out 0.
        Interpolate(keys[count - 1], keys[count - 1], 0.5f);
        ApplyKeyPoint(m_State, -1, now);
        return;
    }
    for (int k = 0; k + 1 < count; ++k) {
        const KeyPoint& a = keys[k];
        const KeyPoint& b = keys[k + 1];
        if (a.time <= now && now <= b.time) {
            const int span = b.time - a.time;
            // A key without interpolate holds its values until the next key: keys at 200 and 600
            // with now 300 give x 0.25 when it interpolates, else 0.
            const float x = (a.interpolate && span > 0) ? static_cast<float>(now - a.time) / span : 0.0f;
            Interpolate(a, b, x);
            ApplyKeyPoint(m_State, -1, now);
            return;
        }
    }
}

bool CClipObject::StepKey(Walk& walk) const
{
    if (walk.cur == walk.last) {
        // A cycle moves the walk on by the time from the first key to the last; with keys all at one
        // time (or declared out of order) it would never pass `now`.
        const int count = GetKeyPointCount();
        if (m_AnimationType == AnimationTypeOnce || m_KeyPoints[count - 1].time - m_KeyPoints[0].time <= 0)
            return false;
        if (m_AnimationType == AnimationTypeLoop) {
            // A loop wraps to the first key without moving base, so the next cycle's first key
            // falls on the same time as the last key.
            walk.cur = walk.first;
            return true;
        }
        std::swap(walk.first, walk.last);
        walk.step = -walk.step;
    }
    const int next = walk.cur + walk.step;
    // Multiplying by step keeps base growing on a backward or returning walk, where key times
    // fall.
    walk.base += (m_KeyPoints[next].time - m_KeyPoints[walk.cur].time) * walk.step;
    walk.cur = next;
    return true;
}

void CClipObject::EvaluatePlaying(int now)
{
    const int count = GetKeyPointCount();
    const KeyPoint* keys = m_KeyPoints;
    if (count == 1) {
        // A single key is applied once, at the first evaluation; its sound point at key 0, if any,
        // plays from the start, since elapsed -1 lies before it.
        if (m_LastTime == -1)
            ApplyKeyPoint(keys[0], 0, -1);
        return;
    }

    // base is the raw time at which the walk reaches walk.cur, counted from the cycle's first key
    // at 0.
    Walk walk{0, count - 1, 0, 1, 0};
    if (m_AnimationDirection == AnimationDirectionBackward) {
        std::swap(walk.first, walk.last);
        walk.step = -1;
    }
    if (m_LastTime != -1 && m_AnimationType != AnimationTypeOnce) {
        const int period = GetPeriodTime();
        // Resumes in the cycle of the last evaluation: period 1000 and m_LastTime 2350 give base
        // 2000.
        if (period > 0)
            walk.base = (m_LastTime / period) * period;
    }
    walk.cur = walk.first;
    // Keys already passed at the last evaluation are skipped.
    while (walk.base <= m_LastTime) {
        if (!StepKey(walk))
            return;
    }
    while (walk.base <= now) {
        const KeyPoint& key = keys[walk.cur];
        ApplyKeyPoint(key, key.time, now);
        if (!StepKey(walk)) {
            m_LastTime = now;
            return;
        }
    }
    const int prev = walk.cur - walk.step;
    if (prev < 0 || prev >= count)
        return;
    const KeyPoint& a = keys[prev];
    const KeyPoint& b = keys[walk.cur];
    const int span = std::abs(b.time - a.time);
    // start is the raw time of the previous key: keys at 0 and 400 with now 100 leave cur 1, base
    // 400, start 0 and x 0.25.
    const int start = walk.base - span;
    if (now != start && a.interpolate && span > 0) {
        Interpolate(a, b, static_cast<float>(now - start) / span);
        ApplyKeyPoint(m_State, -1, now);
    }
}

} // namespace zq::misc::anim
