// Scripts are game data: a mistaken or hostile script must end in a reported error, never in a read
// or write outside an object. Each case here once reached freed or foreign memory (the sanitizer
// build shows it); now it is refused with a report, or is served safely.
#include "tests/luaapi/LuaApiFixture.h"
#include "tests/luaapi/GameScriptHostFixture.h"

#include "engine/core/Checksum.h"
#include "engine/gui/Cursor.h"
#include "engine/lua/CurrentLuaStack.h"
#include "game/GameOptions.h"
#include "qe/minigames/BindMiniGames.h"
#include "support/ScopedClips.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace luaapitest {
namespace {

// A script and the text its report must contain.
struct Refusal {
    const char* code;
    const char* report;
};

class HostileScriptsTest : public LuaApiTest {
protected:
    // Each chunk is refused with its report; the process goes on.
    void ExpectRefused(const Refusal* refusals, std::size_t count)
    {
        TakeLog();
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(refusals[i].code);
            m_Lua->Run(refusals[i].code);
            const std::string log = TakeLog();
            EXPECT_NE(log.find(refusals[i].report), std::string::npos) << log;
        }
    }
    template <std::size_t N>
    void ExpectRefused(const Refusal (&refusals)[N])
    {
        ExpectRefused(refusals, N);
    }

    // What the host's Lua state has allocated, in bytes.
    std::size_t LuaBytes()
    {
        lua_State* L = m_Lua->GetLuaState();
        return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    }

    zqtest::TempDir m_Dir;
};

TEST_F(HostileScriptsTest, IteratorsAreCheckedAgainstTheirContainer)
{
    const Refusal refusals[] = {
        {"local s = std.string('abc') local v = (s.begin() + 1000).value", "the iterator would leave its container"},
        {"local s = std.string('abc') local it = s._end() + 64", "the iterator would leave its container"},
        {"local s = std.string('abc') local it = s.begin() - 1", "the iterator would leave its container"},
        {"local s = std.string('abc') local it = s.rbegin() + 4", "the iterator would leave its container"},
        {"local s = std.string('abc') s._end().value = 'x'", "the iterator is not at an element"},
        {"local s = std.string('abc') local v = s.rend().value", "the iterator is not at an element"},
        {"local w = std.wstring('abc') local v = w._end().value", "the iterator is not at an element"},
        // Stale: the container shrank under the iterator, or is gone.
        {"local s = std.string('abcdef') local it = s.begin() + 5 s.clear() local v = it.value",
         "the iterator is not at an element"},
        {"local s = std.string('abcdef') local it = s._end() s.clear() s.insert(it, 'x')",
         "the iterator does not point into this container"},
        {"local s = std.string('abc') local it = s.begin() getmetatable(s).__gc(s) local v = it.value", "is gone"},
        {"local v = zq.misc.WStringVector() v.push_back(std.wstring('a')) local it = v.begin() v.clear() "
         "local x = it.value",
         "the iterator is not at an element"},
        // Source ranges lie inside one live container.
        {"local s, t = std.string('ab'), std.string('xyz') s.append(s.begin(), t._end())",
         "the range's ends belong to different containers"},
        {"local s, t = std.string('ab'), std.string('xyz') s.insert(s.begin(), t.begin(), s._end())",
         "the range's ends belong to different containers"},
        {"local s, t = std.string('ab'), std.string('xyz') local a, b = t.begin(), t._end() t.clear() s.assign(a, b)",
         "the iterator does not point into this container"},
        {"local s, t = std.string('ab'), std.string('xyz') local a, b = t.begin(), t._end() getmetatable(t).__gc(t) "
         "s.append(a, b)",
         "Can't match method to call 'std.string.append'"},
        {"local s, t = std.string('ab'), std.string('xyz') local b = t.begin() < s.begin()",
         "the iterators belong to different containers"},
    };
    ExpectRefused(refusals);

    const Case cases[] = {
        // An iterator keeps its container alive, and stays at its position while the container grows.
        {"local it = std.string('abc').begin() + 1 collectgarbage() collectgarbage() return it.value", "b"},
        {"local s = std.string('ab') local it = s.begin() + 1 for i = 1, 200 do s.append('xyz') end return it.value",
         "b"},
        {"local s = std.string('ab') local it = s.rbegin() for i = 1, 200 do s.push_back('z') end it.value = 'q' "
         "return s.substr(0, 3).c_str()",
         "aqz"},
        // A walk over a long string made with + does not chain the iterators together.
        {"local s = std.string(5000, 'a') local it, n = s.begin(), 0 while it ~= s._end() do it = it + 1 n = n + 1 "
         "end return n",
         "5000"},
        {"local s = std.string('abcd') local t = std.string('') t.append(s.rbegin() + 1, s.rend() - 1) return t.c_str()",
         "cb"},
    };
    ExpectCases(cases);
}

