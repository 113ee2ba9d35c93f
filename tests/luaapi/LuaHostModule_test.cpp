#include "tests/luaapi/LuaApiFixture.h"

#include "engine/core/GamePack.h"
#include "support/TempDir.h"

#include <lua.hpp>

#include <filesystem>

namespace luaapitest {
namespace {

using LuaHostModuleTest = LuaApiTest;

TEST_F(LuaHostModuleTest, HostsAreFoundByName)
{
    const Case cases[] = {
        {"return zq.lua.CLua.GetLua('main').GetId().c_str()", "main"},
        {"return tostring(zq.lua.CLua.GetLua(std.string('main')).GetId())", "main"},
        {"return zq.lua.CLua.GetLua('nobody')", "nil"},
        {"return zq.lua.CLua.GetLua('')", "nil"},
        // The class table is also the table that holds GetLua.
        {"return type(zq.lua.CLua.GetLua)", "function"},
    };
    ExpectCases(cases);
}

TEST_F(LuaHostModuleTest, ANewHostGetsTheApiOnlyThroughBindZQ)
{
    ASSERT_EQ(Eval("second = zq.lua.CLua('second', false) return second.GetId().c_str()"), "second");
    TakeLog();
    // Before BindZQ the chunk fails in the new host, which reports it into the log.
    EXPECT_EQ(Eval("return second.Run('x = zq.diag.LogError + 1')"), "false");
    EXPECT_NE(TakeLog().find("[lua][3]"), std::string::npos);

    const Case cases[] = {
        {"zq.lua.BindZQ(second) return second.Run('x = zq.diag.LogError + 1')", "true"},
        {"return second.Run(std.wstring('y = zq.diag.LogError + 2'))", "true"},
        {"return second.Run(std.string('z = zq.diag.LogError + 3'))", "true"},
        {"return second.Run('return x + y + z == 4 + 5 + 6 or error(\"sum\")')", "true"},
        // The host reached by name is the same one.
        {"return zq.lua.CLua.GetLua('second').Run('assert(y == 5)')", "true"},
    };
    ExpectCases(cases);

    // The script's value owns the host: collecting it destroys the host and frees its name.
    EXPECT_EQ(Eval("second = nil collectgarbage() collectgarbage() return zq.lua.CLua.GetLua('second')"), "nil");
    EXPECT_EQ(zq::lua::CLua::GetLua("second"), nullptr);
}

TEST_F(LuaHostModuleTest, WideAndNarrowChunksReportErrorsAlike)
{
    ASSERT_EQ(Eval("h = zq.lua.CLua('', false) return h.Run('error(\"narrow\")')"), "false");
    EXPECT_NE(TakeLog().find("narrow"), std::string::npos);
    EXPECT_EQ(Eval("return h.Run(std.wstring('error(\"wide\")'))"), "false");
    EXPECT_NE(TakeLog().find("wide"), std::string::npos);
}

TEST_F(LuaHostModuleTest, WrongArgumentsAreReportedWithTheCandidates)
{
    TakeLog();
    EXPECT_EQ(Eval("return zq.lua.CLua.GetLua(5)"), "none");
    const std::string report = TakeLog();
    EXPECT_NE(report.find("Can't match function to call zq.lua.CLua.GetLua, candidates are:"), std::string::npos)
        << report;
    EXPECT_NE(report.find("[lua][3]"), std::string::npos) << report;

    EXPECT_EQ(Eval("return zq.lua.CLua.GetLua('main').Run(1, 2)"), "none");
    EXPECT_NE(TakeLog().find("Can't match method to call 'zq.lua.CLua.Run'"), std::string::npos);
}

// The frame's step of the released hosts, as a function of the host whose script runs.
int StepReleasedHosts(lua_State* L)
{
    lua_pushinteger(L, zq::lua::CLua::DeleteReleasedHosts());
    return 1;
}

// A host let go of while it runs a script stays whole for that script and for the engine's later
// calls into it, leaves its name at once to a new host, and goes at the first step after its script
// has ended.
TEST_F(LuaHostModuleTest, AHostLetGoWhileItRunsLeavesItsNameAndGoesWhenItsScriptHasEnded)
{
    ASSERT_EQ(Eval("inner = zq.lua.CLua('inner', false) zq.lua.BindZQ(inner) return true"), "true");
    zq::lua::CLua* inner = zq::lua::CLua::GetLua("inner");
    ASSERT_NE(inner, nullptr);
    const boost::weak_ptr<const void> life = inner->GetLife();
    lua_register(inner->GetLuaState(), "step", &StepReleasedHosts);
    TakeLog();
    // The engine runs a chunk in the inner host, which makes the main host drop and collect the
    // only value that owns the inner host, then make a new host of its name.
    EXPECT_TRUE(inner->Run("local main = zq.lua.CLua.GetLua('main') "
                           "main.Run('inner = nil collectgarbage() collectgarbage()') "
                           "assert(zq.lua.CLua.GetLua('inner') == nil, 'the name is free') "
                           "main.Run('next_inner = zq.lua.CLua(\\'inner\\', false) next_inner.Run(\\'mark = 1\\')') "
                           "assert(step() == 0, 'not deleted while it runs') "
                           "done = true"));
    EXPECT_NE(TakeLog().find("[lua][1]: the host \"inner\" was let go while it runs a script: its name is free, and "
                             "it goes when the script has ended"),
              std::string::npos);
    EXPECT_EQ(Eval("return zq.lua.CLua.GetLua('inner').Run('assert(mark == 1)')"), "true");
    ASSERT_FALSE(life.expired());
    EXPECT_TRUE(inner->Run("assert(done)"));

    EXPECT_EQ(zq::lua::CLua::DeleteReleasedHosts(), 1);
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(zq::lua::CLua::DeleteReleasedHosts(), 0);
    EXPECT_EQ(Eval("return zq.lua.CLua.GetLua('inner').Run('assert(mark == 1)')"), "true");
    EXPECT_EQ(Eval("next_inner = nil collectgarbage() collectgarbage() return zq.lua.CLua.GetLua('inner')"), "nil");
}

TEST_F(LuaHostModuleTest, ScriptsAreLoadedFromTheGameFolder)
{
    zqtest::TempDir game;
    std::filesystem::create_directories(game.File("scripts"));
    ASSERT_TRUE(zqtest::WriteFile(game.File("scripts/a.lua"), "loaded = (loaded or '') .. 'a'"));
    ASSERT_TRUE(zqtest::WriteFile(game.File("scripts/b.lua"), "loaded = (loaded or '') .. 'b'"));
    ASSERT_TRUE(zqtest::WriteFile(game.File("scripts/notes.txt"), "not a script"));
    zq::core::CGamePack::Reopen(game.Path());

    const Case cases[] = {
        {"h = zq.lua.CLua('', false) h.LoadScript('scripts/a.lua') return h.Run('assert(loaded == \"a\")')", "true"},
        {"h.LoadLuaScripts('scripts/') return h.Run('assert(loaded == \"aab\")')", "true"},
        // A missing file and nil load nothing.
        {"h.LoadScript('scripts/missing.lua') h.LoadScript(nil) h.LoadLuaScripts(nil) "
         "return h.Run('assert(loaded == \"aab\")')",
         "true"},
        {"h.CheckFileChanges() return h.Run('assert(loaded == \"aab\")')", "true"},
    };
    ExpectCases(cases);
    zq::core::CGamePack::Reopen(std::string());
}

} // namespace
} // namespace luaapitest
