/*
 * Tests of the engine host's script loading and error handling: single files and whole folders
 * from loose files or a pack, and errors reported as an error box plus a channel line while the
 * caller's stack is kept. They also cover making the running host current even across nested
 * hosts, registering hosts by name, the linked LuaFileSystem library, and guards that refuse NUL
 * characters in paths and commands but otherwise act like the plain library. Small helpers build
 * the expected log text, and each case reads only the log written since an offset taken before it.
 */
#include "engine/lua/Lua.h"

#include "tests/lua/LuaFixture.h"
#include "support/FolderListing.h"

#include <lfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using zq::lua::CLua;
using zqtest::Files;
using zqtest::Global;

namespace {

// Where Provide puts the files: loose in the game folder, or in a game.pack built there.
enum class Source { Loose, Pack };

// Suffix of each instantiated test's name.
std::string SourceName(const ::testing::TestParamInfo<Source>& info)
{
    return info.param == Source::Loose ? "LooseFiles" : "Pack";
}

// Parameterised over Source, so each loading test runs once from loose files and once from a pack,
// both rooted at the fixture's game folder.
class LuaSourceTest : public zqtest::LuaFixture, public ::testing::WithParamInterface<Source> {
protected:
    void Provide(const Files& files)
    {
        if (GetParam() == Source::Loose)
            WriteLoose(files);
        else
            WritePack(files);
    }
};

class LuaTest : public zqtest::LuaFixture {};

// The log's text written since `from`.
std::string Since(const std::string& log, std::size_t from)
{
    // Empty when nothing was written since the offset; this also avoids substr's out_of_range
    // throw when from is past the end.
    return log.size() > from ? log.substr(from) : std::string();
}

std::string ErrorBox(const std::string& text)
{
    // The log text of an error box raised by a Lua error.
    return "caption: Lua Error\nmessage: " + text + "\n";
}

std::string LuaLine(const std::string& text)
{
    // A lua channel line at level 3, the level script errors are expected at; level 2 appears for
    // errors without text and for name clashes.
    return "[lua][3]: " + text + "\n";
}

} // namespace

TEST_P(LuaSourceTest, LoadScriptRunsTheFile)
{
    Provide({{"scripts/main.lua", "loaded = (loaded or 0) + 1\nfrom = 'main'\nreturn 1, 2"}});
    CLua host("", false);
    lua_State* L = host.GetLuaState();
    // Loaded twice to show that each LoadScript runs the file again, taking loaded to 2.
    host.LoadScript("scripts/main.lua");
    host.LoadScript("scripts/main.lua");
    EXPECT_EQ(Global(L, "loaded"), "2");
    EXPECT_EQ(Global(L, "from"), "main");
    // The chunk's return values 1, 2 must not be left on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
    // A clean load writes no lua line at all.
    EXPECT_EQ(Log().find("[lua]"), std::string::npos) << Log();
}