TEST_F(HostileScriptsTest, ReferencesReturnedByMethodsKeepTheirObjectAlive)
{
    const Case cases[] = {
        {"local p = zq.misc.Poly4().Point(0) collectgarbage() collectgarbage() p.X = 5 return p.X", "5"},
        {"local r = std.string('abc').append('def') collectgarbage() collectgarbage() return r.c_str()", "abcdef"},
        {"local q = zq.misc.Location().Contour.Point(2) collectgarbage() collectgarbage() q.Y = 3 return q.Y", "3"},
        {"local s = std.string('x') local r = s.append('y') r.append('z') return s.c_str()", "xyz"},
    };
    ExpectCases(cases);

    const Refusal refusals[] = {
        {"local poly = zq.misc.Poly4() local p = poly.Point(1) getmetatable(poly).__gc(poly) local x = p.X", "is gone"},
        {"local s = std.string('abc') local r = s.append('d') getmetatable(s).__gc(s) r.append('e')", "is gone"},
    };
    ExpectRefused(refusals);
}

TEST_F(HostileScriptsTest, XmlElementsOwnTheirNameAndKeepTheirWriter)
{
    const std::string path = m_Dir.File("out.xml");
    TakeLog();
    // The name is a string nobody else holds; the collector frees it before the end tag is written.
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) "
                   "local e = zq.misc.CXmlElement(w, string.rep('n', 40) .. 'ame') "
                   "local c = zq.misc.CXmlElement(e, 'c') c.Flush() "
                   "for i = 1, 2000 do local junk = string.rep('z', 40) .. i end "
                   "collectgarbage() collectgarbage() e.Flush() w.SaveToFile('" +
                   path + "')"),
              "none");
    const std::string name = std::string(40, 'n') + "ame";
    EXPECT_EQ(zqtest::ReadFile(path), "<" + name + " >\n<c />\n</" + name + ">\n");
    // A writer freed by an explicit __gc while an element writes into it: the element still works
    // and the writer goes with the last element.
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) local e = zq.misc.CXmlElement(w, 'root') "
                   "local c = zq.misc.CXmlElement(e, 'child') getmetatable(w).__gc(w) "
                   "c.Attr('a', '1') c.Flush() e.Flush() e, c = nil, nil collectgarbage() collectgarbage()"),
              "none");
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(HostileScriptsTest, XmlAttributeValuesFromScriptsAreEscaped)
{
    const std::string path = m_Dir.File("out.xml");
    TakeLog();
    EXPECT_EQ(Eval("local w = zq.misc.CXmlWriter(false) local e = zq.misc.CXmlElement(w, 'root') "
                   "e.Attr('a', 'x\" injected=\"1\"/><evil a=\"') e.Attr('b', 'p & q') e.Flush() w.SaveToFile('" +
                   path + "')"),
              "none");
    EXPECT_EQ(zqtest::ReadFile(path),
              "<root a=\"x&quot; injected=&quot;1&quot;/&gt;&lt;evil a=&quot;\" b=\"p &amp; q\" />\n");
    EXPECT_EQ(TakeLog(), "");

    // Names come from scripts too: they are refused unless they are plain XML names.
    const Refusal refusals[] = {
        {"local w = zq.misc.CXmlWriter(false) local e = zq.misc.CXmlElement(w, 'a><evil') ", "not an XML name"},
        {"local w = zq.misc.CXmlWriter(false) local e = zq.misc.CXmlElement(w, 'root') e.Attr('x=\"1\" y', 'v')",
         "not an XML name"},
        {"local w = zq.misc.CXmlWriter(false) local e = zq.misc.CXmlElement(w, '')", "not an XML name"},
    };
    ExpectRefused(refusals);
}

