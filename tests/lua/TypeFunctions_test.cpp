/*
 * Tests for the script-visible type functions __get_type, __get_typeex, __get_rtti_type, __const,
 * __cast and __cast_unsafe, run through the fixture's Eval and Run on the host's Lua state. Most
 * tests are tables of cases. Each case compares the text a chunk returns with the expected result,
 * then compares the reports drained by TakeReports, so every report is tied to the case that
 * raised it. The view tests also check that Census counts of live objects drop after Collect once
 * no script value holds them.
 */
#include "tests/lua/BindingFixture.h"

namespace bindtest {
namespace {

using namespace mluabind;

// Adds a light userdata global named raw that points at m_Raw, standing in for pointers that
// scripts get from other libraries.
class TypeFunctionsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // A raw pointer as scripts get it from other libraries.
        lua_State* L = m_Host->GetLuaState();
        // The address of a fixture member is pushed, so the pointer stays valid only while the
        // fixture lives. __cast_unsafe(raw, zq.test.Vector) reads this member back as 6 and 4,
        // giving "64".
        lua_pushlightuserdata(L, &m_Raw);
        lua_setglobal(L, "raw");
    }

    // The values 6 and 4 are the ones the unsafe cast of raw expects to read.
    zq::misc::Vector<float> m_Raw{6, 4};
};

// report is the exact text TakeReports returns after the case; an empty string means nothing was
// reported.
struct Case {
    const char* code;
    const char* result;
    const char* report;
};

// Only the last argument counts: __get_type(1, Square) gives "zq.test.Square" and the reverse
// order gives "number". With no argument the result is "nil".
TEST_F(TypeFunctionsTest, TypeQueriesDescribeTheLastArgument)
{
    const Case cases[] = {
        {"return __get_type()", "nil", ""},
        {"return __get_type(1, zq.test.Square())", "zq.test.Square", ""},
        {"return __get_type(zq.test.Square(), 1)", "number", ""},
        {"return __get_type(raw) .. __get_type('x') .. __get_type({}) .. __get_type(print) .. __get_type(true)",
         "raw pointerstringtablefunctionboolean", ""},
        {"return __get_type(coroutine.create(function() end)) .. __get_type(io.stdout) .. __get_type(nil)", "threaduserdatanil", ""},
        {"return __get_typeex(zq.test.Square())", "zq.test.Square owned", ""},
        {"return __get_typeex(__const(zq.test.Square()))", "zq.test.Square const owned", ""},
        {"return __get_typeex(zq.test.Square().ConstSelf())", "zq.test.Square const", ""},
        {"return __get_typeex(raw) .. __get_typeex()", "raw pointernil", ""},
        {"return __get_rtti_type(zq.test.Square()) .. ' ' .. __get_rtti_type(zq.test.Square().AsShape())",
         "bindtest::Square bindtest::Shape", ""},
        {"return __get_rtti_type() .. __get_rtti_type(5) .. __get_rtti_type(raw)", "nilnumberraw pointer", ""},
        // The operators' results are new objects owned by Lua.
        {"return __get_typeex('a' .. std.string('b')) .. ', ' .. __get_typeex(zq.test.Vector(1, 1) * 2)",
         "std.string owned, zq.test.Vector owned", ""},
    };
    // Reports are drained after each Eval, so one case's report cannot leak into the next case's
    // check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
}