TEST_P(LuaSourceTest, LoadLuaScriptsRunsOnlyScriptsDirectlyInTheFolder)
{
    // Only a.lua and c.lua sit directly in scripts/. The subfolder file, the .bak and .txt files,
    // the extensionless file named lua and scripts_old.lua beside the folder must all be skipped.
    Provide({
        {"scripts/a.lua", "ran = (ran or '') .. 'a;'"},
        {"scripts/c.lua", "ran = (ran or '') .. 'c;'"},
        {"scripts/sub/b.lua", "ran = (ran or '') .. 'b;'"},
        {"scripts/x.lua.bak", "ran = (ran or '') .. 'bak;'"},
        {"scripts/notes.txt", "ran = (ran or '') .. 'txt;'"},
        {"scripts/lua", "ran = (ran or '') .. 'bare;'"},
        {"scripts_old.lua", "ran = (ran or '') .. 'old;'"},
    });
    struct Case {
        const char* folder;
        const char* ran;
    };
    const Case cases[] = {
        {"scripts/", "a;c;"},
        {"scripts/sub/", "b;"},
        // Without the trailing '/' the text also matches files beside the folder.
        {"scripts", "nil"},
        {"nowhere/", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CLua host("", false);
        host.LoadLuaScripts(c.folder);
        // Each script appends its tag, so the expected a;c; also fixes the run order; "nil" means
        // no script ran.
        EXPECT_EQ(Global(host.GetLuaState(), "ran"), c.ran);
    }
}

// Runs every TEST_P of LuaSourceTest once per Source, named LooseFiles and Pack.
INSTANTIATE_TEST_SUITE_P(Sources, LuaSourceTest, ::testing::Values(Source::Loose, Source::Pack), SourceName);

TEST_F(LuaTest, ErrorsAreReportedAndTheStackStaysAsItWas)
{
    WriteLoose({
        {"ok.lua", "return 1, 2, 3"},
        {"syntax.lua", "x = 1\nx = = 2"},
        {"runtime.lua", "local x = 1\nerror('boom')"},
        {"percent.lua", "error('100%s %d done', 0)"},
        {"table.lua", "error({})"},
    });
    struct Case {
        const char* name;
        bool file;         // LoadScript of the text as a path, else Run of the text
        const char* text;
        bool ok;           // Run's result
        std::vector<std::string> reported; // in this order, nothing else on channel "lua"
    };
    // Syntax and runtime errors each give a box and then a level 3 line naming the chunk. A file
    // that fails to load gets an extra box naming the file first. A table error gives only a level
    // 2 line, and a missing file reports nothing. A message holding % signs must appear verbatim,
    // not formatted.
    const Case cases[] = {
        {"run returning values", false, "return 1, 2", true, {}},
        {"run syntax error", false, "x = = 1", false,
         {ErrorBox("[string \"x = = 1\"]:1: unexpected symbol near '='"),
          LuaLine("[string \"x = = 1\"]:1: unexpected symbol near '='")}},
        {"run runtime error", false, "error('run boom')", false,
         {ErrorBox("[string \"error('run boom')\"]:1: run boom"), LuaLine("[string \"error('run boom')\"]:1: run boom")}},
        {"run error without a text", false, "error({})", false,
         {"[lua][2]: Lua error without a text (a table value)\n"}},
        {"file returning values", true, "ok.lua", true, {}},
        {"file with a syntax error", true, "syntax.lua", true,
         {ErrorBox("failed to load lua file: syntax.lua (LUA_ERRSYNTAX)"),
          ErrorBox("[string \"syntax.lua\"]:2: unexpected symbol near '='"),
          LuaLine("[string \"syntax.lua\"]:2: unexpected symbol near '='")}},
        {"file with a runtime error", true, "runtime.lua", true,
         {ErrorBox("[string \"runtime.lua\"]:2: boom"), LuaLine("[string \"runtime.lua\"]:2: boom")}},
        {"error text is no format", true, "percent.lua", true, {ErrorBox("100%s %d done"), LuaLine("100%s %d done")}},
        {"file raising a table", true, "table.lua", true, {"[lua][2]: Lua error without a text (a table value)\n"}},
        {"missing file", true, "missing.lua", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLua host("", false);
        lua_State* L = host.GetLuaState();
        // Values of the caller's own stay where they are.
        lua_pushinteger(L, 10);
        lua_pushinteger(L, 20);
        // Offset into the log before the action, so only this case's output is checked.
        const std::size_t from = Log().size();
        if (c.file)
            host.LoadScript(c.text);
        else
            EXPECT_EQ(host.Run(std::string(c.text)), c.ok);
        // Whatever the script returned or raised, only the two values pushed before may remain.
        ASSERT_EQ(lua_gettop(L), 2);
        EXPECT_EQ(lua_tointeger(L, 1), 10);
        EXPECT_EQ(lua_tointeger(L, 2), 20);

        const std::string log = Since(Log(), from);
        std::size_t at = 0;
        // Each expected text must be found after the previous one, so order is checked as well as
        // presence.
        for (const std::string& text : c.reported) {
            const std::size_t found = log.find(text, at);
            ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\nlog:\n" << log;
            at = found + text.size();
        }
        // The number of channel lines must equal the number of expected texts starting with
        // [lua][, so no extra lua line slips in; error boxes are not counted here.
        std::size_t lines = 0;
        for (std::size_t p = log.find("[lua]["); p != std::string::npos; p = log.find("[lua][", p + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<std::size_t>(std::count_if(
                             c.reported.begin(), c.reported.end(),
                             [](const std::string& t) { return t.rfind("[lua][", 0) == 0; })))
            << log;
    }
}

namespace {

// Hosts seen by Probe in call order; the test clears it before each run.
std::vector<mluabind::CHost*> g_Seen;
// The host RunOther runs probe in; the test sets it before any script calls runOther.
CLua* g_Other = nullptr;

// Notes which host is current when the script calls it.
int Probe(lua_State*)
{
    g_Seen.push_back(mluabind::GetCurrentLua());
    return 0;
}

int RunOther(lua_State*)
{
    // Runs a script in another host while the calling host's script is still running, so the
    // current-host stack nests.
    g_Other->Run(std::string("probe()"));
    return 0;
}

void AddProbes(CLua& host)
{
    // Registers both helpers as globals of this host's state only.
    lua_register(host.GetLuaState(), "probe", &Probe);
    lua_register(host.GetLuaState(), "runOther", &RunOther);
}

} // namespace

TEST_F(LuaTest, ScriptsRunWithTheirHostCurrent)
{
    WriteLoose({{"probe.lua", "probe() runOther() probe()"}});
    CLua outer("", false);
    CLua inner("", false);
    AddProbes(outer);
    AddProbes(inner);
    g_Other = &inner;
    g_Seen.clear();

    outer.LoadScript("probe.lua");
    // outer, then inner during runOther, then outer again, and nothing current afterwards.
    EXPECT_EQ(g_Seen, (std::vector<mluabind::CHost*>{&outer, &inner, &outer}));
    EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), -1);

    g_Seen.clear();
    // A script that raises after the nested run must still leave nothing current; the error comes
    // before any third probe.
    EXPECT_FALSE(outer.Run(std::wstring(L"probe() runOther() error('late')")));
    EXPECT_EQ(g_Seen, (std::vector<mluabind::CHost*>{&outer, &inner}));
    EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), -1);
}