TEST_F(HostileScriptsTest, OverlongWideTextsAreRefusedNotCut)
{
    const Refusal refusals[] = {
        {"zq.misc.CalcFileCRC(string.rep('a', 512))", "argument 1 (const wchar_t*) is 512 characters long"},
        {"zq.misc.SetCurrentDirectory(string.rep('b', 4000))", "argument 1 (const wchar_t*) is 4000 characters long"},
    };
    ExpectRefused(refusals);
    // The limit itself is kept: 511 characters are passed whole.
    const Case cases[] = {
        {"return zq.misc.CalcFileCRC(string.rep('a', 511))", "-1"},
    };
    ExpectCases(cases);
}

// A C text ends at its first NUL: a Lua string holding one is refused for a const char* or a
// const wchar_t* parameter, and the call is not made, rather than passed cut (a path would name
// another file). A Lua string made into a std::string or std::wstring is carried whole.
TEST_F(HostileScriptsTest, TextsHoldingANulAreRefusedAsCTextAndCarriedWholeAsStrings)
{
    const char script[] = "loaded = (loaded or 0) + 1";
    ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("a"), script));
    const int crc = static_cast<int>(zq::core::CalcCRC(script, sizeof(script) - 1));
    ASSERT_TRUE(m_Lua->Run("a = [[" + m_Dir.File("a") + "]] crc = " + std::to_string(crc)));
    const Refusal refusals[] = {
        {"zq.misc.CalcFileCRC(a .. '\\0b')", "argument 1 (const wchar_t*) holds a NUL character"},
        {"zq.lua.CLua.GetLua('main').LoadScript(a .. '\\0b')", "(const char*) holds a NUL character"},
        {"std.string('x').append('y\\0z')", "(const char*) holds a NUL character"},
    };
    ExpectRefused(refusals);
    const Case cases[] = {
        // The refused calls were not made: the script at the cut path never ran.
        {"return loaded", "nil"},
        {"return zq.misc.CalcFileCRC(a) == crc", "true"},
        {"return std.string('a\\0b').length()", "3"},
        {"return std.wstring('a\\0b').length()", "3"},
        {"return std.string('a\\0bc', 2).length() .. std.wstring('a\\0bc', 3).length()", "23"},
        // The temporaries a Lua string is made into for a string parameter.
        {"return (std.string('q') + 'a\\0b').length()", "4"},
        {"return (std.wstring('q') + 'a\\0b').length()", "4"},
        {"return std.wstring(string.rep('w', 600)).length()", "600"},
    };
    ExpectCases(cases);
    // The path without the NUL is loaded (the pack may log its first look for a language).
    EXPECT_EQ(Eval("zq.lua.CLua.GetLua('main').LoadScript(a) return loaded"), "1");
}

TEST_F(HostileScriptsTest, BindingTheApiTwiceChangesNothing)
{
    ASSERT_TRUE(m_Lua->Run("zq.lua.BindZQ(zq.lua.CLua.GetLua('main'))"));
    zq::lua::BindZQ(*m_Lua);
    const Case cases[] = {
        {"return zq.misc.BitwiseOr(1, 2)", "3"},
        {"return tostring(_T('ab'))", "ab"},
        {"return FormatString(_T('%d'), 7).c_str()", "7"},
        {"return std.abs(-2)", "2"},
        {"return zq.lua.CLua.GetLua('main').GetId()", "main"},
    };
    ExpectCases(cases);
}