TEST_F(TypeFunctionsTest, ConstMarksTheObjectItself)
{
    // s is shared by the cases below, which run in order. __const(s) marks s itself (rawequal is
    // true), so the next cases see a const s until __const(s, false) clears it.
    EXPECT_EQ(Run("s = zq.test.Square(1, 2)"), "");
    const Case cases[] = {
        {"return rawequal(__const(s), s)", "true", ""},
        {"return s.SetId(3)", "none",
         "Can't match method to call 'zq.test.Shape.SetId const', candidates are:\nSetId(int)\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        // A const object takes only the const overload and no assignment.
        {"s.side = 5 return s.Which() .. s.side", "22",
         "MetaOperatorNewIndex: can't assign a value to a member 'side' of a const object.\n"},
        {"__const(s, false) s.SetId(3) return s.GetId() .. s.Which()", "31", ""},
        {"__const(s, 1) return __get_typeex(s)", "zq.test.Square const owned", ""},
        {"__const(s, nil) return __get_typeex(s)", "zq.test.Square owned", ""},
        {"return tostring(__const())", "nil", ""},
        {"return __const(5, true) .. __const('x')", "5x", ""},
        // A const vector is taken by its const operators only.
        {"local v = __const(zq.test.Vector(3, 4)) return (v * 2).X() .. tostring(v == v)", "6true", ""},
        {"local v = __const(zq.test.Vector(3, 4)) return (v - v) == nil", "true",
         "Can't match method to call 'zq.test.Vector.__sub const', candidates are:\n"
         "__sub(zq.test.Vector&, zq.test.Vector&)\nParameters are:\n* custom class: const zq.test.Vector\n"
         "* custom class: const zq.test.Vector\nCaused by: no one can be used.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
}

// sh is a Shape view of sq taken through AsShape, so casting it back to Square recovers side 2.
TEST_F(TypeFunctionsTest, CastsViewObjectsAsOtherClasses)
{
    EXPECT_EQ(Run("sq = zq.test.Square(1, 2) sh = sq.AsShape()"), "");
    const Case cases[] = {
        {"local d = __cast(sh, zq.test.Square) return d.Side() .. __get_typeex(d)", "2zq.test.Square", ""},
        {"return __cast(sh, 'zq.test.Square').Side()", "2", ""},
        {"return __get_typeex(__cast(__const(zq.test.Square(1, 1)), zq.test.Shape))", "zq.test.Shape const", ""},
        {"return tostring(__cast(zq.test.Shape(1), zq.test.Square))", "nil", ""},
        {"return tostring(__cast(sq, zq.test.Name))", "nil", ""},
        {"return __cast(sq, 'nothing')", "none", "LuaCast: can't target generic class for nothing"},
        {"return __cast(sq, 5)", "none", "LuaCast: can't target generic class for 5"},
        {"return __cast(sq, {})", "none", "LuaCast: can't retreive target type name"},
        {"return __cast(sq)", "none", "LuaCast: missings parameters"},
        {"return __cast(raw, zq.test.Square)", "none", "LuaCast: missings parameters"},
        {"return __cast(io.stdout, zq.test.Square)", "none", "LuaCast: missings parameters"},
        {"return tostring(__cast_unsafe(sq, 'nothing'))", "nil", ""},
        {"return __cast_unsafe(5, zq.test.Square)", "none", "LuaCastUnsafe: missings parameters"},
        {"return __cast_unsafe(sq, true)", "none", "LuaCastUnsafe: can't retreive target type name"},
        {"local v = __cast_unsafe(raw, zq.test.Vector) return v.X() .. v.Y() .. __get_typeex(v)", "64zq.test.Vector",
         ""},
        {"return __get_typeex(__cast_unsafe(sq.ConstSelf(), zq.test.Shape))", "zq.test.Shape const", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
    // Clears both globals so the objects they hold can be collected.
    EXPECT_EQ(Run("sq, sh = nil, nil"), "");
}

TEST_F(TypeFunctionsTest, AViewKeepsItsObjectAndHandsOwnershipToIt)
{
    // The view of an object only Lua owns keeps the object's userdata alive, and never deletes it.
    EXPECT_EQ(Run("view = __cast(zq.test.Square(4, 2), zq.test.Shape)"), "");
    // Collecting first means the census counts only objects still reachable; the Square survives
    // because the view keeps its userdata.
    Collect();
    EXPECT_EQ(Census::Alive("Square"), 1);
    EXPECT_EQ(Eval("return view.GetId()"), "4");
    EXPECT_EQ(Run("view = nil"), "");
    Collect();
    EXPECT_EQ(Census::Alive("Square"), 0);

    // Handing the view to the engine takes the object from its original userdata.
    EXPECT_EQ(Eval("box = zq.test.Box() box.Add(__cast(zq.test.Square(1, 1), zq.test.Shape)) "
                   "box.Add(__cast_unsafe(zq.test.Shape(2), zq.test.Shape)) return box.Count()"),
              "2");
    // Both shapes survive collection because box holds them, including the one reached through the
    // unsafe cast.
    Collect();
    EXPECT_EQ(Census::Alive("Shape"), 2);
    EXPECT_EQ(Run("box = nil"), "");
    Collect();
    EXPECT_EQ(Census::Alive("Shape"), 0);

    // A view of an object deleted by an explicit __gc call reaches nothing.
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 2) local v = __cast(s, zq.test.Shape) getmetatable(s).__gc(s) "
                   "return v.GetId()"),
              "none");
    // Once __gc has deleted the object, __cast gives nil instead of a view.
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 2) getmetatable(s).__gc(s) return tostring(__cast(s, zq.test.Shape))"),
              "nil");
    // The two chunks above raise a single report, from the method call through the view of a
    // deleted object; the nil cast raises none.
    EXPECT_EQ(TakeReports(), "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Shape is gone!\n");
}

TEST_F(TypeFunctionsTest, AViewWhoseTieAScriptCutIsGoneOnceItsOriginalIsCollected)
{
    // debug.setfenv takes away what ties a view to the userdata it was made from; that userdata is
    // collected with the object it owns. The view reads as gone, without reading the freed userdata
    // (the sanitizer build sees Lua's frees).
    EXPECT_EQ(Run("view = __cast(zq.test.Square(4, 2), zq.test.Shape) debug.setfenv(view, {})"), "");
    Collect();
    Collect();
    // The Square is counted as gone although the global view still exists.
    EXPECT_EQ(Census::Alive("Square"), 0);
    // Calling through the cut view yields "none" and one report, not a read of the freed object.
    EXPECT_EQ(Eval("return view.GetId()"), "none");
    EXPECT_EQ(TakeReports(),
              "GenericClass::LuaMethodCallProxieFunction: panic - the object of zq.test.Shape is gone!\n");
    EXPECT_EQ(Run("view = nil"), "");
    Collect();
}

// A CHost built on the stack instead of m_Host: luaL_openlibs gives it the standard libraries and
// BindFixture adds the test classes. RunLua returns the error text of a chunk. __cast with an
// unknown class name raises an error, while __cast_unsafe returns nil, so the assert passes and
// the result is empty.
TEST_F(TypeFunctionsTest, ABareHostRaisesCastErrors)
{
    CHost bare;
    luaL_openlibs(bare.GetLuaState());
    BindFixture(bare);
    EXPECT_EQ(RunLua(bare, "__cast(zq.test.Square(), 'nothing')"), "LuaCast: can't target generic class for nothing");
    EXPECT_EQ(RunLua(bare, "assert(__cast_unsafe(zq.test.Square(), 'nothing') == nil)"), "");
}

} // namespace
} // namespace bindtest
