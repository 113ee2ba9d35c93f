#include "tests/luaapi/LuaApiFixture.h"

#include "engine/core/GamePack.h"
#include "support/TempDir.h"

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

TEST_F(LuaHostModuleTest, AHostRunningAScriptIsNotDeletedUnderIt)
{
    ASSERT_EQ(Eval("inner = zq.lua.CLua('inner', false) zq.lua.BindZQ(inner) return true"), "true");
    zq::lua::CLua* inner = zq::lua::CLua::GetLua("inner");
    ASSERT_NE(inner, nullptr);
    // The engine runs a chunk in the inner host, which makes the main host drop and collect the
    // only value that owns the inner host.
    EXPECT_TRUE(inner->Run("zq.lua.CLua.GetLua('main').Run('inner = nil collectgarbage() collectgarbage()') "
                           "done = true"));
    EXPECT_NE(TakeLog().find("zq.lua.CLua: the host \"inner\" is running a script and is not deleted"),
              std::string::npos);
    ASSERT_EQ(zq::lua::CLua::GetLua("inner"), inner);
    EXPECT_TRUE(inner->Run("assert(done)"));
    // No script value owns it any more.
    delete inner;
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
