/*
 * Checks BindZQ, which makes the engine's namespaces and classes into nested Lua tables under "zq"
 * and "std". When a host already has a table at one of those names, BindZQ keeps it and adds its
 * fields to it. When it finds some other value there, it replaces it with a table. Binding the
 * same host twice leaves it working. Once the engine tables exist, BindZQ calls the application's
 * OnBindLua hook with the host.
 */
#include "tests/luaapi/LuaApiFixture.h"

#include "engine/core/Application.h"
#include "support/TempDir.h"

#include <vector>

namespace luaapitest {
namespace {

using BindZQTest = LuaApiTest;

TEST_F(BindZQTest, NamespacesAreTablesAtTheirDottedPaths)
{
    // npos reads as 4294967295, the largest 32-bit unsigned value; the string classes' find
    // returns the same value when it finds nothing.
    const Case cases[] = {
        {"return type(zq)", "table"},
        {"return type(zq.core) .. type(zq.core.CApplication)", "tabletable"},
        {"return type(zq.graphics) .. type(zq.graphics.CRenderer)", "tabletable"},
        {"return type(zq.misc)", "table"},
        {"return type(zq.misc.anim.CClip)", "table"},
        {"return type(zq.gui.CWidget) .. type(zq.gui.CButtonWidgetPtrT)", "tabletable"},
        {"return type(zq.lua)", "table"},
        {"return type(zq.replay)", "table"},
        {"return type(zq.diag.message)", "table"},
        {"return type(std)", "table"},
        {"return type(FormatString)", "function"},
        // zq.sound is there and holds nothing.
        {"return type(zq.sound) .. tostring(next(zq.sound))", "tablenil"},
        // A class table holds what is declared under its name (zq.lua.CLua.GetLua) and its constants.
        {"return type(zq.lua.CLua) .. type(zq.lua.CLua.GetLua)", "tablefunction"},
        {"return std.string.npos", "4294967295"},
    };
    ExpectCases(cases);
}

TEST_F(BindZQTest, ExistingValuesOnThePathAreReusedOrReplaced)
{
    // A separate host, not the fixture's m_Lua, which is already bound, so the pre-existing
    // globals are the only ones BindZQ meets.
    zq::lua::CLua other("", false);
    // A table already at "zq" keeps its fields; a non-table at "std" gives way to a table.
    ASSERT_TRUE(other.Run("zq = { mine = 1 } std = 5"));
    zq::lua::BindZQ(other);
    // zq.misc.FloatVector shows that the engine tables were added into the reused "zq" table.
    EXPECT_TRUE(other.Run("assert(zq.mine == 1) assert(type(std.string) == 'table') assert(zq.misc.FloatVector)"));
}

TEST_F(BindZQTest, BindingAgainIntoTheSameHostKeepsItWorking)
{
    // The fixture's host has been bound once already, so this is the second binding into the same
    // host.
    zq::lua::BindZQ(*m_Lua);
    const Case cases[] = {
        {"return zq.misc.FloatVector(1, 2).X", "1"},
        {"return std.string('ab').length()", "2"},
    };
    ExpectCases(cases);
}

// The application's hook runs last, with every engine table in place.
class HookApplication : public zq::core::CApplication {
public:
    // Records which host it was called with, and whether the diag functions were already bound
    // when the call came.
    void OnBindLua(zq::lua::CLua& lua) override
    {
        bound.push_back(&lua);
        sawDiag = lua.HasGlobal("zq.diag.LogA");
    }
    std::vector<zq::lua::CLua*> bound;
    bool sawDiag = false;
};

TEST_F(BindZQTest, TheApplicationHookRunsLastWithTheHost)
{
    zqtest::TempDir data;
    // The value is copied into kept because a later setenv may overwrite the memory that getenv's
    // pointer refers to.
    const char* previous = getenv("XDG_DATA_HOME");
    const std::string kept = previous ? previous : "";
    // Points the application's data folder at a temporary directory while the application exists.
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    {
        // The inner scope destroys the application before the environment variable is restored.
        HookApplication app;
        zq::lua::CLua other("", false);
        zq::lua::BindZQ(other);
        // BindZQ on a host the test made itself calls the hook exactly once, with that host as its
        // argument.
        ASSERT_EQ(app.bound.size(), 1u);
        EXPECT_EQ(app.bound[0], &other);
        EXPECT_TRUE(app.sawDiag);
    }
    // Restores the old value, or removes the variable if it had none.
    if (previous)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace luaapitest
