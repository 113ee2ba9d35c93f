/*
 * Checks the free 2D geometry functions on float vectors through tables of inputs and expected
 * results. It covers the foot of a perpendicular and the nearest point on a segment, line and
 * segment intersection with an out parameter, a strict span test, a cubic Bézier, a signed angle
 * that also reports whether it was found, a clamp with its bounds in either order, and vector
 * length. SCOPED_TRACE labels each row, so a failure inside ExpectNear names the row.
 */
#include "engine/misc/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zq::misc;

using V = Vector<float>;

namespace {

constexpr float kGeometryPi = 3.14159265358979f;

// Each axis is compared on its own, so a failure names the coordinate that is off.
void ExpectNear(const V& actual, const V& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST(Geometry, OrthogonalAndNearestSegmentPos)
{
    struct Case {
        const char* name;
        V a, b, p;
        V foot;    // on the infinite line
        V nearest; // on the segment
    };
    // In the nearly vertical row, the true foot on the leaning line is about (2.0002, 4.00015).
    // That is 0.0002 off in x, outside the 1e-4 tolerance, so the row passes only if the line is
    // handled as exactly vertical. In the row beyond the end, the foot of (6, 8) on y = x is (7,
    // 7), which lies past b = (4, 4), so the segment point is b.
    const Case cases[] = {
        {"vertical", {2, 0}, {2, 10}, {5, 4}, {2, 4}, {2, 4}},
        {"nearly vertical counts as vertical", {2, 0}, {2.0005f, 10}, {5, 4}, {2, 4}, {2, 4}},
        {"horizontal", {0, 3}, {10, 3}, {4, -6}, {4, 3}, {4, 3}},
        {"diagonal", {0, 0}, {2, 2}, {2, 0}, {1, 1}, {1, 1}},
        {"beyond the start", {0, 0}, {10, 0}, {-3, 5}, {-3, 0}, {0, 0}},
        {"beyond the end", {0, 0}, {4, 4}, {6, 8}, {7, 7}, {4, 4}},
        {"on an end point", {0, 0}, {10, 0}, {10, 5}, {10, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(GetOrthogonalPos(c.a, c.b, c.p), c.foot);
        ExpectNear(GetNearestSegmentPos(c.a, c.b, c.p), c.nearest);
    }
}

TEST(Geometry, LineAndSegmentIntersections)
{
    const V untouched(-99.0f, -99.0f);
    struct Case {
        const char* name;
        V a1, a2, b1, b2;
        bool lines;
        bool segments;
        V point; // expected out when the lines cross, otherwise out stays untouched
    };
    // In the determinant row the cross product of the directions (1, 0) and (1, 0.0009) is 0.0009,
    // so the lines count as parallel. Segments that only touch at an end return false. Lines
    // crossing outside the segments still write the crossing to out, because the segment check
    // expects (5, 5) there too.
    const Case cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, true, {5, 5}},
        {"lines cross beyond the segments", {0, 0}, {1, 1}, {0, 10}, {10, 0}, true, false, {5, 5}},
        {"meeting at an end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, false, {10, 0}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, false, untouched},
        {"collinear", {0, 0}, {10, 0}, {5, 0}, {20, 0}, false, false, untouched},
        {"determinant below 0.001", {0, 0}, {1, 0}, {0, 1}, {1, 1.0009f}, false, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // out is reset before each call because both checks expect it untouched whenever the lines
        // do not cross.
        V out = untouched;
        EXPECT_EQ(GetLinesIntersect(c.a1, c.a2, c.b1, c.b2, out), c.lines);
        ExpectNear(out, c.point);
        out = untouched;
        EXPECT_EQ(GetSegmentsIntersect(c.a1, c.a2, c.b1, c.b2, out), c.segments);
        ExpectNear(out, c.point);
    }
}

TEST(Geometry, PointInSegmentSpanIsStrict)
{
    const V s1(0, 0), s2(10, 0);
    EXPECT_TRUE(IsPointInSegmentSpan(V(5, 0), s1, s2));
    EXPECT_TRUE(IsPointInSegmentSpan(V(5, 3), s1, s2)); // distances only, not on the line
    // Both end points return false, and a zero-length segment has nothing strictly between its
    // ends.
    EXPECT_FALSE(IsPointInSegmentSpan(V(0, 0), s1, s2));
    EXPECT_FALSE(IsPointInSegmentSpan(V(10, 0), s1, s2));
    EXPECT_FALSE(IsPointInSegmentSpan(V(-1, 0), s1, s2));
    EXPECT_FALSE(IsPointInSegmentSpan(V(0, 0), s1, s1));
}

TEST(Geometry, BezierRunsFromStartToEnd)
{
    const V start(0, 0), end(8, 0), c1(0, 8), c2(8, 8);
    struct Case {
        float t;
        V expected;
    };
    // The argument order is start, end, c1, c2. At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8 on
    // start, c1, c2, end, giving x = 3 + 1 = 4 and y = 3 + 3 = 6. At t = 0.25 the weights on c2
    // and end are 0.140625 and 0.015625, giving x = 1.25.
    const Case cases[] = {{0.0f, start}, {1.0f, end}, {0.5f, {4, 6}}, {0.25f, {1.25f, 4.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(GetBezierPos(start, end, c1, c2, c.t), c.expected, 1e-5f);
    }
}

TEST(Geometry, AngleIsSigned)
{
    struct Case {
        const char* name;
        V o, a, b;
        bool found;
        float angle;
    };
    // From a = (2, 0) to b = (0, -3) about (5, 5) comes out as +pi/2, the same sign as (0, 1) to
    // (1, 0) about the origin. Arms of length 0.0005 or 0 give found false with angle 0.
    const Case cases[] = {
        {"quarter turn clockwise on screen", {0, 0}, {1, 0}, {0, 1}, true, -kGeometryPi / 2},
        {"quarter turn back", {0, 0}, {0, 1}, {1, 0}, true, kGeometryPi / 2},
        {"about another origin", {5, 5}, {7, 5}, {5, 2}, true, kGeometryPi / 2},
        {"same direction", {0, 0}, {3, 0}, {6, 0}, true, 0.0f},
        // Rounding puts the law-of-cosines value just outside [-1, 1] here.
        {"collinear after rounding", {0.1f, 0.7f}, {0.4f, 2.8f}, {1.3f, 9.1f}, true, 0.0f},
        {"first arm too short", {1, 1}, {1.0005f, 1}, {0, 1}, false, 0.0f},
        {"second arm too short", {1, 1}, {2, 1}, {1, 1}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [found, angle] = GetAngle(c.o, c.a, c.b);
        EXPECT_EQ(found, c.found);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
    }
    // fabs leaves the sign at a half turn unpinned; only the magnitude pi is required.
    const auto opposite = GetAngle(V(0, 0), V(1, 0), V(-1, 0));
    EXPECT_TRUE(opposite.first);
    EXPECT_NEAR(std::fabs(opposite.second), kGeometryPi, 1e-5f);
}

TEST(Geometry, ClampAcceptsBoundsInEitherOrder)
{
    struct IntCase {
        int value, bound1, bound2, expected;
    };
    // Each row is value, bound1, bound2, expected. {15, 10, 0} gives 10 and {-5, 10, 0} gives 0,
    // so a reversed pair still clamps to the range 0 to 10.
    const IntCase ints[] = {
        {15, 10, 0, 10}, {-5, 10, 0, 0}, {15, 0, 10, 10}, {-5, 0, 10, 0}, {7, 10, 0, 7}, {3, 3, 3, 3},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(Clamp(c.value, c.bound1, c.bound2), c.expected) << c.value << " in " << c.bound1 << ", " << c.bound2;

    struct FloatCase {
        float value, bound1, bound2, expected;
    };
    const FloatCase floats[] = {
        {15.5f, 10.0f, 0.0f, 10.0f}, {-0.25f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.5f}, {2.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(Clamp(c.value, c.bound1, c.bound2), c.expected) << c.value << " in " << c.bound1 << ", " << c.bound2;
}

TEST(Geometry, VectorModule)
{
    // The 3-4-5 triangle gives exactly 5, and the zero vector gives 0.
    EXPECT_FLOAT_EQ(CalculateFloatVectorModule(V(3, -4)), 5.0f);
    EXPECT_FLOAT_EQ(CalculateFloatVectorModule(V(0, 0)), 0.0f);
}
