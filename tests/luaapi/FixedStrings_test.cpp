/*
 * Checks the fixed-capacity string classes zq.StringA* and zq.StringW*: concatenation, equality,
 * find, empty, conversion to text, and what they keep of longer texts. Each class holds at most
 * one character fewer than the number in its name. Wide strings take and return UTF-8 texts. Wrong
 * arguments are refused with a report in the log.
 */
#include "tests/luaapi/LuaApiFixture.h"

namespace luaapitest {
namespace {

using FixedStringsTest = LuaApiTest;

TEST_F(FixedStringsTest, OperationsOfTheStringClasses)
{
    // find returns the index of the match from the given start: 'b' in "abc" from 0 gives 1, and
    // "ca" in "abcabc" from 1 gives 2. A start past the match or past the end, or a nil needle,
    // gives 4294967295, the npos value. A nil text builds an empty string.
    const Case cases[] = {
        {"return (zq.StringA24('abc') + zq.StringA24('def')).c_str()", "abcdef"},
        {"return zq.StringA24('abc') == zq.StringA24('abc')", "true"},
        {"return zq.StringA24('abc') == zq.StringA24('abd')", "false"},
        {"return zq.StringA24('abc') == zq.StringA24('ab')", "false"},
        // The comparison with a text is reached through the metamethod itself.
        {"local s = zq.StringA88('abc') return getmetatable(s).__eq(s, 'abc')", "true"},
        {"return zq.StringA24('abc').find('b', 0)", "1"},
        {"return zq.StringA24('abc').find('b', 2)", "4294967295"},
        {"return zq.StringA24('abc').find('c', 3)", "4294967295"},
        {"return zq.StringA24('abc').find('b', 100)", "4294967295"},
        {"return zq.StringA24('abc').find(nil, 0)", "4294967295"},
        {"return zq.StringW60('abcabc').find('ca', 1)", "2"},
        {"return zq.StringA24().empty()", "true"},
        {"return zq.StringA24(nil).empty()", "true"},
        {"return zq.StringA24('x').empty()", "false"},
        {"return tostring(zq.StringA40('shown'))", "shown"},
        // Wide strings take and give texts in the system code page (UTF-8 here).
        {"return tostring(zq.StringW28('\xD0\x96\xD0\xB0'))", "\xD0\x96\xD0\xB0"},
        {"return zq.StringW28('\xD0\x96\xD0\xB0').find('\xD0\xB0', 0)", "1"},
        {"return (zq.StringW124('a') + zq.StringW124('\xD0\x96')).c_str()", "a\xD0\x96"},
    };
    ExpectCases(cases);
}

TEST_F(FixedStringsTest, TextsAndSumsKeepWhatTheCapacityHolds)
{
    struct Capacity {
        const char* name;
        int capacity;
    };
    const Capacity classes[] = {{"StringA24", 24},  {"StringA32", 32}, {"StringA40", 40},
                                {"StringA56", 56},  {"StringA88", 88}, {"StringA120", 120},
                                {"StringW28", 28},  {"StringW60", 60}, {"StringW124", 124}};
    for (const Capacity& c : classes) {
        SCOPED_TRACE(c.name);
        const std::string cls = std::string("zq.") + c.name;
        // Each class keeps capacity - 1 characters. StringA24 keeps 23, so a 23-character text
        // stays whole and a 500-character one is cut to 23.
        const std::string held = std::to_string(c.capacity - 1);
        EXPECT_EQ(Eval("return #" + cls + "(string.rep('x', " + held + ")).c_str()"), held);
        EXPECT_EQ(Eval("return #" + cls + "(string.rep('x', 500)).c_str()"), held);
        // Each 100-character operand is cut to 23 first, and their 46-character sum is cut to 23
        // again.
        EXPECT_EQ(Eval("local h = string.rep('y', 100) return #(" + cls + "(h) + " + cls + "(h)).c_str()"), held);
    }
}

TEST_F(FixedStringsTest, ArgumentsOfAnotherKindAreReported)
{
    TakeLog();
    // No constructor takes a number, so Eval shows "none" and the log lists both constructors and
    // the argument kinds it was given.
    EXPECT_EQ(Eval("return zq.StringA24(5)"), "none");
    EXPECT_NE(TakeLog().find("Can't match constructor to create zq.StringA24, candidates are:\nStringA24()\n"
                             "StringA24(const char*)\nParameters are:\n* number\n"),
              std::string::npos);
    // Strings of different classes are not added.
    EXPECT_EQ(Eval("return zq.StringA24('a') + zq.StringA32('b')"), "nil");
    // __add only takes a string of its own class, so mixing classes gives nil and a report that
    // names the metamethod.
    EXPECT_NE(TakeLog().find("Can't match method to call 'zq.StringA24.__add'"), std::string::npos);
}

} // namespace
} // namespace luaapitest