TEST_F(HostileScriptsTest, IntegerValueTypesSaturate)
{
    const Case cases[] = {
        {"return zq.misc.IntVector(2147483647, 2147483647).ModSqr()", "2147483647"},
        {"return zq.misc.IntVector(-2147483648, -2147483648).ModSqr()", "2147483647"},
        {"local v = zq.misc.IntVector(2147483647, 2147483647) return v.Dot(v)", "2147483647"},
        {"return zq.misc.IntVector(-2147483648, 0).Dot(zq.misc.IntVector(2147483647, 0))", "-2147483648"},
        {"return zq.misc.IntVector(3, 4).ModSqr() .. ',' .. zq.misc.IntVector(3, 4).Dot(zq.misc.IntVector(-1, 2))",
         "25,5"},
        {"return zq.misc.IntRect(2147483000, 0, 2000, 10).IsContains(2147483600, 5)", "true"},
        {"return zq.misc.IntRect(2147483000, 0, 2000, 10).IsContains(zq.misc.IntRect(2147483600, 0, 1, 1))", "true"},
        {"return zq.misc.IntRect(2147483000, 0, 2000, 10).IsIntersects(zq.misc.IntRect(2147483500, 0, 10, 10))",
         "true"},
        {"local r = zq.misc.IntRect(2147483000, 0, 2000, 10).GetIntersection(zq.misc.IntRect(2147483500, 0, 2000, 10)) "
         "return r.X .. ',' .. r.Width",
         "2147483500,1500"},
        {"local r = zq.misc.IntRect(-2147483648, 0, 10, 10).GetUnion(zq.misc.IntRect(2147483600, 0, 10, 10)) "
         "return r.X .. ',' .. r.Width",
         "-2147483648,2147483647"},
        {"local r = zq.misc.IntRect(zq.misc.IntVector(2147483647, 5), zq.misc.IntVector(-2147483648, 0)) "
         "return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height",
         "-2147483648,0,2147483647,5"},
        {"local v = zq.misc.IntVector(zq.misc.FloatVector(1e30, -1e30)) return v.X .. ',' .. v.Y",
         "2147483647,-2147483648"},
        {"local v = zq.misc.IntVector(zq.misc.FloatVector(0/0, 1/0)) return v.X .. ',' .. v.Y", "0,2147483647"},
        {"local r = zq.misc.IntRect(zq.misc.FloatRect(1e30, 0/0, -1/0, 2.9)) "
         "return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height",
         "2147483647,0,-2147483648,2"},
        {"local r = zq.misc.ShortRect(zq.misc.FloatRect(1e30, -1e30, 0/0, -7.9)) "
         "return r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height",
         "32767,-32768,0,-7"},
    };
    ExpectCases(cases);
}

TEST_F(HostileScriptsTest, HostsNestedAcrossHostsStopAtTheLimit)
{
    // A ring of hosts, each running the next one's hop: every hop nests one level deeper.
    std::vector<std::unique_ptr<zq::lua::CLua>> ring;
    for (int i = 1; i <= 64; ++i) {
        ring.push_back(std::make_unique<zq::lua::CLua>("ring" + std::to_string(i), false));
        // Only what a hop needs, which keeps the ring within the memory pool's arena: the whole API
        // in 64 hosts (as hostile_handler_ring.lua binds it) outgrows the arena, and the pool then
        // serves the rest from the heap, several times slower.
        mluabind::CHost::BeginBinding(ring.back().get());
        zq::lua::BindStdModule(*ring.back());
        mluabind::CHost::EndBinding();
        zq::lua::BindLuaHostModule(*ring.back());
        ASSERT_TRUE(ring.back()->Run("function hop(n) if n > 0 then "
                                     "return zq.lua.CLua.GetLua('ring' .. (n % 64 + 1)).Run('assert(hop(' .. (n - 1) .. '))') "
                                     "end return true end"));
    }
    const int top = mluabind::CurrentLuaStack::Instance().GetTop();
    TakeLog();
    // Within the limit the chain runs through.
    EXPECT_TRUE(ring[0]->Run("assert(hop(50))"));
    EXPECT_EQ(TakeLog(), "");
    // Beyond it the innermost Run is refused and the failures unwind the chain.
    EXPECT_FALSE(ring[0]->Run("assert(hop(5000))"));
    EXPECT_NE(TakeLog().find("Lua hosts nested too deeply"), std::string::npos);
    EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), top);
}

