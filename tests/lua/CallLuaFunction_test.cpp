/*
 * Tests CallLuaFunction and its variants, which call a Lua global or a dotted path from C++
 * through a host, push C++ arguments and convert the first result to the wanted type. SetUp
 * defines the Lua functions every test calls and records the stack height. TearDown then requires
 * that height again and no live temporaries, so each call, failed or not, must leave the Lua stack
 * balanced. A failure gives the wanted type's default value and sends exactly one report to the
 * recording host.
 */
#include "tests/lua/BindingFixture.h"

#include "engine/lua/CurrentLuaStack.h"

#include <cmath>
#include <limits>

namespace bindtest {
namespace {

using namespace mluabind;
using zq::misc::Vector;

class CallLuaFunctionTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Run gives "" only when the chunk succeeded; Join indexes a6, a7, a8 and a9 as bound
        // objects, so a wrongly converted argument makes Join itself fail.
        ASSERT_EQ(Run(R"(
            quest = {}
            count = 5
            calls = 0
            function Nothing() calls = calls + 1 end
            function Echo(v) return v end
            function Fail() error('bad %s and %d', 0) end
            function FailTrue() error(true) end
            function FailTable() error({}) end
            function Join(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10)
                return table.concat({tostring(a1), tostring(a2), tostring(a3), a4, a5, 'string:' .. a6.c_str(),
                    'square:' .. a7.Side(), 'square:' .. a8.Side(), 'vector:' .. a9.X(), tostring(a10)}, ',')
            end
            function Second(a, b) return b end
            function MakeVector() return zq.test.Vector(1.5, 2.5) end
        )"),
                  "");
        // Taken after the chunk ran, so TearDown compares against the height the tests start from.
        m_Top = lua_gettop(m_Host->GetLuaState());
    }

    void TearDown() override
    {
        // A call that left its function, arguments or results on the stack shows up here, after
        // whichever test made it.
        EXPECT_EQ(lua_gettop(m_Host->GetLuaState()), m_Top);
        EXPECT_EQ(m_Host->TemporariesCount(), 0u);
        BindingTest::TearDown();
    }

    int m_Top = 0;
};

// Each name fails in a different way: a missing field, a number indexed as a table, a missing
// path, a Lua error with text or without, and a function that returns nothing.
TEST_F(CallLuaFunctionTest, FailuresGiveTheDefaultResultAndOneReport)
{
    struct Case {
        const char* name;
        const char* report;
    };
    const Case cases[] = {
        {"quest.OnClose", "CallLuaFunction: error - can't find function quest.OnClose."},
        {"count.value", "CallLuaFunction: error - can't find function count.value."},
        {"nothing.at.all", "CallLuaFunction: error - can't find function nothing.at.all."},
        // The error text is reported as it is, never as a format.
        {"Fail", "bad %s and %d"},
        // No text: only logged, and still a failure.
        {"FailTrue", ""},
        {"FailTable", ""},
        // Nothing returned where a result is wanted.
        {"Nothing", "CallLuaFunction: return value can't be converted to desired type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CallLuaFunction<bool>(*m_Host, c.name));
        // TakeReports joins every report since the previous call, so matching one report proves
        // the bool call made exactly one.
        EXPECT_EQ(TakeReports(), c.report);
        EXPECT_EQ(CallLuaFunction<int>(*m_Host, c.name), 0);
        EXPECT_EQ(CallLuaFunction<std::string>(*m_Host, c.name), "");
        // The int and string calls also report; those reports are dropped unchecked so the next
        // case starts empty.
        TakeReports();
    }
    // The form without an explicit result type still reports a missing function.
    CallLuaFunction(*m_Host, "quest.OnClose");
    EXPECT_EQ(TakeReports(), "CallLuaFunction: error - can't find function quest.OnClose.");
}

TEST_F(CallLuaFunctionTest, ResultsConvertToTheWantedType)
{
    // Numbers convert by truncation: 2.9 gives 2, true gives 1, 1e20 clamps to the int maximum and
    // NaN gives 0.
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Echo", 2.9), 2);
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Echo", true), 1);
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Echo", 1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Echo", std::nan("")), 0);
    // -1 converts to unsigned by wrapping: 4294967295 is 2^32 - 1.
    EXPECT_EQ(CallLuaFunction<unsigned>(*m_Host, "Echo", -1), 4294967295u);
    EXPECT_TRUE(CallLuaFunction<bool>(*m_Host, "Echo", 3));
    // A Lua string becomes a standard string through a temporary, freed before the call returns.
    EXPECT_EQ(CallLuaFunction<std::string>(*m_Host, "Echo", "text"), "text");
    // The result is a bound object; its fields are read from the converted value.
    const Vector<float> v = CallLuaFunction<Vector<float>>(*m_Host, "MakeVector");
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(TakeReports(), "");
    // Nothing runs twice, once through each form, and neither form reports its empty result.
    CallLuaFunctionNoArgs(*m_Host, "Nothing");
    CallLuaFunctionNoArgsWithResult(*m_Host, "Nothing");
    EXPECT_EQ(Eval("return calls"), "2");
    EXPECT_EQ(TakeReports(), "");
    Collect();
}

