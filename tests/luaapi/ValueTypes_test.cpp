/*
 * Checks the value types of zq.misc through Lua: integer and float vectors, rectangles of three
 * element types, quadrilaterals, 3 by 3 float matrices, locations and a bool-float pair. SetUp
 * runs kValueHelpers first, so each case can print vectors with V, rectangles with R and
 * quadrilaterals with P, and can build quadrilaterals with Quad or Box. Out-of-range indices and
 * integer division by zero are checked by evaluating one expression and searching the drained log.
 */
#include "tests/luaapi/LuaApiFixture.h"

namespace luaapitest {
namespace {

// Text forms of the value types, and a quadrilateral built point by point through Point.
const char kValueHelpers[] = R"(
M = zq.misc
function V(v) return v.X .. ',' .. v.Y end
function R(r) return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height end
function Quad(x0, y0, x1, y1, x2, y2, x3, y3)
    local q = M.Poly4()
    local c = {x0, y0, x1, y1, x2, y2, x3, y3}
    for i = 0, 3 do
        local p = q.Point(i)
        p.X = c[2 * i + 1]
        p.Y = c[2 * i + 2]
    end
    return q
end
function Box(x, y, w, h) return Quad(x, y, x + w, y, x + w, y + h, x, y + h) end
function P(q) local t = {} for i = 0, 3 do t[#t + 1] = V(q.Point(i)) end return table.concat(t, ' ') end
)";

class ValueTypesTest : public LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        // Quad writes each corner through the object Point(i) returns, so it relies on that object
        // changing the quadrilateral. c is indexed 2i+1 and 2i+2 because Lua tables start at 1.
        // Box lists its corners as (x,y), (x+w,y), (x+w,y+h), (x,y+h).
        ASSERT_TRUE(m_Lua->Run(kValueHelpers));
    }
};

TEST_F(ValueTypesTest, Vectors)
{
    // Mixed results are truncated toward zero: 7/2 and -7/2 give 3 and -3, 1+0.5 gives 1, 1-1.5
    // gives 0, and 5+(-0.5) gives 4. A vector times a matrix is the row times the matrix plus its
    // last row: 1*0 + 2*(-1) + 10 = 8 and 1*1 + 2*0 + 20 = 21. An integer dot product truncates as
    // well, so 0.5 + 1 gives 1.
    const Case cases[] = {
        {"return V(M.IntVector(7, -7) / 2)", "3,-3"},
        {"return V(M.IntVector(1, 1) + M.FloatVector(0.5, -1.5))", "1,0"},
        // The float operand of a difference is truncated first.
        {"return V(M.IntVector(5, 5) - M.FloatVector(0.5, 0.5))", "5,5"},
        {"return V(M.IntVector(5, 5) + M.FloatVector(-0.5, -0.5))", "4,4"},
        {"return V(M.IntVector(1, 2) + M.IntVector(3, 4))", "4,6"},
        {"return V(M.IntVector(1, 2) * 3)", "3,6"},
        {"return V(-M.IntVector(1, -2))", "-1,2"},
        {"return V(-M.FloatVector(1.5, -2))", "-1.5,2"},
        {"return V(M.FloatVector(1, 2) + M.IntVector(3, 4))", "4,6"},
        {"return V(M.FloatVector(1, 2) - M.FloatVector(0.5, 4))", "0.5,-2"},
        {"return V(M.FloatVector(1, 2) * 1.5)", "1.5,3"},
        {"return V(M.FloatVector(1, 2) / 4)", "0.25,0.5"},
        {"return V(M.FloatVector(1, 2) * M.FloatMatrix(0, 1, 0, -1, 0, 0, 10, 20, 1))", "8,21"},
        {"return V(M.IntVector(1, 2) * M.FloatMatrix(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1))", "0,1"},
        {"return M.IntVector(3, 4).ModSqr()", "25"},
        {"return M.FloatVector(0.5, 2).ModSqr()", "4.25"},
        {"return M.FloatVector(1, 2).Dot(M.IntVector(3, 4))", "11"},
        {"return M.IntVector(1, 2).Dot(M.FloatVector(0.5, 0.75))", "2"},
        {"return M.IntVector(1, 2).Dot(M.FloatVector(0.5, 0.5))", "1"},
        {"return M.IntVector(1, 2).Dot(M.IntVector(-3, 4))", "5"},
        {"return V(M.FloatVector(M.IntVector(3, -4)))", "3,-4"},
        {"return V(M.IntVector(M.FloatVector(2.9, -2.9)))", "2,-2"},
        {"return M.FloatVector(1, 2) == M.FloatVector(1, 2)", "true"},
        {"return M.IntVector(1, 2) == M.IntVector(1, 3)", "false"},
        // Mixed comparisons are reached through the metamethods (Lua compares userdata of two
        // classes as different without asking).
        {"local a = M.IntVector(1, 2) return getmetatable(a).__eq(a, M.FloatVector(1, 2))", "true"},
        {"local a = M.FloatVector(1.5, 2) return getmetatable(a).__eq(a, M.IntVector(1, 2))", "false"},
        {"local v = M.FloatVector(1, 2) v.X = 5 v.Y = -1 return V(v)", "5,-1"},
        // Integer arithmetic wraps instead of overflowing.
        {"return V(M.IntVector(2147483647, 0) + M.IntVector(1, 0))", "-2147483648,0"},
    };
    ExpectCases(cases);
}