TEST_F(HostileScriptsTest, SizesChosenByScriptsAreRefusedBeyondTheLimit)
{
    const Refusal refusals[] = {
        {"local s = std.string('ab') s.resize(-1, 'x')", "too large"},
        {"local s = std.string('ab') s.reserve(-1)", "too large"},
        {"local s = std.string(-1, 'x')", "too large"},
        {"local s = std.wstring(4294967295, 'x')", "too large"},
        {"local s = std.string('ab') s.append(-1, 'x')", "too large"},
        {"local s = std.string('ab') s.assign(-1, 'x')", "too large"},
        {"local s = std.string('ab') s.insert(0, -1, 'x')", "too large"},
        {"local s = std.string('ab') s.insert(s.begin(), -1, 'x')", "too large"},
        {"local s = std.string('ab') s.replace(0, 1, -1, 'x')", "too large"},
        {"local v = zq.misc.WStringVector(-1)", "too large"},
        {"local v = zq.misc.WStringVector(-1, std.wstring('a'))", "too large"},
        {"local v = zq.misc.WStringVector() v.resize(-1, std.wstring('a'))", "too large"},
        {"local v = zq.misc.WStringVector() v.reserve(-1)", "too large"},
        {"local v = zq.misc.WStringVector() v.assign(-1, std.wstring('a'))", "too large"},
        {"local v = zq.misc.WStringVector() v.insert(v.begin(), -1, std.wstring('a'))", "too large"},
    };
    ExpectRefused(refusals);
    const Case cases[] = {
        {"local s = std.string('ab') s.reserve(100000) s.resize(70000, 'x') return s.length()", "70000"},
        {"return std.string('ab').max_size() .. ',' .. std.wstring('ab').max_size()", "268435456,67108864"},
    };
    ExpectCases(cases);
}

TEST_F(HostileScriptsTest, CompressingAFileOntoItselfKeepsIt)
{
    const std::string path = m_Dir.File("data.bin");
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += static_cast<char>('a' + i % 7);
    zqtest::WriteFile(path, content);
    TakeLog();
    EXPECT_EQ(Eval("return zq.misc.Compress(_T('" + path + "'), _T('" + path + "'))"), "true");
    const std::string packed = zqtest::ReadFile(path);
    ASSERT_GT(packed.size(), 2u);
    EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
    EXPECT_LT(packed.size(), content.size());
    EXPECT_EQ(Eval("return zq.misc.Uncompress(_T('" + path + "'), _T('" + path + "'))"), "true");
    EXPECT_EQ(zqtest::ReadFile(path), content);
    // A failed restore leaves the destination as it was.
    const std::string plain = m_Dir.File("plain.txt");
    zqtest::WriteFile(plain, "not gzip");
    EXPECT_EQ(Eval("return zq.misc.Uncompress(_T('" + plain + "'), _T('" + path + "'))"), "false");
    EXPECT_EQ(zqtest::ReadFile(path), content);
    EXPECT_EQ(TakeLog(), "");
}

