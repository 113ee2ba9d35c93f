/*
 * Checks how C++ operators bound to script classes run from Lua through the fixture's Eval and
 * TakeReports. Each case evaluates a script, compares the returned value as text, and then drains
 * the collected reports, so a report left by one case would otherwise surface in the next check.
 * The cases cover std.string and zq.test.Vector operators with the bound object on either side,
 * operands that fit no overload and so list the candidates, and an operand already deleted by an
 * explicit __gc call.
 */
#include "tests/lua/BindingFixture.h"

namespace bindtest {
namespace {

using namespace mluabind;

// An empty subclass gives the tests their own suite name while they share BindingTest's host and
// helpers.
class OperatorsTest : public BindingTest {};

TEST_F(OperatorsTest, NativeOperatorsApplyOnEitherSide)
{
    struct Case {
        const char* code;
        const char* result;
    };
    // The Vector cases put the scalar on both sides: 3 * v and v * 3 both give 3,6. The binding
    // must therefore pick the overload whose parameter order fits the operands, not just look at
    // the left operand.
    const Case cases[] = {
        {"return (std.string('a') + std.string('b')).c_str()", "ab"},
        {"return std.string('a') == std.string('a')", "true"},
        {"return std.string('a') ~= std.string('b')", "true"},
        {"return std.string('a') < std.string('b')", "true"},
        {"return std.string('b') <= std.string('a')", "false"},
        {"return std.string('a') <= std.string('a')", "true"},
        // Lua 5.1 compares a userdata and a string as different without asking __eq; the operators
        // with a text operand are reached through the metamethod itself.
        {"return std.string('a') == 'a'", "false"},
        {"local s = std.string('a') return getmetatable(s).__eq(s, 'a')", "true"},
        {"local s = std.string('a') return getmetatable(s).__eq('b', s)", "false"},
        {"return ('x' .. std.string('y')).c_str()", "xy"},
        {"return (std.string('x') .. 'y').c_str()", "xy"},
        {"return (std.string('x') .. std.string('y') .. 'z').c_str()", "xyz"},
        {"local v = zq.test.Vector(1, 2) * 3 return v.X() .. ',' .. v.Y()", "3,6"},
        {"local v = 3 * zq.test.Vector(1, 2) return v.X() .. ',' .. v.Y()", "3,6"},
        {"local v = zq.test.Vector(4, 6) / 2 return v.X() .. ',' .. v.Y()", "2,3"},
        {"local v = zq.test.Vector(1, 2) + zq.test.Vector(3, 4) return v.X() .. ',' .. v.Y()", "4,6"},
        {"local v = zq.test.Vector(1, 2) - zq.test.Vector(3, 5) return v.X() .. ',' .. v.Y()", "-2,-3"},
        {"return zq.test.Vector(1, 2) == zq.test.Vector(1, 2)", "true"},
        {"return zq.test.Vector(1, 2) == zq.test.Vector(2, 1)", "false"},
        // The result is a new object; the operands stay as they were.
        {"local a = zq.test.Vector(1, 2) local b = a * 2 return a.X() .. tostring(rawequal(a, b))", "1false"},
    };
    // SCOPED_TRACE ties a failed check to the script text, so a report that appears is blamed on
    // the case that caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), "");
    }
}

TEST_F(OperatorsTest, OperandsThatFitNoOperatorAreReportedWithTheCandidates)
{
    // An arithmetic expression always has one value in Lua: nil here.
    EXPECT_EQ(Eval("return zq.test.Vector(1, 2) * 'x'"), "nil");
    // Both __mul overloads are listed, one for the scalar on the right and one for it on the left.
    // A string fits the float position of neither, so nothing is called.
    EXPECT_EQ(TakeReports(), "Can't match method to call 'zq.test.Vector.__mul', candidates are:\n"
                             "__mul(const zq.test.Vector&, float) const\n__mul(float, const zq.test.Vector&) const\n"
                             "Parameters are:\n* custom class: zq.test.Vector\n* string\nCaused by: no one can be used.\n");
    // Two objects of different classes: the first that has the operator is asked.
    EXPECT_EQ(Eval("return zq.test.Vector(1, 2) + std.string('a')"), "nil");
    // Only Vector's single __add overload is tried. A std.string does not convert to a Vector, so
    // the match fails even though both operands are bound objects.
    EXPECT_EQ(TakeReports(), "Can't match method to call 'zq.test.Vector.__add', candidates are:\n"
                             "__add(const zq.test.Vector&, const zq.test.Vector&) const\n"
                             "Parameters are:\n* custom class: zq.test.Vector\n* custom class: std.string\n"
                             "Caused by: no one can be used.\n");
}

TEST_F(OperatorsTest, AnOperandDeletedByAnExplicitGcIsNotUsed)
{
    // The left operand is already deleted, so the operator proxy stops with a panic report before
    // it matches any overload. The expression still yields nil.
    EXPECT_EQ(Eval("local v = zq.test.Vector(1, 2) getmetatable(v).__gc(v) return v * 2"), "nil");
    EXPECT_EQ(TakeReports(), "GenericClass::LuaOperatorCallProxieFunction: panic - the object of zq.test.Vector is gone!\n");
    // With the deleted object on the right, the live left operand's overloads are tried. The gone
    // operand is marked in the parameter list, and no overload accepts it.
    EXPECT_EQ(Eval("local v = zq.test.Vector(1, 2) getmetatable(v).__gc(v) return zq.test.Vector(1, 1) + v"), "nil");
    EXPECT_EQ(TakeReports(), "Can't match method to call 'zq.test.Vector.__add', candidates are:\n"
                             "__add(const zq.test.Vector&, const zq.test.Vector&) const\n"
                             "Parameters are:\n* custom class: zq.test.Vector\n* custom class: zq.test.Vector (gone)\n"
                             "Caused by: no one can be used.\n");
}

} // namespace
} // namespace bindtest