TEST_F(ValueTypesTest, IntVectorDividedByZeroIsReported)
{
    TakeLog();
    // Dividing by zero yields nil and a log line instead of a result.
    EXPECT_EQ(Eval("return M.IntVector(1, 2) / 0"), "nil");
    EXPECT_NE(TakeLog().find("IntVector divided by 0"), std::string::npos);
}

TEST_F(ValueTypesTest, Rectangles)
{
    // Rectangles touching at x = 10 don't intersect, and their intersection is 10,0,0,5 with zero
    // width. Two points build a rectangle at the smaller corner, so (5,5) and (1,2) give 1,2,4,3.
    // Narrowing 70000 to a short wraps to 70000 - 65536 = 4464. A point on the right edge is
    // outside, while the top-left corner is inside. The short union of (1,2,3,4) and (-1,0,1,1)
    // spans x -1 to 4 and y 0 to 6, giving width 5 and height 6.
    const Case cases[] = {
        {"return M.FloatRect(0, 0, 10, 10).IsIntersects(M.FloatRect(10, 0, 5, 5))", "false"},
        {"return M.FloatRect(0, 0, 10, 10).IsIntersects(M.FloatRect(9, 9, 5, 5))", "true"},
        {"return R(M.FloatRect(0, 0, 10, 10).GetIntersection(M.FloatRect(10, 0, 5, 5)))", "10,0,0,5"},
        {"return R(M.FloatRect(0, 0, 10, 10).GetIntersection(M.FloatRect(20, 0, 5, 5)))", "0,0,0,0"},
        {"return R(M.FloatRect(0, 0, 10, 10).GetUnion(M.FloatRect(10, 0, 5, 5)))", "0,0,15,10"},
        {"local r = M.FloatRect(0, 0, 10, 10) return r.IsContains(r)", "true"},
        {"return M.FloatRect(0, 0, 10, 10).IsContains(M.FloatRect(5, 5, 6, 1))", "false"},
        {"return M.ShortRect(0, 0, 10, 10).IsContains(10, 5)", "false"},
        {"return M.ShortRect(0, 0, 10, 10).IsContains(0, 0)", "true"},
        {"return M.IntRect(0, 0, 10, 10).IsContains(9, 9)", "true"},
        {"return M.FloatRect(0, 0, 10, 10).IsContains(9.5, 9.99)", "true"},
        {"return R(M.FloatRect(M.FloatVector(5, 5), M.FloatVector(1, 2)))", "1,2,4,3"},
        {"return R(M.IntRect(M.IntVector(1, 2), M.IntVector(5, 5)))", "1,2,4,3"},
        {"return R(M.IntRect(M.FloatRect(1.9, -1.9, 3.5, 4)))", "1,-1,3,4"},
        {"return R(M.FloatRect(M.IntRect(1, 2, 3, 4)))", "1,2,3,4"},
        {"return R(M.ShortRect(M.IntRect(70000, 2, 3, 4)))", "4464,2,3,4"},
        {"return R(M.ShortRect(1, 2, 3, 4).GetUnion(M.ShortRect(-1, 0, 1, 1)))", "-1,0,5,6"},
        {"return M.IntRect(1, 2, 3, 4) == M.IntRect(1, 2, 3, 4)", "true"},
        {"local r = M.IntRect(1, 2, 3, 4) r.Width = 7 return R(r)", "1,2,7,4"},
    };
    ExpectCases(cases);
}