// Every kind of object a script can make, made and dropped 10^5 times, leaves the Lua memory pool
// at the size it had: nothing a script makes or is handed (copies, references into an object,
// iterators tied to their container) keeps pool memory once it is dropped.
TEST_F(HostileScriptsTest, ObjectsMadeAndDroppedLeaveThePoolAsItWas)
{
    struct Maker {
        const char* what;
        const char* expression;
        // Objects made between collections: a host holds pool memory its Lua value does not show.
        int batch = 1000;
        // A host (a whole Lua state) and a writer (a 256 KiB buffer) are made 10^4 times: 10^5 of
        // them take minutes under the sanitizers.
        int count = 100000;
    };
    const Maker makers[] = {
        {"std.string", "std.string('abc')"},
        {"std.string.iterator", "S.begin()"},
        {"std.string.const_iterator", "CS.begin() + 1"},
        {"std.string.reverse_iterator", "S.rbegin()"},
        {"std.string.const_reverse_iterator", "CS.rbegin()"},
        {"std.wstring", "std.wstring('abc')"},
        {"std.wstring.iterator", "W.begin()"},
        {"std.wstring.const_iterator", "CW.begin()"},
        {"std.wstring.reverse_iterator", "W.rbegin() + 1"},
        {"std.wstring.const_reverse_iterator", "CW.rbegin()"},
        {"a reference returned by a method", "S.append('')"},
        {"zq.StringA24", "zq.StringA24('abc')"},
        {"zq.StringA32", "zq.StringA32('abc')"},
        {"zq.StringA40", "zq.StringA40('abc')"},
        {"zq.StringA56", "zq.StringA56('abc')"},
        {"zq.StringA88", "zq.StringA88('abc')"},
        {"zq.StringA120", "zq.StringA120('abc')"},
        {"zq.StringW28", "zq.StringW28('abc')"},
        {"zq.StringW60", "zq.StringW60('abc')"},
        {"zq.StringW124", "zq.StringW124('abc')"},
        {"zq.lua.CLua", "zq.lua.CLua('', false)", 10, 10000},
        {"zq.misc.BoolFloatPair", "zq.misc.BoolFloatPair()"},
        {"zq.misc.CFileWatcher", "zq.misc.CFileWatcher(false, 1000)"},
        {"zq.misc.CLocalString", "zq.misc.CLocalString()"},
        {"zq.misc.CStringTable", "zq.misc.CStringTable()"},
        {"zq.misc.CXmlWriter", "zq.misc.CXmlWriter(false)", 1000, 10000},
        {"zq.misc.CXmlElement", "zq.misc.CXmlElement(XW, 'e')"},
        {"zq.misc.FloatMatrix", "zq.misc.FloatMatrix()"},
        {"zq.misc.FloatVector", "zq.misc.FloatVector(1, 2)"},
        {"zq.misc.IntVector", "zq.misc.IntVector(1, 2)"},
        {"zq.misc.FloatRect", "zq.misc.FloatRect(1, 2, 3, 4)"},
        {"zq.misc.IntRect", "zq.misc.IntRect(1, 2, 3, 4)"},
        {"zq.misc.ShortRect", "zq.misc.ShortRect(zq.misc.IntRect(1, 2, 3, 4))"},
        {"zq.misc.Poly4", "zq.misc.Poly4()"},
        {"a reference into a Poly4", "P.Point(2)"},
        {"zq.misc.Location", "zq.misc.Location()"},
        {"a member of a Location", "L.Contour"},
        {"zq.misc.WStringVector", "zq.misc.WStringVector()"},
        {"zq.misc.WStringVector.iterator", "V.begin()"},
        {"zq.misc.WStringVector.const_iterator", "CV._end()"},
        {"zq.misc.WStringVector.reverse_iterator", "V.rbegin()"},
        {"zq.misc.WStringVector.const_reverse_iterator", "CV.rend()"},
        {"zq.misc.anim.CClip", "zq.misc.anim.CClip()"},
        {"zq.misc.anim.CImageObject", "zq.misc.anim.CImageObject()"},
        {"zq.misc.anim.CClipViewObject", "zq.misc.anim.CClipViewObject()"},
    };
    ASSERT_TRUE(m_Lua->Run("S = std.string('abcdef') W = std.wstring('abc') P = zq.misc.Poly4() "
                           "L = zq.misc.Location() XW = zq.misc.CXmlWriter(false) V = zq.misc.WStringVector() "
                           "V.push_back(std.wstring('a')) CS = __const(std.string('abc')) CW = __const(std.wstring('abc')) "
                           "CV = __const(zq.misc.WStringVector(2, std.wstring('a')))"));
    // Made in batches, with a collection after each: objects that hold native memory the collector
    // does not see (a writer's buffer) must not pile up in between.
    ASSERT_TRUE(m_Lua->Run("function MakeAndDrop(make, count, batch) for i = 1, count do local object = make() "
                           "if i % batch == 0 then collectgarbage() end end end"));
    const char* kCollect = "collectgarbage() collectgarbage()";
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.what);
        const std::string make = std::string("function() return ") + maker.expression + " end";
        const std::string batch = std::to_string(maker.batch);
        // Two batches first: whatever the state keeps once made (stacks grown, singletons) is made.
        ASSERT_TRUE(m_Lua->Run("__make = " + make + " MakeAndDrop(__make, 2 * " + batch + ", " + batch + ")"));
        // Measured alike before and after: the chunk that collects is itself alive while it runs.
        ASSERT_TRUE(m_Lua->Run(kCollect));
        TakeLog();
        const std::size_t luaBefore = LuaBytes();
        const std::size_t poolBefore = mluabind::CHost::GetUsedMemory();
        ASSERT_TRUE(m_Lua->Run("MakeAndDrop(__make, " + std::to_string(maker.count) + ", " + batch + ")"));
        ASSERT_TRUE(m_Lua->Run(kCollect));
        EXPECT_EQ(LuaBytes(), luaBefore);
        // The pool counts whole blocks, and a block may be taken a few bytes larger than asked for:
        // the same objects may count a little differently, but nothing piles up.
        const std::size_t poolAfter = mluabind::CHost::GetUsedMemory();
        EXPECT_LT(poolAfter > poolBefore ? poolAfter - poolBefore : poolBefore - poolAfter, 1024u);
        const std::string log = TakeLog();
        EXPECT_EQ(log.substr(0, 2000), "");
    }
}

