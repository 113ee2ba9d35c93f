/*
 * Exercises the script-side std module through Lua code: math functions, narrow and wide string
 * methods, string iterators, and calls that must fail. Most tests fill an array of Case entries,
 * each pairing Lua code with the text its result should print as, and pass it to ExpectCases from
 * the shared fixture. The failure test instead runs code against globals set up once, reads the
 * log drained by TakeLog and checks that the string is left as it was.
 */
#include "tests/luaapi/LuaApiFixture.h"

namespace luaapitest {
namespace {

using StdModuleTest = LuaApiTest;

TEST_F(StdModuleTest, MathFunctions)
{
    // The concatenation case joins 4, -2 and 2 into 4-22. Reseeding with the same value must
    // repeat the first rand result, and 200 draws must each stay within 0 to 32767. std.atof(nil)
    // gives 0 rather than an error.
    const Case cases[] = {
        {"return std.abs(-2.5)", "2.5"},
        {"return std.pow(2, 10)", "1024"},
        {"return std.atof('1.5')", "1.5"},
        {"return std.atof(nil)", "0"},
        {"return std.sqrt(16) .. std.floor(-1.5) .. std.ceil(1.2)", "4-22"},
        {"return string.format('%.6f', std.atan2(1, 1) * 4)", "3.141593"},
        {"return std.log10(1000) .. ',' .. std.exp(0) .. ',' .. std.cos(0)", "3,1,1"},
        {"std.srand(7) local a = std.rand() std.srand(7) return a == std.rand()", "true"},
        {"for i = 1, 200 do local r = std.rand() if r < 0 or r > 32767 then return r end end return 'in range'",
         "in range"},
    };
    ExpectCases(cases);
}

// std.wstring.npos prints as 4294967295, the largest 32-bit unsigned value. A wide string built
// from the two leading bytes plus 'a' reports length 2, so those bytes are not kept one character
// each.
TEST_F(StdModuleTest, NarrowAndWideStringOperations)
{
    // find('cax', 0, 2) compares only the first two characters, so 'ca' is found at 2, and rfind
    // finds the later 'bc' at 4. A count past the end, as in std.string('ab', 100) or append('ab',
    // 1000), is clipped to the text. Appending or inserting a string's own range doubles it.
    // insert and erase by iterator return an iterator whose value is the inserted character or the
    // one after the erased one: erase(begin) on abcd gives b and bcd.
    const Case cases[] = {
        {"return std.string('abc').find('c', 0)", "2"},
        {"return std.string('abc').find('z', 0) == std.string.npos", "true"},
        {"return std.wstring.npos", "4294967295"},
        {"return tostring(std.wstring('abc'))", "abc"},
        {"return tostring(std.string('abc'))", "abc"},
        {"return (std.string('ab') .. 'c').c_str()", "abc"},
        {"return ('c' .. std.string('ab')).c_str()", "cab"},
        {"return (std.string('ab') .. std.string('c')).c_str()", "abc"},
        {"return (std.wstring('\xD0\x96') + std.wstring('a')).c_str()", "\xD0\x96" "a"},
        {"return std.wstring('\xD0\x96' .. 'a').length()", "2"},
        {"local s = std.string('abcd') local t = s.substr(1, 2) return t.c_str() .. s.c_str()", "bcabcd"},
        {"return std.string('abcd').substr(2, std.string.npos).c_str()", "cd"},
        {"return std.string(3, 'z').c_str()", "zzz"},
        {"return std.string('abcdef', 2).c_str()", "ab"},
        {"return std.string('ab', 100).c_str()", "ab"},
        {"return std.string(std.string('abcdef'), 2).c_str()", "cdef"},
        {"return std.string(std.string('abcdef'), 2, 2).c_str()", "cd"},
        {"return std.string(nil).empty()", "true"},
        {"return std.string('ab').append('cd').c_str()", "abcd"},
        {"return std.string('').append('abcdef', 3).c_str()", "abc"},
        {"return std.string('').append('ab', 1000).c_str()", "ab"},
        {"return std.string('x').append(std.string('abcdef'), 2, 2).c_str()", "xcd"},
        {"return std.string('x').append(3, 'y').c_str()", "xyyy"},
        {"return std.string('x').append(nil).c_str()", "x"},
        {"local t = std.string('hello') local s = std.string('>') s.append(t.begin(), t._end()) return s.c_str()",
         ">hello"},
        {"local t = std.string('hello') local s = std.string('') s.append(t.rbegin(), t.rend()) return s.c_str()",
         "olleh"},
        {"local s = std.string('ab') s.append(s.begin(), s._end()) return s.c_str()", "abab"},
        {"return std.string('old').assign('new').c_str()", "new"},
        {"return std.string('old').assign(2, '-').c_str()", "--"},
        {"return std.string('abc').at(1)", "b"},
        {"return std.string('abc').compare('abd') < 0", "true"},
        {"return std.string('abc').compare(1, 2, 'bc')", "0"},
        {"return std.string('abcd').erase(1, 1).c_str()", "acd"},
        {"return std.string('abcd').find_first_of('dc', 0)", "2"},
        {"return std.string('abcd').find_first_not_of('ab', 0)", "2"},
        {"return std.string('abcd').find_last_of('ab', std.string.npos)", "1"},
        {"return std.string('abcd').find_last_not_of('d', std.string.npos)", "2"},
        {"return std.string('abcabc').rfind('bc', std.string.npos)", "4"},
        {"return std.string('abcabc').find(std.string('ca'), 0)", "2"},
        {"return std.string('abcabc').find('cax', 0, 2)", "2"},
        {"return std.string('abcd').insert(1, 'XY').c_str()", "aXYbcd"},
        {"return std.string('abcd').insert(1, 3, '.').c_str()", "a...bcd"},
        {"local s = std.string('abcd') local it = s.insert(s.begin() + 1, 'Z') return it.value .. s.c_str()",
         "ZaZbcd"},
        {"return std.string('abcd').replace(0, 2, 'XYZ').c_str()", "XYZcd"},
        {"return std.string('abcd').replace(1, 2, 3, '-').c_str()", "a---d"},
        {"local s = std.string('ab') s.resize(4, '.') return s.c_str()", "ab.."},
        {"local s = std.string('ab') s.push_back('c') return s.c_str() .. s.length() .. s.size()", "abc33"},
        {"local s = std.string('ab') s.clear() return s.empty()", "true"},
        {"local a, b = std.string('a'), std.string('b') a.swap(b) return a.c_str() .. b.c_str()", "ba"},
        {"local s = std.string('abcd') local it = s.erase(s.begin()) return it.value .. s.c_str()", "bbcd"},
        {"local s = std.string('abcd') s.erase(s.begin() + 1, s._end() - 1) return s.c_str()", "ad"},
        {"local s = std.string('ad') local t = std.string('bc') s.insert(s.begin() + 1, t.begin(), t._end()) "
         "return s.c_str()",
         "abcd"},
        {"return std.string('a') == std.string('a')", "true"},
        {"local s = std.string('a') return getmetatable(s).__eq(s, 'a')", "true"},
    };
    ExpectCases(cases);
}

TEST_F(StdModuleTest, Iterators)
{
    // begin() + 2 reads c and _end() - 1 reads d. rbegin() is the last character, so writing
    // through it changes d to q.
    const Case cases[] = {
        {"local s = std.string('abcd') return s.begin().value .. (s.begin() + 2).value .. (s._end() - 1).value", "acd"},
        {"local s = std.string('abcd') return s.rbegin().value .. (s.rend() - 1).value", "da"},
        {"local s = std.string('abcd') local it = s.begin() return tostring(it == s.begin()) .. tostring(it < it + 1) "
         ".. tostring(it + 1 <= it)",
         "truetruefalse"},
        {"local s = std.string('abcd') local it = s.begin() + 1 it.value = 'q' return s.c_str()", "aqcd"},
        {"local s = std.string('abcd') local it = s.rbegin() it.value = 'q' return s.c_str()", "abcq"},
        // A const string gives the const iterator kinds.
        {"local s = std.string('abcd') return __const(s).begin().value .. __const(s).rbegin().value", "ad"},
        {"local w = std.wstring('\xD0\x96z') return w.begin().value .. (w.begin() + 1).value", "\xD0\x96z"},
    };
    ExpectCases(cases);
}

// Every bad call must be logged with its report text and leave s as abcd. The calls cover overload
// mismatches, out-of-range positions that raise C++ exceptions, foreign or past-the-end iterators,
// reversed ranges and writing through a const iterator.
TEST_F(StdModuleTest, BadArgumentsAreReportedAndChangeNothing)
{
    // s and t are globals so that each failing chunk and the check after it see the same strings.
    ASSERT_TRUE(m_Lua->Run("s = std.string('abcd') t = std.string('xy')"));
    // Lua code to run and a part of the log text it must produce.
    struct Failure {
        const char* code;
        const char* report;
    };
    const Failure failures[] = {
        {"s.push_back('xy')", "Can't match method to call 'std.string.push_back', candidates are:\npush_back(char)"},
        {"s.push_back(5)", "Can't match method to call 'std.string.push_back'"},
        {"s.at(10)", "C++ exception in a bound call"},
        {"s.substr(10, 1)", "C++ exception in a bound call"},
        {"s.insert(9, 'x')", "C++ exception in a bound call"},
        {"s.erase(t.begin())", "the iterator does not point into this container"},
        {"s.erase(s._end())", "the iterator does not point into this container"},
        {"s.insert(s._end() + 1, 'x')", "the iterator would leave its container"},
        {"s.erase(s._end(), s.begin())", "the range ends before it starts"},
        {"s.append(t._end(), t.begin())", "the range ends before it starts"},
        {"local c = __const(s).begin() c.value = 'z'", "can't assign - no setter available"},
    };
    // Drains what setup logged, so each later TakeLog holds only one failure's lines.
    TakeLog();
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.code);
        m_Lua->Run(f.code);
        const std::string log = TakeLog();
        EXPECT_NE(log.find(f.report), std::string::npos) << log;
        // Checked after every failure, so a call that changed s before failing is caught at its
        // own entry.
        EXPECT_EQ(Eval("return s.c_str()"), "abcd");
    }
}

} // namespace
} // namespace luaapitest
