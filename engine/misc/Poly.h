#pragma once

#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <cassert>
#include <cmath>

namespace zq::misc {

// A polygon of N points going round its outline in order; the engine uses quadrilaterals
// (rotated and distorted rectangles, hit areas).
template <unsigned N>
struct Poly {
    Vector<float> points[N];

    // Point n, 0..N-1.
    Vector<float>& Point(unsigned n)
    {
        assert(n < N);
        return points[n];
    }
    const Vector<float>& Point(unsigned n) const
    {
        assert(n < N);
        return points[n];
    }

    Poly operator+(const Vector<float>& v) const
    {
        Poly r = *this;
        return r += v;
    }
    Poly operator-(const Vector<float>& v) const
    {
        Poly r = *this;
        return r -= v;
    }
    Poly& operator+=(const Vector<float>& v)
    {
        for (Vector<float>& p : points)
            p += v;
        return *this;
    }
    Poly& operator-=(const Vector<float>& v)
    {
        for (Vector<float>& p : points)
            p -= v;
        return *this;
    }

    Poly operator*(const FloatMatrix& m) const
    {
        Poly r = *this;
        return r *= m;
    }
    Poly& operator*=(const FloatMatrix& m)
    {
        for (Vector<float>& p : points)
            p *= m;
        return *this;
    }

    // Every coordinate scaled about the origin.
    Poly operator*(float s) const
    {
        Poly r = *this;
        r.Scale(s, s);
        return r;
    }
    void Scale(float sx, float sy)
    {
        for (Vector<float>& p : points) {
            p.x *= sx;
            p.y *= sy;
        }
    }

    // Equal when every coordinate is within 0.001.
    bool operator==(const Poly& o) const
    {
        for (unsigned i = 0; i < N; ++i) {
            if (!(std::fabs(points[i].x - o.points[i].x) <= 0.001f) || !(std::fabs(points[i].y - o.points[i].y) <= 0.001f))
                return false;
        }
        return true;
    }
    bool operator!=(const Poly& o) const { return !(*this == o); }

    Rect<float> GetBoundingRect() const
    {
        Vector<float> lo = points[0];
        Vector<float> hi = points[0];
        for (const Vector<float>& p : points) {
            lo.x = p.x < lo.x ? p.x : lo.x;
            lo.y = p.y < lo.y ? p.y : lo.y;
            hi.x = p.x > hi.x ? p.x : hi.x;
            hi.y = p.y > hi.y ? p.y : hi.y;
        }
        return Rect<float>(lo, hi);
    }

    // Point-in-quadrilateral for convex quadrilaterals of either winding; the outline is outside.
    bool IsContains(float x, float y) const;
    bool IsContains(int x, int y) const { return IsContains(static_cast<float>(x), static_cast<float>(y)); }
    bool IsContains(const Vector<float>& p) const { return IsContains(p.x, p.y); }
    static bool IsContainsPoint(const Poly& poly, int x, int y) { return poly.IsContains(x, y); }

    // One lies wholly inside the other, or an edge of one crosses an edge of the other.
    bool IsIntersects(const Poly& o) const;
};

template <>
bool Poly<4>::IsContains(float x, float y) const;
template <>
bool Poly<4>::IsIntersects(const Poly<4>& o) const;

// (x, y), (x + width, y), (x + width, y + height), (x, y + height).
Poly<4> Poly4FromRect(const Rect<float>& r);
Poly<4> Poly4FromPoints(const Vector<float>& p0, const Vector<float>& p1, const Vector<float>& p2,
                        const Vector<float>& p3);

// The bilinear mapping from the unit square onto the quadrilateral: (0, 0) is P0, (1, 0) P1,
// (1, 1) P2 and (0, 1) P3.
Vector<float> Poly4ConvertToAbsPos(const Poly<4>& poly, const Vector<float>& uv);
// Its inverse: the (u, v) of an absolute point. Points within 0.1 of a corner give that corner
// exactly; a quadrilateral collapsed in one direction gives 0.5 there.
Vector<float> Poly4ConvertToLocalPos(const Poly<4>& poly, const Vector<float>& point);

} // namespace zq::misc