// The hostile scripts of tests/data/luaapi/hostile_*.lua, in the host "main" as the game makes it
// (the engine's API, then the game's, then the quest engine's) over a whole engine: each takes the
// reports it expects, and the sanitizer build sees no touch of freed or foreign memory.
class HostileGameApiTest : public GameScriptHostTest {
protected:
    void SetUp() override
    {
        GameScriptHostTest::SetUp();
        m_Options = tavo::CGameOptions::Instance().GetCurrentOptions();
    }
    void TearDown() override
    {
        tavo::CGameOptions& options = tavo::CGameOptions::Instance();
        options.SetSoundVolume(m_Options.SoundVolume);
        options.SetMusicVolume(m_Options.MusicVolume);
        options.SetVoiceVolume(m_Options.VoiceVolume);
        options.SetBrightness(m_Options.Brightness);
        options.SetDificultyLevel(m_Options.DificultyLevel);
        GameScriptHostTest::TearDown();
    }

    tavo::ProfileOptions m_Options;
    // A game folder of the test's own, to enter: it goes after TearDown has left it.
    zqtest::TempDir m_Game;
};

TEST_F(HostileGameApiTest, TreesRefuseToHoldThemselves)
{
    RunScript("hostile_cycles.lua");
}

TEST_F(HostileGameApiTest, AnEffectOutlivesItsGroupTimer)
{
    RunScript("hostile_effect_timer.lua");
}

TEST_F(HostileGameApiTest, DrawingWithoutARendererDrawsNothing)
{
    RunScript("hostile_nil_renderer.lua");
}

TEST_F(HostileGameApiTest, EnumerationsTakeOnlyTheirValues)
{
    RunScript("hostile_enums.lua");
}

TEST_F(HostileGameApiTest, APointerKeepsTheObjectBuiltForIt)
{
    RunScript("hostile_ptrt.lua");
}

TEST_F(HostileGameApiTest, APartTakenThroughAPointerKeepsTheWidgetItWasTakenFrom)
{
    RunScript("hostile_ptrt_parts.lua");
}

TEST_F(HostileGameApiTest, AFinaliserRunWhileACallPushesItsResultDeletesNothingUnderIt)
{
    RunScript("hostile_finalisers.lua");
}

TEST_F(HostileGameApiTest, TheTimelineActsOnlyOnItsOwnChildren)
{
    ShowLayout("editors.xml");
    RunScript("hostile_timeline.lua");
}

TEST_F(HostileGameApiTest, TheTimelineKeepsItsFrameCountInAnInt)
{
    RunScript("hostile_timeline_length.lua");
}

TEST_F(HostileGameApiTest, NumbersStayNumbersInTheirRange)
{
    RunScript("hostile_numbers.lua");
}

TEST_F(HostileGameApiTest, SettingsTreesStopAtTheDepthLimit)
{
    RunScript("hostile_deep_settings.lua");
}

TEST_F(HostileGameApiTest, TheLevelSetBoundIntoMainStripsNothing)
{
    RunScript("hostile_rebind.lua");
}

TEST_F(HostileGameApiTest, AVideoPlayerOutlivesItsGroupTimer)
{
    ASSERT_TRUE(m_Lua->Run("video_file = [[" + std::string(ZQ_TEST_DATA_DIR) + "/video_file/valid-solid.ogv]]"));
    RunScript("hostile_video_timer.lua");
}

TEST_F(HostileGameApiTest, TimerHandlesNameOnlyTheirOwnObject)
{
    RunScript("hostile_stale_timers.lua");
}

