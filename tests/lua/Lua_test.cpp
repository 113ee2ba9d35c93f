#include "engine/lua/Lua.h"

#include "tests/lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using zq::lua::CLua;
using zqtest::Files;
using zqtest::Global;

namespace {

enum class Source { Loose, Pack };

std::string SourceName(const ::testing::TestParamInfo<Source>& info)
{
    return info.param == Source::Loose ? "LooseFiles" : "Pack";
}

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
    return log.size() > from ? log.substr(from) : std::string();
}

std::string ErrorBox(const std::string& text)
{
    return "caption: Lua Error\nmessage: " + text + "\n";
}

std::string LuaLine(const std::string& text)
{
    return "[lua][3]: " + text + "\n";
}

} // namespace

TEST_P(LuaSourceTest, LoadScriptRunsTheFile)
{
    Provide({{"scripts/main.lua", "loaded = (loaded or 0) + 1\nfrom = 'main'\nreturn 1, 2"}});
    CLua host("", false);
    lua_State* L = host.GetLuaState();
    host.LoadScript("scripts/main.lua");
    host.LoadScript("scripts/main.lua");
    EXPECT_EQ(Global(L, "loaded"), "2");
    EXPECT_EQ(Global(L, "from"), "main");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Log().find("[lua]"), std::string::npos) << Log();
}

TEST_P(LuaSourceTest, LoadLuaScriptsRunsOnlyScriptsDirectlyInTheFolder)
{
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
        EXPECT_EQ(Global(host.GetLuaState(), "ran"), c.ran);
    }
}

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
        const std::size_t from = Log().size();
        if (c.file)
            host.LoadScript(c.text);
        else
            EXPECT_EQ(host.Run(std::string(c.text)), c.ok);
        ASSERT_EQ(lua_gettop(L), 2);
        EXPECT_EQ(lua_tointeger(L, 1), 10);
        EXPECT_EQ(lua_tointeger(L, 2), 20);

        const std::string log = Since(Log(), from);
        std::size_t at = 0;
        for (const std::string& text : c.reported) {
            const std::size_t found = log.find(text, at);
            ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\nlog:\n" << log;
            at = found + text.size();
        }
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

std::vector<mluabind::CHost*> g_Seen;
CLua* g_Other = nullptr;

// Notes which host is current when the script calls it.
int Probe(lua_State*)
{
    g_Seen.push_back(mluabind::GetCurrentLua());
    return 0;
}

int RunOther(lua_State*)
{
    g_Other->Run(std::string("probe()"));
    return 0;
}

void AddProbes(CLua& host)
{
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
    EXPECT_EQ(g_Seen, (std::vector<mluabind::CHost*>{&outer, &inner, &outer}));
    EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), -1);

    g_Seen.clear();
    EXPECT_FALSE(outer.Run(std::wstring(L"probe() runOther() error('late')")));
    EXPECT_EQ(g_Seen, (std::vector<mluabind::CHost*>{&outer, &inner}));
    EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), -1);
}

TEST_F(LuaTest, WideRunConvertsToTheSystemCodePage)
{
    CLua host("", false);
    EXPECT_TRUE(host.Run(std::wstring(L"greeting = 'Gr\u00fc\u00dfe ' .. #'\u00fc'")));
    EXPECT_EQ(Global(host.GetLuaState(), "greeting"), "Gr\xc3\xbc\xc3\x9f" "e 2");
}

TEST_F(LuaTest, NamedHostsAreFoundAndASecondHostOfANameLeavesTheFirstRegistered)
{
    auto first = std::make_unique<CLua>("main", false);
    CLua unnamed("", false);
    EXPECT_EQ(CLua::GetLua("main"), first.get());
    EXPECT_EQ(first->GetId(), "main");
    EXPECT_EQ(CLua::GetLua(""), nullptr);
    EXPECT_EQ(unnamed.GetId(), "");

    auto second = std::make_unique<CLua>("main", false);
    EXPECT_EQ(CLua::GetLua("main"), first.get());
    EXPECT_NE(Log().find("[lua][2]: Lua host name main is taken: the new host is not registered"), std::string::npos);
    second.reset();
    EXPECT_EQ(CLua::GetLua("main"), first.get());

    auto level = std::make_unique<CLua>("qe_level", false);
    EXPECT_EQ(CLua::GetLua("qe_level"), level.get());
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
    EXPECT_EQ(Global(host.GetLuaState(), "here"), std::filesystem::current_path().string());
    EXPECT_EQ(Global(host.GetLuaState(), "kind"), "directory");
}