TEST_F(LuaTest, WideRunConvertsToTheSystemCodePage)
{
    CLua host("", false);
    // The wide text's ü and ß must arrive as UTF-8, two bytes each, so #'ü' is 2.
    EXPECT_TRUE(host.Run(std::wstring(L"greeting = 'Gr\u00fc\u00dfe ' .. #'\u00fc'")));
    EXPECT_EQ(Global(host.GetLuaState(), "greeting"), "Gr\xc3\xbc\xc3\x9f" "e 2");
}

TEST_F(LuaTest, NamedHostsAreFoundAndASecondHostOfANameLeavesTheFirstRegistered)
{
    auto first = std::make_unique<CLua>("main", false);
    CLua unnamed("", false);
    EXPECT_EQ(CLua::GetLua("main"), first.get());
    EXPECT_EQ(first->GetId(), "main");
    // The unnamed host is not registered under the empty name.
    EXPECT_EQ(CLua::GetLua(""), nullptr);
    EXPECT_EQ(unnamed.GetId(), "");

    // A clash logs a level 2 line and leaves first registered.
    auto second = std::make_unique<CLua>("main", false);
    EXPECT_EQ(CLua::GetLua("main"), first.get());
    EXPECT_NE(Log().find("[lua][2]: Lua host name main is taken: the new host is not registered"), std::string::npos);
    // Destroying the unregistered second must not remove first's entry.
    second.reset();
    EXPECT_EQ(CLua::GetLua("main"), first.get());

    auto level = std::make_unique<CLua>("qe_level", false);
    EXPECT_EQ(CLua::GetLua("qe_level"), level.get());
    // Removing one host's name leaves the other host's registration in place.
    first.reset();
    EXPECT_EQ(CLua::GetLua("main"), nullptr);
    EXPECT_EQ(CLua::GetLua("qe_level"), level.get());
    level.reset();
    EXPECT_EQ(CLua::GetLua("qe_level"), nullptr);
}

TEST_F(LuaTest, LuaFileSystemIsOpenAndRequireFindsIt)
{
    CLua host("", false);
    // No module search: the library is the one linked in, even after the global is gone.
    const std::string script = R"(
        package.path = ''
        package.cpath = ''
        local m = require 'lfs'
        assert(m == lfs, 'require gives another table')
        lfs = nil
        assert(require('lfs') == m, 'require needs the global')
        here = m.currentdir()
        kind = m.attributes(here, 'mode')
    )";
    EXPECT_TRUE(host.Run(script)) << Log();
    // currentdir must report the same current folder that std::filesystem sees.
    EXPECT_EQ(Global(host.GetLuaState(), "here"), std::filesystem::current_path().string());
    EXPECT_EQ(Global(host.GetLuaState(), "kind"), "directory");
}

