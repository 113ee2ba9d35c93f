/*
 * Checks a Location made of a position, a contour and an angle, whose GetPoly turns the contour by
 * the angle and then moves it by the position. Built from an absolute quad, it takes the crossing
 * of the diagonals as its position and keeps the contour relative to it. GetAbsPos and GetPolyPos
 * convert between unit coordinates and absolute points and undo each other, and Scale alters only
 * the contour.
 */
#include "engine/misc/Location.h"

#include <gtest/gtest.h>

using namespace zq::misc;

using V = Vector<float>;

namespace {

constexpr float kLocationPi = 3.14159265358979f;

} // namespace

TEST(Location, FromAbsoluteQuadCentresOnTheDiagonals)
{
    // Both diagonals, (0, 0) to (14, 12) and (10, 2) to (4, 10), have the midpoint (7, 6), which
    // is the expected position.
    const Poly<4> quad = Poly4FromPoints({0, 0}, {10, 2}, {14, 12}, {4, 10});
    const Location loc(quad);
    EXPECT_EQ(loc.position, V(7, 6));
    EXPECT_EQ(loc.contour, quad - V(7, 6));
    EXPECT_EQ(loc.angle, 0.0f);
    EXPECT_EQ(loc.GetPoly(), quad);

    // Diagonals that count as parallel leave the position at the origin.
    const Poly<4> point = Poly4FromRect(Rect<float>(3, 4, 0, 0));
    // Four equal points have no diagonal crossing, so the position stays at the origin and the
    // whole quad becomes the contour.
    const Location collapsed(point);
    EXPECT_EQ(collapsed.position, V(0, 0));
    EXPECT_EQ(collapsed.GetPoly(), point);
}

TEST(Location, PolyIsTheContourTurnedThenMoved)
{
    const Location loc(V(10, 10), Poly4FromRect(Rect<float>(-2, -1, 4, 2)), kLocationPi / 2);
    // A quarter turn clockwise on screen maps (x, y) to (-y, x).
    EXPECT_EQ(loc.GetPoly(), Poly4FromPoints({11, 8}, {11, 12}, {9, 12}, {9, 8}));

    struct Case {
        V point;
        bool inside;
    };
    // The turned box spans x 9 to 11 and y 8 to 12, so (10.5, 11.5) is inside while (11.5, 10) and
    // (8, 10) fall outside in x.
    const Case cases[] = {{{10, 10}, true}, {{10.5f, 11.5f}, true}, {{11.5f, 10}, false}, {{8, 10}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(loc.IsContains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(Location, PolyPosAndAbsPosRoundTrip)
{
    const Location loc(V(50, 20), Poly4FromPoints({-10, -5}, {12, -6}, {9, 7}, {-11, 4}), 0.4f);
    const V uvs[] = {{0.5f, 0.5f}, {0.2f, 0.7f}, {0.9f, 0.1f}};
    for (const V& uv : uvs) {
        const V abs = loc.GetAbsPos(uv);
        EXPECT_TRUE(loc.IsContains(abs));
        const V back = loc.GetPolyPos(abs);
        EXPECT_NEAR(back.x, uv.x, 1e-3f);
        EXPECT_NEAR(back.y, uv.y, 1e-3f);
    }
    // The third corner maps to exactly (1, 1), opposite the first corner's (0, 0).
    EXPECT_EQ(loc.GetPolyPos(loc.GetPoly().points[2]), V(1, 1));
}

TEST(Location, ScaleTouchesOnlyTheContour)
{
    Location loc(V(5, 5), Poly4FromRect(Rect<float>(-1, -2, 2, 4)), 0.3f);
    loc.Scale(2.0f, 0.5f);
    EXPECT_EQ(loc.position, V(5, 5));
    EXPECT_EQ(loc.angle, 0.3f);
    EXPECT_EQ(loc.contour, Poly4FromRect(Rect<float>(-2, -1, 4, 2)));
}
