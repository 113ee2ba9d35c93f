/*
 * Checks the four-point polygon. It covers containment in either winding with the outline counted
 * outside, intersection by containment or by crossing edges, moves, scales and matrix transforms,
 * equality within a tolerance, and bounding rectangles. Poly4ConvertToAbsPos maps (u, v) in the
 * unit square to a point in the quad, and Poly4ConvertToLocalPos maps back. Round trips run
 * through turned, skewed, trapezoid and general quads. Further cases require corners to map to
 * exact unit values and degenerate quads to give finite results.
 */
#include "engine/misc/Poly.h"

#include "engine/misc/FloatMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zq::misc;

using V = Vector<float>;

namespace {

// Listing the corners backward flips the winding, so each containment row runs against both
// orders.
Poly<4> Reversed(const Poly<4>& p)
{
    return Poly4FromPoints(p.points[3], p.points[2], p.points[1], p.points[0]);
}

} // namespace

TEST(Poly, ContainsPointInEitherWindingWithOutlineOutside)
{
    struct Case {
        const char* name;
        Poly<4> poly;
        V point;
        bool inside;
    };
    const Poly<4> square = Poly4FromRect(Rect<float>(0, 0, 10, 10));
    const Poly<4> diamond = Poly4FromPoints({5, 0}, {10, 5}, {5, 10}, {0, 5});
    // The square's outline runs along x and y of 0 and 10; every row on an edge or corner expects
    // false.
    const Case cases[] = {
        {"centre", square, {5, 5}, true},
        {"left edge", square, {0, 5}, false},
        {"top edge", square, {5, 0}, false},
        {"reference edge", square, {5, 10}, false},
        {"corner", square, {10, 10}, false},
        {"right of it", square, {11, 5}, false},
        {"just inside", square, {0.01f, 9.99f}, true},
        {"diamond centre", diamond, {5, 5}, true},
        {"inside the box, outside the diamond", diamond, {1, 1}, false},
        {"diamond near a tip", diamond, {9, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.poly.IsContains(c.point), c.inside);
        // The reversed polygon also goes through the overload that takes two coordinates.
        EXPECT_EQ(Reversed(c.poly).IsContains(c.point.x, c.point.y), c.inside);
    }
    // The integer form converts to float.
    EXPECT_TRUE(square.IsContains(9, 9));
    EXPECT_FALSE(square.IsContains(10, 5));
    EXPECT_FALSE(Poly<4>::IsContainsPoint(square, 0, 0));
    // (5, 2) lies 2 below the diamond's top tip and inside all four of its edges.
    EXPECT_TRUE(Poly<4>::IsContainsPoint(diamond, 5, 2));
}

TEST(Poly, IntersectsByContainmentOrCrossingEdges)
{
    struct Case {
        const char* name;
        Rect<float> a, b;
        bool intersects;
    };
    // In the cross row, a's corners have x 0 or 20, outside b's 9 to 11, and b's corners have y 0
    // or 20, outside a's 4 to 6. Only the edge crossing test can find this overlap.
    const Case cases[] = {
        {"overlapping corners", {0, 0, 10, 10}, {5, 5, 10, 10}, true},
        {"b inside a", {0, 0, 10, 10}, {2, 2, 3, 3}, true},
        {"a inside b", {2, 2, 3, 3}, {0, 0, 10, 10}, true},
        {"a cross with no corner inside", {0, 4, 20, 2}, {9, 0, 2, 20}, true},
        {"sharing an edge", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
        {"apart", {0, 0, 10, 10}, {20, 20, 5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Poly4FromRect(c.a).IsIntersects(Poly4FromRect(c.b)), c.intersects);
    }
    // A turned square whose corners all lie outside the other one.
    const Poly<4> turned = Poly4FromRect(Rect<float>(-6, -6, 12, 12)) * MatrixRotation(0.785398f);
    EXPECT_TRUE(turned.IsIntersects(Poly4FromRect(Rect<float>(-5, -5, 10, 10))));
}

TEST(Poly, MovesScalesTransformsAndCompares)
{
    const Poly<4> square = Poly4FromRect(Rect<float>(0, 0, 2, 1));
    EXPECT_EQ(square + V(1, 2), Poly4FromRect(Rect<float>(1, 2, 2, 1)));
    EXPECT_EQ(square + Vector<int>(1, 2), Poly4FromRect(Rect<float>(1, 2, 2, 1)));
    EXPECT_EQ(square - V(1, 2), Poly4FromRect(Rect<float>(-1, -2, 2, 1)));
    EXPECT_EQ(square * 3.0f, Poly4FromRect(Rect<float>(0, 0, 6, 3)));
    EXPECT_EQ(square * MatrixTranslation(5, 5), Poly4FromRect(Rect<float>(5, 5, 2, 1)));

    Poly<4> p = square;
    // Scale multiplies each coordinate, so the 2 by 1 box becomes (0, 0), (4, 0), (4, -1), (0,
    // -1).
    p.Scale(2.0f, -1.0f);
    EXPECT_EQ(p, Poly4FromPoints({0, 0}, {4, 0}, {4, -1}, {0, -1}));
    p += V(1, 1);
    p -= V(1, 1);
    // The scale by 0.5 and -1 undoes Scale(2, -1), and the two moves cancel, so p returns to
    // square.
    p *= MatrixScale(0.5f, -1.0f);
    EXPECT_EQ(p, square);

    // Point returns a writable reference to the stored corner.
    p.Point(2) = V(7, 7);
    EXPECT_EQ(p.points[2], V(7, 7));

    // Equality tolerates 0.001 per coordinate.
    EXPECT_TRUE(square == square + V(0.0009f, -0.0009f));
    // 0.002 in y exceeds the 0.001 tolerance, so the polygons differ.
    EXPECT_FALSE(square == square + V(0.0, 0.002f));
}

TEST(Poly, BoundingRect)
{
    // The second quad spans x from -2 to 7 and y from -1 to 9, giving width 9 and height 10.
    EXPECT_EQ(Poly4FromPoints({5, 0}, {10, 5}, {5, 10}, {0, 5}).GetBoundingRect(), Rect<float>(0, 0, 10, 10));
    EXPECT_EQ(Poly4FromPoints({3, -1}, {-2, 4}, {7, 2}, {1, 9}).GetBoundingRect(), Rect<float>(-2, -1, 9, 10));
}

TEST(Poly, LocalAndAbsolutePositionsOfRectangles)
{
    struct Case {
        Rect<float> rect;
        V point, uv;
    };
    // For a rectangle, u and v are the offset divided by the size: (12, 13) in Rect(10, 10, 4, 4)
    // gives (2/4, 3/4). A point left of the rectangle gives a negative u rather than a clamped
    // one.
    const Case cases[] = {
        {{0, 0, 10, 20}, {5, 5}, {0.5f, 0.25f}},
        {{0, 0, 100, 50}, {25, 40}, {0.25f, 0.8f}},
        {{0, 0, 10, 20}, {-5, 5}, {-0.5f, 0.25f}}, // beyond the left side
        {{10, 10, 4, 4}, {12, 13}, {0.5f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        const Poly<4> poly = Poly4FromRect(c.rect);
        const V uv = Poly4ConvertToLocalPos(poly, c.point);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f);
        const V back = Poly4ConvertToAbsPos(poly, c.uv);
        EXPECT_NEAR(back.x, c.point.x, 1e-4f);
        EXPECT_NEAR(back.y, c.point.y, 1e-4f);
    }
}

TEST(Poly, CornersSnapToExactUnitCoordinates)
{
    const Poly<4> distorted = Poly4FromPoints({0, 0}, {10, 1}, {12, 14}, {-1, 9});
    const V corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Points up to 0.09 away from corner n must still map to that corner's unit coordinates,
    // checked with EXPECT_EQ rather than EXPECT_NEAR.
    const V offsets[] = {{0, 0}, {0.05f, -0.05f}, {-0.09f, 0.0f}};
    for (unsigned n = 0; n < 4; ++n) {
        for (const V& d : offsets) {
            SCOPED_TRACE(testing::Message() << "corner " << n << " offset (" << d.x << ", " << d.y << ")");
            EXPECT_EQ(Poly4ConvertToLocalPos(distorted, distorted.points[n] + d), corners[n]);
        }
    }
}

TEST(Poly, LocalPositionRoundTripsThroughDistortedQuads)
{
    struct Case {
        const char* name;
        Poly<4> poly;
    };
    const Case cases[] = {
        {"turned rectangle", Poly4FromRect(Rect<float>(0, 0, 40, 20)) * MatrixRotation(0.5236f, 20, 10)},
        {"parallelogram", Poly4FromPoints({0, 0}, {10, 2}, {14, 12}, {4, 10})},
        {"general quad", Poly4FromPoints({0, 0}, {10, 1}, {12, 14}, {-1, 9})},
        {"general quad, other winding", Poly4FromPoints({0, 0}, {-1, 9}, {12, 14}, {10, 1})},
        // Top and bottom parallel: the u equation has no quadratic term.
        {"trapezoid", Poly4FromPoints({0, 0}, {10, 0}, {8, 10}, {2, 10})},
        {"trapezoid on its side", Poly4FromPoints({0, 0}, {10, 2}, {10, 8}, {0, 10})},
    };
    // The steps reach 0.95 so the round trip is also tried close to the far edges.
    const float steps[] = {0.1f, 0.3f, 0.5f, 0.8f, 0.95f};
    for (const Case& c : cases) {
        for (float u : steps) {
            for (float v : steps) {
                SCOPED_TRACE(testing::Message() << c.name << " (" << u << ", " << v << ")");
                const V abs = Poly4ConvertToAbsPos(c.poly, V(u, v));
                const V local = Poly4ConvertToLocalPos(c.poly, abs);
                EXPECT_NEAR(local.x, u, 1e-3f);
                EXPECT_NEAR(local.y, v, 1e-3f);
            }
        }
    }
    // The centre of a parallelogram is the crossing of its diagonals.
    const V centre = Poly4ConvertToAbsPos(cases[1].poly, V(0.5f, 0.5f));
    EXPECT_NEAR(centre.x, 7.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 6.0f, 1e-5f);
}

TEST(Poly, DegenerateQuadsGiveFiniteLocalPositions)
{
    struct Case {
        const char* name;
        Poly<4> poly;
        V point;
        V expected; // NaN marks a coordinate that only has to be finite
    };
    const float any = std::nanf("");
    const Case cases[] = {
        // Both long sides on one line: nothing tells v, the middle is used.
        {"zero height", Poly4FromRect(Rect<float>(0, 0, 10, 0)), {4, 0}, {0.4f, 0.5f}},
        {"zero width", Poly4FromRect(Rect<float>(0, 0, 0, 10)), {0, 4}, {0.5f, any}},
        {"all points equal", Poly4FromRect(Rect<float>(3, 3, 0, 0)), {5, 5}, {0.5f, 0.5f}},
        // The quadratic for u has no real root here.
        {"no real root", Poly4FromPoints({0, 0}, {10, 0}, {2, 10}, {0, 3}), {-3, 3}, {any, any}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V uv = Poly4ConvertToLocalPos(c.poly, c.point);
        // ASSERT ends the test here, since the comparisons below are meaningless on NaN or
        // infinity.
        ASSERT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y)) << uv.x << ", " << uv.y;
        if (!std::isnan(c.expected.x)) {
            EXPECT_NEAR(uv.x, c.expected.x, 1e-5f);
        }
        if (!std::isnan(c.expected.y)) {
            EXPECT_NEAR(uv.y, c.expected.y, 1e-5f);
        }
    }
}