TEST_F(ValueTypesTest, Quadrilaterals)
{
    // The bounding rectangle of (1,5), (4,2), (6,7), (2,9) runs from x 1 to 6 and y 2 to 9, giving
    // 1,2,5,7. Scale multiplies each coordinate, so Box(1,1,2,1) scaled by 2 and 3 spans 2,3 to
    // 6,6. Equality tolerates a corner moved by 0.0005 but not one moved by 0.002.
    const Case cases[] = {
        {"return P(M.Poly4())", "0,0 0,0 0,0 0,0"},
        {"return P(Box(0, 0, 2, 1))", "0,0 2,0 2,1 0,1"},
        {"return Box(0, 0, 10, 10).IsContains(5, 5)", "true"},
        {"return Box(0, 0, 10, 10).IsContains(15, 5)", "false"},
        // One inside the other intersects though no edges cross, either way round.
        {"return Box(0, 0, 10, 10).IsIntersects(Box(2, 2, 1, 1))", "true"},
        {"return Box(2, 2, 1, 1).IsIntersects(Box(0, 0, 10, 10))", "true"},
        {"return Box(0, 0, 10, 10).IsIntersects(Box(5, 5, 10, 10))", "true"},
        {"return Box(0, 0, 1, 1).IsIntersects(Box(5, 5, 1, 1))", "false"},
        {"return Box(0, 0, 1, 1) == Box(0, 0.0005, 1, 1)", "true"},
        {"return Box(0, 0, 1, 1) == Box(0, 0.002, 1, 1)", "false"},
        {"return R(Quad(1, 5, 4, 2, 6, 7, 2, 9).GetBoundingRect())", "1,2,5,7"},
        {"return P(Box(0, 0, 2, 1) + M.FloatVector(1, 0.5))", "1,0.5 3,0.5 3,1.5 1,1.5"},
        {"return P(Box(0, 0, 2, 1) + M.IntVector(1, 1))", "1,1 3,1 3,2 1,2"},
        {"return P(Box(0, 0, 2, 1) - M.FloatVector(1, 1))", "-1,-1 1,-1 1,0 -1,0"},
        {"return P(Box(0, 0, 2, 1) * 2)", "0,0 4,0 4,2 0,2"},
        {"return P(Box(0, 0, 2, 1) * M.FloatMatrix(1, 0, 0, 0, 1, 0, 5, 6, 1))", "5,6 7,6 7,7 5,7"},
        {"local q = Box(1, 1, 2, 1) q.Scale(2, 3) return P(q)", "2,3 6,3 6,6 2,6"},
        // A copy is a new quadrilateral.
        {"local q = Box(0, 0, 1, 1) local c = M.Poly4(q) c.Point(0).X = 9 return V(q.Point(0))", "0,0"},
    };
    ExpectCases(cases);

    TakeLog();
    // Point indices outside 0 to 3 give no value and a log line.
    EXPECT_EQ(Eval("return Box(0, 0, 1, 1).Point(4)"), "none");
    EXPECT_NE(TakeLog().find("a Poly4 has the points 0 to 3"), std::string::npos);
}