// Lua's own functions that take a path (or a command) read it as C text, which ends at the first NUL:
// each is given its text with "\0x" after it, which cut there would act on a file of the folder, and
// refuses it with a Lua error before it runs; nothing changes. The text without the NUL works.
TEST_F(LuaTest, LibraryFunctionsRefuseAPathHoldingANul)
{
    struct Case {
        // Lua code in which `cut` is "\0x", or "" for the text that works.
        std::string code;
        std::string error;
    };
    // Expected refusal text for a path argument; argument names the position and the function, as
    // in Lua's bad-argument messages.
    auto path = [](const char* argument) {
        return std::string("bad argument ") + argument + " (a NUL character in a path is refused)";
    };
    auto command = [](const char* argument) {
        return std::string("bad argument ") + argument + " (a NUL character in a command is refused)";
    };
    // package.loaders[2] is Lua 5.1's file searcher; being anonymous, its error names '?'. A NUL
    // inside package.path itself gives a plain message. lfs required again must keep its guards.
    const Case cases[] = {
        {"return io.open(dir .. '/a' .. cut, 'w'):close()", path("#1 to 'open'")},
        {"for line in io.lines(dir .. '/a' .. cut) do end return true", path("#1 to 'lines'")},
        {"io.input(dir .. '/a' .. cut) io.input(io.stdin) return true", path("#1 to 'input'")},
        {"io.output(dir .. '/a' .. cut) io.output():close() io.output(io.stdout) return true",
         path("#1 to 'output'")},
        {"return os.remove(dir .. '/a' .. cut)", path("#1 to 'remove'")},
        {"return os.rename(dir .. '/a' .. cut, dir .. '/b')", path("#1 to 'rename'")},
        {"return os.rename(dir .. '/a', dir .. '/b' .. cut)", path("#2 to 'rename'")},
        {"return loadfile(dir .. '/a' .. cut)() == 7", path("#1 to 'loadfile'")},
        {"return dofile(dir .. '/a' .. cut) == 7", path("#1 to 'dofile'")},
        {"package.path = dir .. '/?' return require('a' .. cut) == 7", path("#1 to 'require'")},
        {"package.path = dir .. '/?' return type(package.loaders[2]('a' .. cut)) == 'function'",
         path("#1 to '?'")},
        {"package.path = dir .. '/?' .. cut return require('a') == 7", "package.path holds a NUL character"},
        // The loaders read the search path from their own package table, whatever package.loaded holds.
        {"package.loaded.package = {} package.path = dir .. '/?' .. cut return require('a') == 7",
         "package.path holds a NUL character"},
        // Required again, the library is the one the host opened, guards and all.
        {"package.loaded.lfs = nil local l = require('lfs') return l.attributes(dir .. '/a' .. cut, 'mode') == 'file'",
         path("#1 to 'attributes'")},
        {"return select(3, package.loadlib(dir .. '/a' .. cut, 'f')) == 'open'", path("#1 to 'loadlib'")},
        {"return lfs.attributes(dir .. '/a' .. cut, 'mode') == 'file'", path("#1 to 'attributes'")},
        {"return lfs.symlinkattributes(dir .. '/a' .. cut, 'mode') == 'file'",
         path("#1 to 'symlinkattributes'")},
        {"return lfs.chdir(dir .. '/d' .. cut)", path("#1 to 'chdir'")},
        {"for name in lfs.dir(dir .. '/d' .. cut) do end return true", path("#1 to 'dir'")},
        {"return lfs.link(dir .. '/a' .. cut, dir .. '/l', true)", path("#1 to 'link'")},
        {"return lfs.link(dir .. '/a', dir .. '/l' .. cut, true)", path("#2 to 'link'")},
        {"local lock = lfs.lock_dir(dir .. '/d' .. cut) lock:free() return true", path("#1 to 'lock_dir'")},
        {"return lfs.mkdir(dir .. '/n' .. cut)", path("#1 to 'mkdir'")},
        {"return lfs.rmdir(dir .. '/e' .. cut)", path("#1 to 'rmdir'")},
        {"return lfs.touch(dir .. '/a' .. cut, 1, 1)", path("#1 to 'touch'")},
        {"return os.execute('true' .. cut) == 0", command("#1 to 'execute'")},
        {"return io.popen('true' .. cut):close()", command("#1 to 'popen'")},
    };
    // Everything in the folder (names, kinds, times, bytes) and the current folder.
    auto snapshot = [](const std::string& dir) {
        // Compared before and after each NUL case to show that nothing in the folder, nor the
        // current folder, changed.
        return std::make_pair(std::filesystem::current_path().string(), zqtest::FolderListing(dir, true));
    };
    const std::string here = std::filesystem::current_path().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case runs twice, with cut holding the NUL and with cut empty, each time in a fresh
        // folder and host.
        for (const bool withNul : {true, false}) {
            // A script "a", a folder "d" with a file in it, an empty folder "e".
            zqtest::TempDir dir;
            ASSERT_TRUE(zqtest::WriteFile(dir.File("a"), "return 7"));
            std::filesystem::create_directories(dir.File("d"));
            ASSERT_TRUE(zqtest::WriteFile(dir.File("d/f"), "inside"));
            std::filesystem::create_directories(dir.File("e"));
            const auto before = snapshot(dir.Path());
            CLua host("", false);
            lua_State* L = host.GetLuaState();
            lua_pushstring(L, dir.Path().c_str());
            lua_setglobal(L, "dir");
            // The explicit length 2 keeps the embedded NUL, which lua_pushstring would cut off;
            // length 0 gives the empty string.
            lua_pushlstring(L, "\0x", withNul ? 2 : 0);
            lua_setglobal(L, "cut");
            // The inner pcall turns a refusal into the text ok|value, so Run itself must succeed
            // either way.
            ASSERT_TRUE(host.Run("local ok, r = pcall(function() " + c.code +
                                 " end) result = tostring(ok) .. '|' .. tostring(r)"));
            const std::string result = Global(L, "result");
            if (withNul) {
                // Must start with false|, meaning the call raised.
                EXPECT_EQ(result.find("false|"), 0u) << result;
                EXPECT_NE(result.find(c.error), std::string::npos) << result;
                EXPECT_EQ(snapshot(dir.Path()), before);
            } else {
                // Without the NUL every call must succeed and its code return true.
                EXPECT_EQ(result, "true|true");
            }
            // Restores the current folder, which the chdir case without the NUL changes.
            std::filesystem::current_path(here);
        }
    }
}

