/*
 * Tests how bound functions, methods, constructors and operators choose among overloads by the
 * cost of matching each argument, and what a failed choice reports: the candidates, the Lua kinds
 * of the arguments and the cause. Further cases cover member reads and writes through the
 * metatable's index handlers, userdata from other libraries, lookup of a global function in
 * whichever host is current, overloads added after Lua kept a function value, and a bare host that
 * raises reports as Lua errors. Numbered and AddNumbered create many distinct overloads of one
 * signature for the cap test.
 */
#include "tests/lua/BindingFixture.h"

#include "engine/lua/CurrentLuaStack.h"

#include <utility>

namespace bindtest {
namespace {

using namespace mluabind;

// Distinct functions of one signature: the same function bound twice is one overload.
template <int N>
int Numbered(int)
{
    // Each N instantiates its own function, so binding several gives distinct overloads rather
    // than one bound twice.
    return N;
}
// The fold adds one function per N, all under the name G; for 0..29 that is 30 overloads of
// G(int).
template <int... N>
void AddNumbered(NamespaceDeclaration* ns, std::integer_sequence<int, N...>)
{
    (ns->AddFunction(MakeFunctionClass("G", &Numbered<N>)), ...);
}

class DispatchTest : public BindingTest {};

TEST_F(DispatchTest, OverloadsAreChosenByCost)
{
    struct Case {
        const char* call;
        const char* picked;
    };
    // The lowest cost wins; each comment gives the cost of the chosen overload against the next
    // best.
    const Case cases[] = {
        {"zq.test.Pick(1)", "int"},                  // number 1 against boolean 2
        {"zq.test.Pick(true)", "bool"},              // boolean 1 against number 2
        {"zq.test.Pick('x')", "text"},               // text 1 against a temporary string 3
        {"zq.test.Pick(std.string('x'))", "string"}, // the object itself
        {"zq.test.Pick(zq.test.Square(1, 2))", "square"},
        {"zq.test.Pick(zq.test.Shape(1))", "shape"},
        {"zq.test.Pick(zq.test.Square(1, 2).AsShape())", "shape"},
        {"zq.test.Wide('x')", "wide"}, // wide text 2 against a temporary string 3
        {"zq.test.Wide(nil)", "null wide"},
        {"zq.test.PickPointer(nil)", "null pointer"},
        {"zq.test.PickPointer(zq.test.Square())", "pointer"},
        {"zq.test.Square(1, 2).Which()", "1"},            // non-const 1 against const 2
        {"zq.test.Square(1, 2).ConstSelf().Which()", "2"}, // only the const one matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Eval gives tostring of the first result, so numbers from Which come back as text.
        EXPECT_EQ(Eval(std::string("return ") + c.call), c.picked);
        EXPECT_EQ(TakeReports(), "");
    }
}

TEST_F(DispatchTest, FailedChoicesReportTheCandidatesTheArgumentsAndTheCause)
{
    struct Case {
        const char* code;
        const char* report;
    };
    // Each report has the same shape: the candidates' signatures, one line per argument by its Lua
    // kind, then the cause, either no usable candidate or a tie.
    const Case cases[] = {
        // A colon call passes the object as an extra argument.
        {"local s = zq.test.Square(1, 2) return s:Side()",
         "Can't match method to call 'zq.test.Square.Side', candidates are:\nSide() const\nParameters are:\n"
         "* custom class: zq.test.Square\nCaused by: no one can be used.\n"},
        {"return zq.test.Square(1, 2).Area(1)",
         "Can't match method to call 'zq.test.Square.Area', candidates are:\nArea(int, int) const\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        // A method found in the base class names the base; a const object says so.
        {"return zq.test.Square(1, 2).ConstSelf().SetId(3)",
         "Can't match method to call 'zq.test.Shape.SetId const', candidates are:\nSetId(int)\nParameters are:\n"
         "* number\nCaused by: no one can be used.\n"},
        {"return zq.test.Amb(1, 1)",
         "Can't match function to call zq.test.Amb, candidates are:\nzq.test.Amb(int, bool)\nzq.test.Amb(bool, int)\n"
         "Parameters are:\n* number\n* number\nCaused by: ambiguity.\n"},
        {"return zq.test.Pick({}, nil)",
         "Can't match function to call zq.test.Pick, candidates are:\nzq.test.Pick(int)\nzq.test.Pick(bool)\n"
         "zq.test.Pick(const char*)\nzq.test.Pick(const std.string&)\nzq.test.Pick(const zq.test.Shape&)\n"
         "zq.test.Pick(const zq.test.Square&)\nParameters are:\n* table\n* lua type: nil\nCaused by: no one can be used.\n"},
        {"return zq.test.Square('x')",
         "Can't match constructor to create zq.test.Square, candidates are:\nSquare()\nSquare(int, int)\n"
         "Parameters are:\n* string\nCaused by: no one can be used."},
        // A const object is no non-const reference.
        {"return zq.test.PickMutable(zq.test.Square().ConstSelf())",
         "Can't match function to call zq.test.PickMutable, candidates are:\nzq.test.PickMutable(zq.test.Square&)\n"
         "Parameters are:\n* custom class: const zq.test.Square\nCaused by: no one can be used.\n"},
        {"return zq.test.Pick(function() end)",
         "Can't match function to call zq.test.Pick, candidates are:\nzq.test.Pick(int)\nzq.test.Pick(bool)\n"
         "zq.test.Pick(const char*)\nzq.test.Pick(const std.string&)\nzq.test.Pick(const zq.test.Shape&)\n"
         "zq.test.Pick(const zq.test.Square&)\nParameters are:\n* unknown\nCaused by: no one can be used.\n"},
        {"return zq.test.Throw(1)", "C++ exception in a bound call: boom\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The failed call gives the script no values.
        EXPECT_EQ(Eval(c.code), "none");
        EXPECT_EQ(TakeReports(), c.report);
    }
}

TEST_F(DispatchTest, ReportsListAtMostTheCappedNumberOfCandidates)
{
    // Declarations between BeginBinding and EndBinding are exported into this host.
    CHost::BeginBinding(m_Host.get());
    CCl<Name>& many = MakeCCl<Name>("Many");
    for (int i = 0; i < 60; ++i)
        many.Method("F", &Name::Text);
    NamespaceDeclaration* root = MakeNamespaceDeclaration("many");
    root->AddClass(many);
    AddNumbered(root, std::make_integer_sequence<int, 30>());
    m_Host->ExportDeclarations(root);
    CHost::EndBinding();

    // The class is registered under its type as well: Name's objects are now of many.Many.
    EXPECT_EQ(Eval("return zq.test.Name('a').F(1)"), "none");
    std::string report = TakeReports();
    // F(1) matches none; the four fixed lines are the header, "Parameters are:", the one argument
    // and the cause, and 49 lines come from the 60 candidates.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 49 + 4) << report;
    EXPECT_EQ(Eval("return many.G('x')"), "none");
    report = TakeReports();
    // The 30 overloads of G give 19 lines plus the same four.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 19 + 4) << report;
}

TEST_F(DispatchTest, OperatorsDispatchOnTheOperandThatHasThem)
{
    // Each operator works whichever side the square is on; the results are -3, 4 and 305.
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 3) return -s"), "-3");
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 3) return 1 + s"), "4");
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 3) return s + 5"), "305");
    EXPECT_EQ(TakeReports(), "");
    // Called directly with two numbers, __add has no bound object among its operands, so it
    // reports and returns nothing.
    EXPECT_EQ(Eval("local s = zq.test.Square(1, 3) return getmetatable(s).__add(1, 2)"), "none");
    EXPECT_EQ(TakeReports(),
              "GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call operator handler for "
              "'__add'");
}

TEST_F(DispatchTest, IndexingReportsWhatItCannotDo)
{
    struct Case {
        const char* code;
        const char* result;
        const char* report;
    };
    // Reads of non-string or unknown keys give nil with a report; writes never add fields to the
    // object, and a const object's members refuse assignment, so c.side stays 2 and the sum is 2 +
    // 2 = 4.
    const Case cases[] = {
        {"local s = zq.test.Square(4, 2) return s[1]", "nil",
         "MetaOperatorIndex: panic - currently supports only string indexes.\n"},
        {"local s = zq.test.Square(4, 2) return s.nothing", "nil", "MetaOperatorIndex: error - unknown symbol nothing.\n"},
        {"local s = zq.test.Square(4, 2) s.newField = 1 return rawequal(s.newField, nil)", "true",
         "MetaOperatorIndex: error - unknown symbol newField.\n"
         "MetaOperatorIndex: error - unknown symbol newField.\n"},
        {"local s = zq.test.Square(4, 2) s[1] = 2 return s.side", "2",
         "MetaOperatorNewIndex: panic - currently supports only string indexes.\n"},
        {"local s = zq.test.Square(4, 2) local c = s.ConstSelf() c.side = 5 return c.side + s.side", "4",
         "MetaOperatorNewIndex: can't assign a value to a member 'side' of a const object.\n"},
        {"local s = zq.test.Square(4, 2) s.side = 7 s.id = 9 return s.Side() * 100 + s.GetId()", "709", ""},
        // A method of the base hides a member of the same name in the class itself.
        {"local s = zq.test.Square(4, 2) return type(s.GetId)", "function", ""},
        // The object's own class constant first; the class table has the base's (exported later).
        {"local s = zq.test.Square(4, 2) return s.KIND .. zq.test.Square.KIND .. zq.test.Square.SHAPES", "2110", ""},
        // Another library's userdata is not ours.
        {"local s = zq.test.Square(4, 2) return getmetatable(s).__index(io.stdout, 'GetId')", "none",
         "MetaOperatorIndex: error - unknown symbol GetId.\n"},
        {"local s = zq.test.Square(4, 2) getmetatable(s).__gc(io.stdout) getmetatable(s).__gc(newproxy(true)) "
         "return io.stdout ~= nil",
         "true", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
        EXPECT_EQ(TakeReports(), c.report);
    }
}

TEST_F(DispatchTest, ForeignUserdataMatchesNoParameter)
{
    EXPECT_EQ(Eval("return zq.test.PickPointer(io.stdout)"), "none");
    EXPECT_EQ(TakeReports(), "Can't match function to call zq.test.PickPointer, candidates are:\n"
                             "zq.test.PickPointer(const zq.test.Shape*)\nParameters are:\n* unknown\n"
                             "Caused by: no one can be used.\n");
    // The foreign proxy matches no parameter of Add, so nothing is added and the count stays 0.
    EXPECT_EQ(Eval("local box = zq.test.Box() box.Add(newproxy(false)) return box.Count()"), "0");
    EXPECT_NE(TakeReports().find("* unknown\n"), std::string::npos);
}

TEST_F(DispatchTest, InheritedMethodsActOnTheirOwnObject)
{
    EXPECT_EQ(Eval("local a, b = zq.test.Square(1, 1), zq.test.Square(2, 1) a.SetId(b.GetId()) "
                   "return a.GetId() * 10 + b.GetId()"),
              "22");
    EXPECT_EQ(Eval("local s = zq.test.Square(5, 1) return s.Kind().c_str()"), "square");
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(DispatchTest, FunctionsAreLookedUpInTheCurrentHost)
{
    RecordingHost other;
    lua_State* L = m_Host->GetLuaState();
    // With another host current, the function is looked up there; that host has no EchoInt, so the
    // report goes to it and the call yields nil.
    PushCurrentLua(&other);
    lua_getglobal(L, "zq");
    lua_getfield(L, -1, "test");
    lua_getfield(L, -1, "EchoInt");
    lua_pushinteger(L, 3);
    EXPECT_EQ(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // Pops the entry pushed above so the current-host stack is balanced again.
    PopCurrentLua();
    ASSERT_EQ(other.reports.size(), 1u);
    EXPECT_EQ(other.reports[0], "LuaGlobalFunctionDispatcher: panic - can't find GenericFunction zq.test.EchoInt!\n");

    // With no host current the call is ignored (and logged), not run.
    lua_getglobal(L, "zq");
    lua_getfield(L, -1, "test");
    lua_getfield(L, -1, "EchoInt");
    lua_pushinteger(L, 3);
    EXPECT_EQ(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    EXPECT_EQ(TakeReports(), "");
}

// Two functions of different signatures, bound under one name at different times.
const char* Truth(bool value)
{
    return value ? "yes" : "no";
}
int PlusOne(int x)
{
    return x + 1;
}

// A kept function value chooses among every overload bound to its name when it is called, not only
// the one it was taken from: kept(2) picks PlusOne for 3, kept(false) picks Truth for "no", and
// late.F(3) gives 4.
TEST_F(DispatchTest, AFunctionKeptBeforeAnotherOverloadArrivesChoosesAmongAll)
{
    const auto bind = [this](auto function) {
        CHost::BeginBinding(m_Host.get());
        m_Host->ExportDeclarations(&MakeNamespaceDeclaration("late")->AddFunction(MakeFunctionClass("F", function)));
        CHost::EndBinding();
    };
    bind(&Truth);
    EXPECT_EQ(Eval("kept = late.F return kept(1)"), "yes");
    // The number now fits the new overload better than the one the function was exported with.
    bind(&PlusOne);
    EXPECT_EQ(Eval("return kept(2) .. kept(false) .. late.F(3)"), "3no4");
    EXPECT_EQ(TakeReports(), "");
    EXPECT_EQ(Eval("return kept({})"), "none");
    EXPECT_EQ(TakeReports(), "Can't match function to call late.F, candidates are:\nlate.F(bool)\nlate.F(int)\n"
                             "Parameters are:\n* table\nCaused by: no one can be used.\n");
}

// A plain CHost raises a failed choice as a Lua error, so RunLua returns the report as the error
// text.
TEST_F(DispatchTest, ABareHostRaisesTheReportAsALuaError)
{
    CHost bare;
    luaL_openlibs(bare.GetLuaState());
    BindFixture(bare);
    EXPECT_EQ(RunLua(bare, "zq.test.Amb(1, 1)"),
              "Can't match function to call zq.test.Amb, candidates are:\nzq.test.Amb(int, bool)\n"
              "zq.test.Amb(bool, int)\nParameters are:\n* number\n* number\nCaused by: ambiguity.\n");
    // A raised report unwinds the call's scope: its temporary is freed.
    EXPECT_EQ(RunLua(bare, "zq.test.ThrowName('a')"), "C++ exception in a bound call: boom\n");
    // Raising unwound the bound call, and the Name built from 'a' was deleted with it.
    EXPECT_EQ(Census::Alive("Name"), 0);
}

} // namespace
} // namespace bindtest