TEST_F(ValueTypesTest, MatricesLocationsAndPairs)
{
    // Elem(row, column) reads the constructor arguments row by row, so Elem(2, 0) is 7 and Elem(1,
    // 2) is 6. In the product, row 0 of a times the columns of b gives 1*0 + 2*1 = 2 and 1*1 + 2*0
    // = 1, and row 2 gives 5. A Location built from Box(0,0,2,2) has Pos 1,1 and a contour of -1
    // to 1 around it. Scale changes only the contour.
    const Case cases[] = {
        {"return M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(2, 0)", "7"},
        {"return M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(1, 2)", "6"},
        {"return (-M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9)).Elem(0, 1)", "-2"},
        {"local m = M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9) return (m + m).Elem(2, 2) .. (m - m).Elem(2, 2)", "180"},
        {"return (M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9) * 2).Elem(1, 1)", "10"},
        {"return (M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9) / 2).Elem(0, 0)", "0.5"},
        {"local a = M.FloatMatrix(1, 2, 0, 3, 4, 0, 0, 0, 1) local b = M.FloatMatrix(0, 1, 0, 1, 0, 0, 5, 6, 1) "
         "return (a * b).Elem(0, 0) .. ',' .. (a * b).Elem(0, 1) .. ',' .. (a * b).Elem(2, 0)",
         "2,1,5"},
        {"return M.FloatMatrix().Elem(1, 1)", "0"},
        {"local l = M.Location(Box(0, 0, 2, 2)) return V(l.Pos) .. ' ' .. P(l.Contour) .. ' ' .. l.Angle",
         "1,1 -1,-1 1,-1 1,1 -1,1 0"},
        {"local l = M.Location() return V(l.Pos) .. ' ' .. P(l.Contour) .. ' ' .. l.Angle", "0,0 0,0 0,0 0,0 0,0 0"},
        {"local l = M.Location(M.FloatVector(5, 5), Box(-1, -1, 2, 2), 0) return P(l.GetPoly())", "4,4 6,4 6,6 4,6"},
        {"local l = M.Location(M.FloatVector(5, 5), Box(-1, -1, 2, 2), 0) return l.IsContains(M.FloatVector(5.5, 4.5))",
         "true"},
        {"local l = M.Location(M.FloatVector(5, 5), Box(-1, -1, 2, 2), 0) return V(l.GetPolyPos(M.FloatVector(5, 4)))",
         "0.5,0"},
        {"local l = M.Location(M.FloatVector(5, 5), Box(-1, -1, 2, 2), 0) return V(l.GetAbsPos(M.FloatVector(1, 1)))",
         "6,6"},
        {"local l = M.Location(M.FloatVector(5, 5), Box(-1, -1, 2, 2), 0.5) l.Scale(2, 3) "
         "return V(l.Pos) .. ' ' .. P(l.Contour) .. ' ' .. l.Angle",
         "5,5 -2,-3 2,-3 2,3 -2,3 0.5"},
        {"local p = M.BoolFloatPair() return tostring(p.first) .. ',' .. p.second", "false,0"},
        {"local p = M.BoolFloatPair() p.first = true p.second = 2.5 return tostring(p.first) .. ',' .. p.second",
         "true,2.5"},
    };
    ExpectCases(cases);

    TakeLog();
    // Indices past 2 give no value and a log line, as Point does for Poly4.
    EXPECT_EQ(Eval("return M.FloatMatrix().Elem(3, 0)"), "none");
    EXPECT_NE(TakeLog().find("a FloatMatrix has the rows and columns 0 to 2"), std::string::npos);
}

} // namespace
} // namespace luaapitest