// Guarded, the functions act as the plain library's: the same results, and the same errors (the
// script's line, the name it called the function by; errors raised deeper, in a script dofile runs,
// as they were). A file io.popen makes is closed as a pipe, as its own environment says.
TEST_F(LuaTest, GuardedLibraryFunctionsActAsThePlainLibrary)
{
    // Raises on its second line, so its error names its own file and line rather than the
    // caller's.
    ASSERT_TRUE(zqtest::WriteFile(m_Game.File("inner.lua"), "\nerror('inner')"));
    const std::string inner = m_Game.File("inner.lua");
    // Calls with bad or missing arguments, missing files and a nested dofile error. Two results
    // are compared in full: io.open's failure values, and whether files from io.popen and io.open
    // share one __close in their environment.
    const std::string calls[] = {
        "io.open()",
        "local open = io.open open()",
        "lfs.mkdir({})",
        "io.lines('/nonexistent/zq')",
        "lfs.dir('/nonexistent/zq')",
        "os.rename('/nonexistent/zq')",
        "dofile('/nonexistent/zq.lua')",
        "dofile('" + inner + "')",
        "require('nonexistent.zq')",
        "return select('#', io.open('/nonexistent/zq')) .. select(2, io.open('/nonexistent/zq'))",
        "return debug.getfenv(io.popen('true')).__close == debug.getfenv(io.open('/dev/null')).__close",
    };
    // Each call in a function of its own at line 2 of its chunk, run in the host and in a state with
    // the plain libraries: its error, or its result.
    auto error = [](lua_State* L, const std::string& call) {
        const std::string code = "local function f()\n" + call + "\nend local ok, e = pcall(f) result = e";
        // A chunk that fails to load, or raises outside the inner pcall, is tagged "not run".
        if (luaL_loadbuffer(L, code.data(), code.size(), "=script") != 0 || lua_pcall(L, 0, 0, 0) != 0)
            return std::string("not run: ") + lua_tostring(L, -1);
        lua_getglobal(L, "result");
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : "nil";
        lua_pop(L, 1);
        return value;
    };
    // A plain state with the standard libraries and lfs gives the expected text for each call.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushcfunction(plain, &luaopen_lfs);
    lua_call(plain, 0, 0);
    CLua host("", false);
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        const std::string expected = error(plain, call);
        // The call must actually have run in the plain state, or the comparison would show
        // nothing.
        EXPECT_NE(expected.rfind("not run", 0), 0u) << expected;
        EXPECT_EQ(error(host.GetLuaState(), call), expected);
    }
    lua_close(plain);
}
