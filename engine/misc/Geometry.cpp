/*
 * Plane geometry on float vectors: perpendicular feet, nearest segment points, line and segment
 * crossings, cubic Bezier points, signed angles and clamps. The segment tests combine
 * GetLinesIntersect with IsPointInSegmentSpan, and the nearest segment point builds on
 * GetOrthogonalPos. Fixed tolerances of 0.001 decide the vertical, horizontal, parallel and
 * too-short cases.
 */
#include "engine/misc/Geometry.h"

#include <cmath>

namespace zq::misc {

namespace {

constexpr float kTolerance = 0.001f;
constexpr double kAngleTolerance = 0.001;

} // namespace

float CalculateFloatVectorModule(const Vector<float>& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Lines within 0.001 of vertical or horizontal are answered directly, because k would divide by
// nothing or be zero. Otherwise the line is y = kx + c and the perpendicular has slope -1/k: for
// a(0,0), b(1,1), p(2,0) this gives k 1, c 0, x 1 and the foot (1,1).
Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p)
{
    if (std::fabs(b.x - a.x) < kTolerance)
        return Vector<float>(a.x, p.y);
    if (std::fabs(b.y - a.y) < kTolerance)
        return Vector<float>(p.x, a.y);
    const float k = (b.y - a.y) / (b.x - a.x);
    const float c = a.y - a.x * k;
    const float x = ((p.x / k + p.y) - c) / (k + 1.0f / k);
    return Vector<float>(x, c + k * x);
}

Vector<float> GetNearestSegmentPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p)
{
    const Vector<float> f = GetOrthogonalPos(a, b, p);
    const float length = CalculateFloatVectorModule(b - a);
    const float toA = CalculateFloatVectorModule(a - f);
    const float toB = CalculateFloatVectorModule(b - f);
    // The foot lies inside the segment only when it is closer than the segment's length to both
    // ends. For a(0,0), b(2,0), p(3,1) the foot (3,0) is 3 from a, so the nearer end b is
    // returned.
    if (toA < length && toB < length)
        return f;
    return toA < toB ? a : b;
}

bool GetLinesIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                       const Vector<float>& b2, Vector<float>& out)
{
    // d is the cross product of the two directions. It is compared without scaling, so very short
    // lines can also count as parallel.
    const float d = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
    if (std::fabs(d) < kTolerance)
        return false;
    // ua is the parameter along a1-a2. For a1(0,0), a2(2,2), b1(0,2), b2(2,0), d is -8 and ua is
    // 0.5, giving (1,1).
    const float ua = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / d;
    out = a1 + (a2 - a1) * ua;
    return true;
}

bool IsPointInSegmentSpan(const Vector<float>& p, const Vector<float>& s1, const Vector<float>& s2)
{
    const float span = (s2 - s1).ModSqr();
    // For a point on the segment's line, this holds only strictly between the ends, so touching at
    // an end point does not count. Squared lengths avoid square roots.
    return (p - s1).ModSqr() < span && (p - s2).ModSqr() < span;
}

bool GetSegmentsIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                          const Vector<float>& b2, Vector<float>& out)
{
    // The && order writes out before the span checks run, which is why out can hold a crossing of
    // segments that miss.
    return GetLinesIntersect(a1, a2, b1, b2, out) && IsPointInSegmentSpan(out, a1, a2)
        && IsPointInSegmentSpan(out, b1, b2);
}

Vector<float> GetBezierPos(const Vector<float>& start, const Vector<float>& end, const Vector<float>& control1,
                           const Vector<float>& control2, float t)
{
    const float s = 1.0f - t;
    // The Bernstein weights sum to 1, so t 0 gives start and t 1 gives end; t is not clamped.
    return start * (s * s * s) + control1 * (3.0f * t * s * s) + control2 * (3.0f * t * t * s) + end * (t * t * t);
}

std::pair<bool, float> GetAngle(const Vector<float>& o, const Vector<float>& a, const Vector<float>& b)
{
    const Vector<float> p = a - o;
    const Vector<float> q = b - o;
    const double lp = CalculateFloatVectorModule(p);
    const double lq = CalculateFloatVectorModule(q);
    // Written to also refuse NaN lengths.
    if (!(lp >= kAngleTolerance) || !(lq >= kAngleTolerance))
        return {false, 0.0f};

    // Law of cosines; rounding can push the cosine just past +-1, where acos has no value.
    const double cosine = (lp * lp + lq * lq - static_cast<double>((b - a).ModSqr())) / (2.0 * lp * lq);
    if (!std::isfinite(cosine))
        return {false, 0.0f};
    // acos gives only the magnitude, from 0 to pi.
    const float m = static_cast<float>(std::acos(cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine)));

    const float plus = CalculateFloatVectorModule(p * MatrixRotation(m) - q);
    const float minus = CalculateFloatVectorModule(p * MatrixRotation(-m) - q);
    // The sign is that of whichever turn of p lands nearer q; a tie gives +m.
    return {true, minus > plus ? -m : m};
}

int Clamp(int value, int bound1, int bound2)
{
    // The bounds are ordered first, so Clamp(-3, 10, 0) gives 0 and Clamp(5, 10, 0) gives 5.
    const int lo = bound1 < bound2 ? bound1 : bound2;
    const int hi = bound1 < bound2 ? bound2 : bound1;
    return value < lo ? lo : (value > hi ? hi : value);
}

float Clamp(float value, float bound1, float bound2)
{
    const float lo = bound1 < bound2 ? bound1 : bound2;
    const float hi = bound1 < bound2 ? bound2 : bound1;
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace zq::misc
