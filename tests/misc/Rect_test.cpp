/*
 * Checks the rectangle template over float, int and short, each stored as x, y, width and height.
 * Point containment includes the left and top edges and excludes the right and bottom. Rectangle
 * containment includes edges, while intersection needs an overlap of positive area, with matching
 * results for int and float. Further cases cover edge sums at each type's limits, the constructor
 * from two corners in any order, and conversions that truncate toward zero or narrow to short.
 */
#include "engine/misc/Rect.h"

#include <gtest/gtest.h>

using zq::misc::Rect;
using zq::misc::Vector;

using RectF = Rect<float>;
using RectI = Rect<int>;
using RectS = Rect<short>;

TEST(Rect, ContainsPointIsHalfOpen)
{
    struct Case {
        int px, py;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}, {5, -1, false},
    };
    const RectI ri(0, 0, 10, 10);
    const RectF rf(0.0f, 0.0f, 10.0f, 10.0f);
    const RectS rs(0, 0, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.px << ", " << c.py << ")");
        EXPECT_EQ(ri.IsContains(c.px, c.py), c.inside);
        EXPECT_EQ(ri.IsContains(Vector<int>(c.px, c.py)), c.inside);
        EXPECT_EQ(rf.IsContains(c.px, c.py), c.inside); // int point compared as float
        EXPECT_EQ(rs.IsContains(static_cast<short>(c.px), static_cast<short>(c.py)), c.inside);
    }
    EXPECT_TRUE(rf.IsContains(9.999f, 0.0f));
    EXPECT_FALSE(rf.IsContains(10.0f, 0.0f));
}

TEST(Rect, EdgeSumsUseTheirOwnPrecision)
{
    // 2^24 + 1 rounds back to 2^24 in float, so the right edge equals x and nothing is inside.
    const RectF wide(16777216.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(wide.IsContains(16777216.0f, 0.5f));
    // Short rectangles add in int, so an edge past 32767 does not wrap.
    const RectS nearLimit(32760, 0, 10, 10);
    EXPECT_TRUE(nearLimit.IsContains(32765, 5));
    // The inner rectangle's right edge, 32764, and the outer one's, 32770, compare without
    // wrapping, so it counts as contained.
    EXPECT_TRUE(nearLimit.IsContains(RectS(32762, 1, 2, 2)));
}

TEST(Rect, RectangleRelations)
{
    struct Case {
        RectI a, b;
        bool contains;   // b inside a, edges included
        bool intersects; // touching edges do not count
        RectI intersection;
        RectI unionRect;
    };
    // A b touching at x = 10 gives an intersection {10, 0, 0, 5} that keeps its place with zero
    // width. A b with a gap gives all zeros. {5, -5, 10, 10} overlaps in {5, 0, 5, 5}, and its
    // union spans y from -5 to 10, a height of 15.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, false, {10, 0, 0, 5}, {0, 0, 15, 10}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false, false, {0, 0, 0, 0}, {0, 0, 16, 10}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, true, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 8, 7}, true, true, {2, 3, 8, 7}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {5, -5, 10, 10}, false, true, {5, 0, 5, 5}, {0, -5, 15, 15}},
        {{0, 0, 10, 10}, {0, 10, 10, 3}, false, false, {0, 10, 10, 0}, {0, 0, 10, 13}},
        {{-4, -4, 2, 2}, {1, 1, 2, 2}, false, false, {0, 0, 0, 0}, {-4, -4, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b = (" << c.b.x << ", " << c.b.y << ", " << c.b.width << ", " << c.b.height << ")");
        EXPECT_EQ(c.a.IsContains(c.b), c.contains);
        EXPECT_EQ(c.a.IsIntersects(c.b), c.intersects);
        EXPECT_EQ(c.b.IsIntersects(c.a), c.intersects);
        EXPECT_EQ(c.a.GetIntersection(c.b), c.intersection);
        EXPECT_EQ(c.a.GetUnion(c.b), c.unionRect);
        // The float rectangle follows the same rules.
        EXPECT_EQ(RectF(c.a).GetIntersection(RectF(c.b)), RectF(c.intersection));
        EXPECT_EQ(RectF(c.a).IsIntersects(RectF(c.b)), c.intersects);
    }
}

TEST(Rect, CornerConstructorAcceptsAnyOrder)
{
    const RectF expected(1.0f, 2.0f, 4.0f, 6.0f);
    EXPECT_EQ(RectF(Vector<float>(1.0f, 2.0f), Vector<float>(5.0f, 8.0f)), expected);
    EXPECT_EQ(RectF(Vector<float>(5.0f, 8.0f), Vector<float>(1.0f, 2.0f)), expected);
    EXPECT_EQ(RectF(Vector<float>(1.0f, 8.0f), Vector<float>(5.0f, 2.0f)), expected);
    // The corners (5, -2) and (-1, 3) give x from -1 to 5 and y from -2 to 3, so width 6 and
    // height 5.
    EXPECT_EQ(RectI(Vector<int>(5, -2), Vector<int>(-1, 3)), RectI(-1, -2, 6, 5));
}

TEST(Rect, ConversionsTruncateAndNarrow)
{
    EXPECT_EQ(RectI(RectF(-1.5f, 2.9f, 3.99f, -0.5f)), RectI(-1, 2, 3, 0));
    // 65537 becomes 1 and 40000 becomes -25536, each wrapped modulo 65536 into the signed short
    // range.
    EXPECT_EQ(RectS(RectI(65537, 40000, -1, 7)), RectS(1, -25536, -1, 7));
    EXPECT_EQ(RectI(RectS(-3, 4, 5, 6)), RectI(-3, 4, 5, 6));
    EXPECT_EQ(RectS(RectF(2.7f, -2.7f, 1.0f, 1.0f)), RectS(2, -2, 1, 1));
    // Mixed int and float arguments of a float rectangle.
    EXPECT_EQ(RectF(1, 2.5f, 3, 4), RectF(1.0f, 2.5f, 3.0f, 4.0f));
}