TEST_F(HostileGameApiTest, ImagesKeepTheTexturesTheyAreGiven)
{
    ASSERT_TRUE(m_Lua->Run("video_dir = [[" + std::string(ZQ_TEST_DATA_DIR) + "/video_file]]"));
    zq::gui::CCursor& cursor = zq::gui::CCursor::Instance();
    // The custom cursor as a frame runs it: its shape updated and its picture drawn (here, where the
    // test's application has no platform to place the pointer); the picture's width, -1 for none.
    m_Counters["cursor"] = [&cursor] {
        cursor.UpdateShape();
        const zq::graphics::CImage* picture = cursor.GetCurrentImage();
        if (!picture)
            return -1;
        picture->Draw(*zq::core::g_Application->GetRenderer(), 0.0f, 0.0f);
        return picture->GetTextureSize().x;
    };
    m_Counters["surfaces"] = [] {
        return static_cast<int>(zq::core::CTextureManager::Instance().GetSurfaceCount());
    };
    RunScript("hostile_kept_textures.lua");
    // The cursor outlives the test: it keeps nothing of this test's surfaces.
    cursor.EnableCustomCursors(false);
    cursor.ReleaseCursors();
    cursor.SetCustomCursor(nullptr);
    cursor.SetCursor(zq::gui::CCursor::CursorNone);
}

TEST_F(HostileGameApiTest, PathsHoldingANulAreRefusedEverywhere)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(m_Lua->Run("paths_dir = [[" + dir.Path() + "]] video_file = [[" + std::string(ZQ_TEST_DATA_DIR) +
                           "/video_file/valid-solid.ogv]]"));
    RunScript("hostile_paths.lua");
}

// "door": an image "knob" snapped to the path "rail"; "frame" holds "door" as a nested clip.
class HostileClipsTest : public HostileGameApiTest {
protected:
    void SetUp() override
    {
        HostileGameApiTest::SetUp();
        vminigames::BindMiniGames(*m_Lua);
        static const char kClips[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Clips>\n"
                                     "<Clip id=\"door\" x=\"0\" y=\"0\" w=\"40\" h=\"20\">"
                                     "<path id=\"rail\" closed=\"1\" vis=\"true\"><p p1=\"0 0\"/><p p1=\"30 0\"/>"
                                     "<p p1=\"30 10\"/></path>"
                                     "<image id=\"knob\" p=\"5 6\" vis=\"true\" path=\"rail\" snap=\"true\">"
                                     "<kp t=\"0\" p=\"1 2\"/><kp t=\"500\"/></image>"
                                     "</Clip>"
                                     "<Clip id=\"frame\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                                     "<clip id=\"inner\" clip_id=\"door\" vis=\"true\"/></Clip>"
                                     "</Clips>\n";
        m_Clips = std::make_unique<zqtest::ScopedClips>(kClips);
        ASSERT_TRUE(m_Clips->IsLoaded());
    }
    void TearDown() override
    {
        // The clips Lua owns go before their declarations.
        HostileGameApiTest::TearDown();
        m_Clips.reset();
    }

    std::unique_ptr<zqtest::ScopedClips> m_Clips;
};

TEST_F(HostileClipsTest, TrackedObjectsReadAsGoneOnceTheirOwnerDeletedThem)
{
    RunScript("hostile_tracked.lua");
}

TEST_F(HostileGameApiTest, DocumentsScriptsMakeAreSharedWithEveryHolder)
{
    std::filesystem::create_directories(m_Game.File("scripts/game_engine"));
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("scripts/game_engine/quest.lua"),
                                  "quest = {}\nfunction quest.StartLevel(window, level, on_end, settings)\n"
                                  "    kept = settings\n    return 1\nend\n"));
    EnterGameFolder(m_Game.Path());
    RunScript("hostile_shared.lua");
}

TEST_F(HostileGameApiTest, ACallKeepsTheObjectsItIsGiven)
{
    RunScript("hostile_pinned_arguments.lua");
}

TEST_F(HostileGameApiTest, DeepGroupTimersRunAndGo)
{
    // One frame of the time tree, as the application runs it.
    lua_register(m_Lua->GetLuaState(), "frame", [](lua_State*) {
        zq::core::CTimeManager::Instance().Update();
        return 0;
    });
    RunScript("hostile_deep_timers.lua");
}

TEST_F(HostileGameApiTest, HandlersNestedAcrossHostsStopAtTheLimit)
{
    RunScript("hostile_handler_ring.lua");
}

TEST_F(HostileClipsTest, HandlerNamesHoldingANulNameNoOtherFunction)
{
    RunScript("hostile_nul_handler_names.lua");
}

} // namespace
} // namespace luaapitest