TEST_F(CallLuaFunctionTest, TenArgumentsArriveInOrderAndByKind)
{
    Square square(4, 3);
    const Square& constSquare = square;
    const std::string text = "std";
    // Types named for a reference; deduced ones are values.
    EXPECT_EQ((CallLuaFunction<std::string, int, double, bool, const char*, char, std::string, Square*, const Square&,
                               Vector<float>, unsigned>(*m_Host, "Join", 1, 2.5, true, "text", 'c', text, &square,
                                                        constSquare, Vector<float>(0.5f, 1.0f), 7u)),
              "1,2.5,true,text,c,string:std,square:3,square:3,vector:0.5,7");
    // Each argument reached Join as the kind its template type names; the pointer and both
    // references arrive as bound squares.
    EXPECT_EQ(TakeReports(), "");
    // The pointer and the reference refer to the engine's square: no copy was made. A const
    // reference arrives const.
    EXPECT_EQ(Census::Alive("Square"), 1);
    EXPECT_EQ(Run("function SetConst(s) s.SetId(1) end"), "");
    CallLuaFunction<void, const Square&>(*m_Host, "SetConst", constSquare);
    // SetId is found in the base, and the const square arrives const, so the report names Shape
    // and adds const.
    EXPECT_NE(TakeReports().find("'zq.test.Shape.SetId const'"), std::string::npos);
    // An object passed as a deduced value is copied; Lua owns the copy.
    EXPECT_EQ(Run("function Keep(s) kept = s end"), "");
    // Square is deduced as a value here, so a copy is pushed.
    CallLuaFunction(*m_Host, "Keep", square);
    // The local square plus Lua's copy.
    EXPECT_EQ(Census::Alive("Square"), 2);
    EXPECT_EQ(Run("kept = nil"), "");
    Collect();
    // Once kept is cleared and Lua collects, its copy is deleted, and deleted once only, by the
    // Census count.
    EXPECT_EQ(Census::Alive("Square"), 1);
    // A null pointer arrives as nil; Echo returns it, and nil cannot convert to int, so the
    // default 0 comes with a report.
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Echo", static_cast<Square*>(nullptr)), 0);
    EXPECT_EQ(TakeReports(), "CallLuaFunction: return value can't be converted to desired type.");
    // A value that cannot be pushed leaves nil in its place.
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Second", Unbound(), 5), 5);
    EXPECT_EQ(TakeReports(), "CreateCustomLuaVariable<ByVal> can't find GenericClass for bindtest::Unbound!\n");
    Collect();
    EXPECT_EQ(Census::Alive("Square"), 1);
}

// The current-host stack is empty before and after the call; EchoInt inside Inner only runs
// because the call made this host current.
TEST_F(CallLuaFunctionTest, TheHostIsCurrentDuringTheCallOnly)
{
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
    EXPECT_EQ(Run("function Inner() return zq.test.EchoInt(6) end"), "");
    EXPECT_EQ(CallLuaFunction<int>(*m_Host, "Inner"), 6);
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
    EXPECT_EQ(TakeReports(), "");
}

// A plain CHost, not the recording one: its reports do not turn into Lua errors, and the calls
// still give 0 and leave nothing on the stack or in the current-host stack.
TEST(CallLuaFunctionBareHostTest, ABareHostsReportsAreLoggedNotRaised)
{
    CHost bare;
    luaL_openlibs(bare.GetLuaState());
    EXPECT_EQ(CallLuaFunction<int>(bare, "missing.function", 1), 0);
    EXPECT_EQ(CallLuaFunction<int>(bare, "error", "raised"), 0);
    EXPECT_EQ(lua_gettop(bare.GetLuaState()), 0);
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
}

} // namespace
} // namespace bindtest
