/*
 * Quadrilateral tests and conversions. IsContains compares side signs against one reference edge,
 * and IsIntersects combines containment with edge crossings. The absolute and local conversions
 * are a bilinear map and its inverse. The inverse runs Solve once per axis, which snaps near
 * corners, projects when opposite sides are parallel, and otherwise solves a quadratic in t,
 * turning all points by about 10 degrees when the squared term is too small to divide by.
 */
#include "engine/misc/Poly.h"

#include "engine/misc/Geometry.h"

#include <cmath>

namespace zq::misc {

namespace {

constexpr float kInsideTolerance = 0.001f;
constexpr float kCornerSnapSqr = 0.01f;
constexpr double kQuadraticTolerance = 0.001;
constexpr float kRetryRotation = 0.17452778f; // about 10 degrees
constexpr int kRetryAttempts = 10;
constexpr float kDegenerate = 0.5f;

// The z part of the cross product, whose sign tells on which side of u the vector v lies.
float Cross(const Vector<float>& u, const Vector<float>& v)
{
    return u.x * v.y - u.y * v.x;
}

// The parameter t for which x lies on the segment from p + t(q - p) to r + t(s - r).
float Solve(Vector<float> p, Vector<float> q, Vector<float> r, Vector<float> s, Vector<float> x)
{
    // Checked first, so points within 0.1 of a corner skip the divisions below.
    if ((p - x).ModSqr() < kCornerSnapSqr || (r - x).ModSqr() < kCornerSnapSqr)
        return 0.0f;
    if ((q - x).ModSqr() < kCornerSnapSqr || (s - x).ModSqr() < kCornerSnapSqr)
        return 1.0f;

    Vector<float> crossing;
    // p-r and q-s are the moving segment at t 0 and t 1; their crossing only decides which method
    // applies.
    if (!GetLinesIntersect(p, r, q, s, crossing)) {
        // Opposite sides parallel: project onto the perpendicular between them.
        const Vector<float> f = GetOrthogonalPos(q, s, p);
        const Vector<float> g = GetOrthogonalPos(p, f, x);
        const float span = CalculateFloatVectorModule(p - f);
        // Both sides on one line: nothing tells where between them x lies.
        if (!(span > 0.0f))
            return kDegenerate;
        float result = CalculateFloatVectorModule(p - g) / span;
        const float fg = (f - g).ModSqr();
        // Negative when p lies between f and g: with p at 0, f at 10 and g at -2 along the
        // perpendicular, the result is -0.2.
        if (fg > (p - f).ModSqr() && fg > (p - g).ModSqr())
            result = -result;
        return std::isfinite(result) ? result : kDegenerate;
    }

    double a = 0.0, b = 0.0, c = 0.0;
    for (int attempt = 1;; ++attempt) {
        const Vector<float> e1 = q - p;
        const Vector<float> e2 = r - p;
        const Vector<float> e3 = p - q - r + s;
        const Vector<float> w = x - p;
        // Requiring x to lie on the segment at t, with the cross product of its direction and x
        // minus its start equal to zero, expands to a*t*t + b*t + c = 0.
        a = static_cast<double>(e1.y) * e3.x - static_cast<double>(e3.y) * e1.x;
        b = static_cast<double>(e3.y) * w.x - static_cast<double>(e2.y) * e1.x
          + static_cast<double>(e1.y) * e2.x - static_cast<double>(w.y) * e3.x;
        c = static_cast<double>(w.x) * e2.y - static_cast<double>(e2.x) * w.y;
        // |a| of at least 0.001 lets the formula divide by 2a. Turning all five points together
        // leaves t unchanged, so up to nine turns are tried before the linear fallback.
        if (std::fabs(a) >= kQuadraticTolerance)
            break;
        if (attempt == kRetryAttempts) {
            // The quadratic term vanishes whenever the side p-q is parallel to r-s (a trapezoid);
            // turning the points does not change that, but the equation is then linear.
            if (std::fabs(b) < kQuadraticTolerance)
                return kDegenerate;
            // b*t + c = 0 gives t = -c/b.
            const double linear = -c / b;
            return std::isfinite(linear) ? static_cast<float>(linear) : kDegenerate;
        }
        const FloatMatrix turn = MatrixRotation(kRetryRotation);
        p *= turn;
        q *= turn;
        r *= turn;
        s *= turn;
        x *= turn;
    }

    // A negative discriminant only comes from rounding or a point far outside; take its root as 0.
    double disc = b * b - 4.0 * a * c;
    if (!(disc > 0.0))
        disc = 0.0;
    const double root = std::sqrt(disc);
    const float s1 = static_cast<float>((-b + root) / (2.0 * a));
    const float s2 = static_cast<float>((-b - root) / (2.0 * a));

    auto distance = [&](float t) {
        const Vector<float> from = p + (q - p) * t;
        const Vector<float> to = r + (s - r) * t;
        return CalculateFloatVectorModule(x - GetNearestSegmentPos(from, to, x));
    };
    // Of the two roots, the one whose segment passes nearer x is kept; a tie keeps s2.
    const float result = distance(s2) > distance(s1) ? s1 : s2;
    return std::isfinite(result) ? result : kDegenerate;
}

} // namespace

template <>
bool Poly<4>::IsContains(float x, float y) const
{
    const Vector<float> pt(x, y);
    // Every other edge must give the reference's sign with a product of at least 0.001, so both
    // windings pass and points on an edge fail. In the unit square (0.5, 0.5) gives reference -0.5
    // and -0.5 for edge P3->P0, so the product is 0.25.
    const float reference = Cross(pt - points[2], points[3] - points[2]);
    // Edges P3->P0, P0->P1, P1->P2, each compared with the reference edge P2->P3.
    for (unsigned k = 0; k < 3; ++k) {
        const Vector<float>& start = points[(k + 3) % 4];
        const Vector<float>& end = points[k];
        if (reference * Cross(pt - start, end - start) < kInsideTolerance)
            return false;
    }
    return true;
}

template <>
bool Poly<4>::IsIntersects(const Poly<4>& o) const
{
    auto allInside = [](const Poly<4>& outer, const Poly<4>& inner) {
        for (const Vector<float>& p : inner.points) {
            if (!outer.IsContains(p))
                return false;
        }
        return true;
    };
    // Containment is tested first because a quadrilateral wholly inside the other crosses none of
    // its edges; both this and the 16 edge pairs below use strict tests.
    if (allInside(*this, o) || allInside(o, *this))
        return true;
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            Vector<float> crossing;
            if (GetSegmentsIntersect(points[i], points[(i + 1) % 4], o.points[j], o.points[(j + 1) % 4], crossing))
                return true;
        }
    }
    return false;
}

