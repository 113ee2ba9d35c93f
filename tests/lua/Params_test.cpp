/*
 * Checks how Lua values passed to bound zq.test functions convert to C++ parameter types, and how
 * results come back as values or objects. Most cases run a script through Eval, compare the text
 * of its result, and then read the reports with TakeReports; a refused call yields none rather
 * than nil. Other tests call the number conversion helpers, the class matcher and object
 * extraction directly, without a script. The last test checks the rotating temporary buffers used
 * to convert text between narrow and wide forms.
 */
#include "tests/lua/BindingFixture.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/binding/NumberConvert.h"
#include "engine/lua/binding/TextConvertTemp.h"

#include <cmath>
#include <limits>
#include <set>

namespace bindtest {
namespace {

using namespace mluabind;

class ParamsTest : public BindingTest {};

TEST_F(ParamsTest, ValuesConvertByTheParameterType)
{
    struct Case {
        const char* call;
        const char* result;
    };
    // Numbers truncate toward zero: 2.7 gives 2 and -2.7 gives -2. A bool parameter goes through
    // the same truncation, so 0.5 becomes 0 and gives false, while -1.5 becomes -1 and gives true.
    // For unsigned, -1 and 4294967296 wrap to 4294967295 and 0, but 1e20 is clamped. A float loses
    // 0.1's exact double value, so the comparison fails.
    const Case cases[] = {
        {"EchoInt(2.7)", "2"},
        {"EchoInt(-2.7)", "-2"},
        {"EchoInt(true)", "1"},
        {"EchoInt(false)", "0"},
        // Past the range, and NaN, saturate instead of being undefined.
        {"EchoInt(1e20)", "2147483647"},
        {"EchoInt(-1e20)", "-2147483648"},
        {"EchoInt(0/0)", "0"},
        {"EchoShort(40000)", "32767"},
        {"EchoUnsigned(-1)", "4294967295"},
        {"EchoUnsigned(4294967295)", "4294967295"},
        {"EchoUnsigned(4294967296)", "0"},
        {"EchoUnsigned(1e20)", "4294967295"},
        {"EchoLong(-1e30)", "-9.2233720368548e+18"},
        {"EchoULong(-1)", "1.844674407371e+19"},
        {"EchoBool(0.5)", "false"},
        {"EchoBool(-1.5)", "true"},
        {"EchoBool(0)", "false"},
        {"EchoFloat(0.1) == 0.1", "false"},
        {"EchoFloat(0.5)", "0.5"},
        {"EchoFloat(1e300)", "inf"},
        {"EchoDouble(0.1) == 0.1", "true"},
        {"EchoColor(2)", "2"},
        {"EchoChar('a')", "a"},
        {"EchoChar('\\0') == ''", "true"},
        {"EchoWchar('z')", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each call is made on a local alias of zq.test, so a case names only the function and its
        // arguments.
        EXPECT_EQ(Eval(std::string("local t = zq.test return t.") + c.call), c.result);
        EXPECT_EQ(TakeReports(), "");
    }
}

TEST_F(ParamsTest, ValuesOfAnotherKindDoNotMatch)
{
    struct Case {
        const char* call;
        const char* parameter;
    };
    // Strings are not parsed as numbers. A char parameter takes only a one-character string, so
    // both '' and 'ab' fail to match.
    const Case cases[] = {
        {"EchoInt('3')", "* string"},
        {"EchoInt(nil)", "* lua type: nil"},
        {"EchoChar('ab')", "* string"},
        {"EchoChar('')", "* string"},
        {"EchoChar(7)", "* number"},
        {"Wide(7)", "* number"},
        // A reference takes no nil.
        {"PickMutable(nil)", "* lua type: nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Only the end of the report is searched for, because the candidate list before it differs
        // from function to function.
        EXPECT_EQ(Eval(std::string("local t = zq.test return t.") + c.call), "none");
        const std::string report = TakeReports();
        EXPECT_NE(report.find(std::string("Parameters are:\n") + c.parameter + "\nCaused by: no one can be used.\n"),
                  std::string::npos)
            << report;
    }
}

// A number that is no value of an enumeration would load an invalid one: it is refused with a report
// and the function is not called. A flags enumeration takes any combination of its flags.
TEST_F(ParamsTest, EnumerationsTakeOnlyTheirOwnValues)
{
    struct Case {
        const char* call;
        const char* result;
        const char* report;
    };
    // An enumeration argument goes through the same truncation as an int first: 2.9 gives 2 and
    // true gives 1. Only then is the value checked. EchoStyle accepts 0, 4 and 5 but refuses 2.
    const Case cases[] = {
        {"EchoColor(1)", "1", ""},
        {"EchoColor(2.9)", "2", ""},
        {"EchoColor(true)", "1", ""},
        {"EchoColor(0)", "none",
         "argument 1 (bindtest::(anonymous namespace)::Color) is 0: not a value of the enumeration"},
        {"EchoColor(3)", "none", "is 3: not a value of the enumeration"},
        {"EchoColor(-1)", "none", "is -1: not a value of the enumeration"},
        {"EchoColor(false)", "none", "is false: not a value of the enumeration"},
        {"EchoColor(0/0)", "none", "not a value of the enumeration"},
        {"EchoColor(1e300)", "none", "is 1e+300: not a value of the enumeration"},
        {"EchoStyle(0)", "0", ""},
        {"EchoStyle(5)", "5", ""},
        {"EchoStyle(4)", "4", ""},
        {"EchoStyle(2)", "none", "is 2: not a combination of the enumeration's flags"},
        {"EchoStyle(-1)", "none", "is -1: not a combination of the enumeration's flags"},
        {"EchoStyle(4294967297)", "none", "not a combination of the enumeration's flags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(std::string("local t = zq.test return t.") + c.call), c.result);
        const std::string report = TakeReports();
        // An empty expected report means no report at all may appear. Otherwise only a fragment is
        // searched for, since the full text also names the argument's position and its type.
        if (*c.report)
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        else
            EXPECT_EQ(report, "");
    }
}

TEST_F(ParamsTest, NumberConversionsSaturateWhereCppWouldBeUndefined)
{
    // 1.8e19 still fits unsigned long long and comes through exactly, while 1e30 is past the range
    // and clamps to the maximum. Infinity clamps the same way for int. A double beyond float's
    // range becomes an infinity of the same sign.
    EXPECT_EQ(NumberToInteger<int>(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(NumberToInteger<unsigned>(-1.0), 4294967295u);
    EXPECT_EQ(NumberToInteger<unsigned long long>(1.8e19), 18000000000000000000ull);
    EXPECT_EQ(NumberToInteger<unsigned long long>(1e30), std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(NumberToInteger<short>(-1e9), std::numeric_limits<short>::min());
    EXPECT_TRUE(std::isinf(NumberToFloat(-1e300)));
}

TEST_F(ParamsTest, TemporariesAreBuiltLastArgumentFirstAndFreedInReverse)
{
    // Census records +text when a Name is built and -text when it is destroyed. The expected order
    // shows that b is converted before a and that they are destroyed in the reverse order of
    // construction.
    EXPECT_EQ(Eval("return zq.test.Pair('a', 'b').c_str()"), "a|b");
    EXPECT_EQ(TakeReports(), "");
    const std::vector<std::string> expected = {"+b", "+a", "-a", "-b"};
    EXPECT_EQ(Census::Events(), expected);
    EXPECT_EQ(Census::Alive("Name"), 0);
    // A bound function that throws after its temporary was made still has it freed.
    EXPECT_EQ(Eval("return zq.test.ThrowName('c')"), "none");
    EXPECT_EQ(TakeReports(), "C++ exception in a bound call: boom\n");
    EXPECT_EQ(Census::Alive("Name"), 0);
    // An explicit constructor builds objects but no temporaries.
    EXPECT_EQ(Eval("return zq.test.Name(7).Text()"), "7");
    EXPECT_EQ(Eval("return zq.test.Pair(7, 'b')"), "none");
    EXPECT_NE(TakeReports().find("Caused by: no one can be used."), std::string::npos);
}

TEST_F(ParamsTest, AnObjectFirstFunctionGetsItsArgumentsInOrder)
{
    // The expected values depend on the order in which SumWith and Area receive the square and its
    // arguments, so any reordering of the arguments would change them.
    EXPECT_EQ(Eval("return zq.test.Square(1, 9).SumWith(1, 2, 3, 4, 5, 6, 7)"), "1234576");
    EXPECT_EQ(Eval("return zq.test.Square(1, 2).Area(3, 4)"), "16");
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(ParamsTest, ResultsBecomeValuesOrObjects)
{
    struct Case {
        const char* code;
        const char* result;
    };
    // Self returns a pointer that is wrapped in a new userdata, so rawequal is false, yet SetId
    // through it still reaches s. Looking up Side on the result of AsShape leaves the single
    // MetaOperatorIndex report checked after the loop.
    const Case cases[] = {
        {"return zq.test.Square(1, 2).Nothing()", "nil"},
        {"local s = zq.test.Square(1, 2) return rawequal(s.Self(), s)", "false"},
        // The pointer result refers to the same object.
        {"local s = zq.test.Square(1, 2) s.Self().SetId(5) return s.GetId()", "5"},
        // The copy is an object of its own.
        {"local s = zq.test.Square(1, 2) s.Copy().SetId(5) return s.GetId()", "1"},
        // The declared result type decides the class, not the object's.
        {"local s = zq.test.Square(1, 2) return type(s.AsShape().Side)", "nil"},
        {"return zq.test.Square(1, 2).Kind().c_str()", "square"},
        {"return zq.test.ANSWER", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
    }
    EXPECT_EQ(TakeReports(), "MetaOperatorIndex: error - unknown symbol Side.\n");
}

TEST_F(ParamsTest, UnboundClassesAreReported)
{
    // An unbound class fails differently in each role: returned by value, returned by pointer, or
    // taken as a parameter. In every role the call returns nothing, and the parameter type is
    // shown as an unknown type.
    EXPECT_EQ(Eval("return zq.test.MakeUnbound()"), "none");
    EXPECT_EQ(TakeReports(), "CreateCustomLuaVariable<ByVal> can't find GenericClass for bindtest::Unbound!\n");
    EXPECT_EQ(Eval("return zq.test.UnboundPointer()"), "none");
    EXPECT_EQ(TakeReports(), "CreateCustomLuaVariable<ByPtr> can't find GenericClass for bindtest::Unbound!\n");
    EXPECT_EQ(Eval("return zq.test.TakeUnbound(1)"), "none");
    EXPECT_EQ(TakeReports(), "ParameterMatcherForClasses::MatchParam: panic - can't find generic class for "
                             "'bindtest::Unbound'.Can't match function to call zq.test.TakeUnbound, candidates are:\n"
                             "zq.test.TakeUnbound(const unknown type&)\nParameters are:\n* number\n"
                             "Caused by: no one can be used.\n");
}

TEST_F(ParamsTest, ConversionsThatDisagreeWithTheirMatchAreReported)
{
    // The host is made current by hand so that the matcher's lower layers can be called directly,
    // and PopCurrentLua must follow. A number cannot build a Square implicitly, and ExtractClass
    // asked to extract it anyway returns null. The two reports run together with no newline
    // between them.
    lua_State* L = m_Host->GetLuaState();
    PushCurrentLua(m_Host.get());
    lua_pushnumber(L, 3);
    GenericClass* square = m_Host->FindClassByTypeName(typeid(Square).name());
    EXPECT_EQ(square->ConstructObjectFrom(m_Host.get(), L, 1), nullptr);
    EXPECT_EQ(ExtractClass(L, 1, typeid(Square), false, &DisposeTemporary<Square>), nullptr);
    // Clears the number pushed above so the host's stack is left empty.
    lua_settop(L, 0);
    PopCurrentLua();
    EXPECT_EQ(TakeReports(), "GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create object "
                             "'zq.test.Square'PM::ExtractParam: panic - MLuaBind internal error: trying to extract an "
                             "unconvertable parameter!");
}

TEST(TextConvertTempTest, BuffersRotateAfterEightConversions)
{
    // Each direction keeps its own ring of buffers. The first call plus seven more in each
    // direction give sixteen distinct addresses, and the first texts stay intact until the ninth
    // call reuses the first buffer and overwrites it.
    const wchar_t* first = ToWideTemp("one");
    const char* firstNarrow = ToNarrowTemp(L"one");
    std::set<const void*> buffers = {first, firstNarrow};
    for (int i = 0; i < 7; ++i) {
        // Each direction has its own buffers and index.
        buffers.insert(ToWideTemp("x"));
        buffers.insert(ToNarrowTemp(L"x"));
        EXPECT_STREQ(firstNarrow, "one");
        EXPECT_EQ(std::wstring(first), L"one");
    }
    EXPECT_EQ(buffers.size(), 16u);
    EXPECT_EQ(ToWideTemp("nine"), first);
    EXPECT_EQ(std::wstring(first), L"nine");
    EXPECT_EQ(ToNarrowTemp(L"nine"), firstNarrow);
    EXPECT_STREQ(firstNarrow, "nine");
    // A null input gives a null result rather than a buffer.
    EXPECT_EQ(ToWideTemp(nullptr), nullptr);
    EXPECT_EQ(ToNarrowTemp(nullptr), nullptr);
    EXPECT_STREQ(ToNarrowTemp(L"\u00e9t\u00e9"), "\xc3\xa9t\xc3\xa9");
    // Longer texts are cut to the buffer, and not inside a character.
    EXPECT_EQ(std::wstring(ToWideTemp(std::string(600, 'a').c_str())).size(), 511u);
    EXPECT_EQ(std::string(ToNarrowTemp(std::wstring(600, L'\u00e9').c_str())).size(), 510u);
}

} // namespace
} // namespace bindtest