Poly<4> Poly4FromRect(const Rect<float>& r)
{
    return Poly4FromPoints(Vector<float>(r.x, r.y), Vector<float>(r.x + r.width, r.y),
                           Vector<float>(r.x + r.width, r.y + r.height), Vector<float>(r.x, r.y + r.height));
}

Poly<4> Poly4FromPoints(const Vector<float>& p0, const Vector<float>& p1, const Vector<float>& p2,
                        const Vector<float>& p3)
{
    Poly<4> poly;
    poly.points[0] = p0;
    poly.points[1] = p1;
    poly.points[2] = p2;
    poly.points[3] = p3;
    return poly;
}

Vector<float> Poly4ConvertToAbsPos(const Poly<4>& poly, const Vector<float>& uv)
{
    const Vector<float>* p = poly.points;
    // a and b lie at u along P0-P1 and P3-P2, c and d at v along P0-P3 and P1-P2. In the unit
    // square (0.25, 0.5) gives a (0.25,0), b (0.25,1), c (0,0.5) and d (1,0.5), which cross at
    // (0.25, 0.5).
    const Vector<float> a = p[0] + (p[1] - p[0]) * uv.x;
    const Vector<float> b = p[3] + (p[2] - p[3]) * uv.x;
    const Vector<float> c = p[0] + (p[3] - p[0]) * uv.y;
    const Vector<float> d = p[1] + (p[2] - p[1]) * uv.y;
    // If the two lines count as parallel, the point on edge P0-P1 is returned.
    Vector<float> result = a;
    GetLinesIntersect(a, b, c, d, result);
    return result;
}

Vector<float> Poly4ConvertToLocalPos(const Poly<4>& poly, const Vector<float>& point)
{
    const Vector<float>* p = poly.points;
    // u moves across between edges P0-P3 and P1-P2 as Solve's t, and v likewise between P0-P1 and
    // P3-P2, matching the lines Poly4ConvertToAbsPos crosses.
    return Vector<float>(Solve(p[0], p[1], p[3], p[2], point), Solve(p[0], p[3], p[1], p[2], point));
}

} // namespace zq::misc
