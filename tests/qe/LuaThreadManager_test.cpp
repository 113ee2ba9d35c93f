#include "QuestTestSupport.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "support/LogCapture.h"

#include <lua.hpp>

#include <memory>

using namespace questtest;
using qe::CLuaThreadManager;
using zq::lua::CLua;

namespace {

// A scheduler as the quest scripts keep one: CreateScript starts a coroutine of the named function,
// ManageThreads resumes every live one once.
const char kScheduler[] =
    "threads = {}\n"
    "steps = 0\n"
    "function CreateScript(name, owner) table.insert(threads, coroutine.create(_G[name])) end\n"
    "function ManageThreads()\n"
    "  for i = #threads, 1, -1 do\n"
    "    local ok = coroutine.resume(threads[i])\n"
    "    if not ok or coroutine.status(threads[i]) == 'dead' then table.remove(threads, i) end\n"
    "  end\n"
    "end\n"
    "function walk() for i = 1, 3 do steps = steps + 1; coroutine.yield() end end\n";

using LuaThreadManagerTest = QuestTest;

// The value of a Lua expression as a number.
double Number(CLua& lua, const char* expression)
{
    lua.Run(std::string("__probe = ") + expression);
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, "__probe");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

} // namespace

TEST_F(LuaThreadManagerTest, RunsTheScriptThreadsOfItsHostOncePerFrame)
{
    CLuaThreadManager& manager = CLuaThreadManager::Instance();
    manager.ManageThreads(); // no host: nothing
    CLua lua("threads", false);
    ASSERT_TRUE(lua.Run(kScheduler));
    manager.SetLua(lua);
    mluabind::CallLuaFunction<void>(lua, "CreateScript", "walk", 0);
    for (int frame = 1; frame <= 5; ++frame) {
        manager.ManageThreads();
        EXPECT_EQ(Number(lua, "steps"), frame < 3 ? frame : 3) << frame;
    }
    EXPECT_EQ(Number(lua, "#threads"), 0);

    mluabind::CallLuaFunction<void>(lua, "CreateScript", "walk", 0);
    manager.Clear();
    manager.ManageThreads();
    EXPECT_EQ(Number(lua, "steps"), 3);
}

TEST_F(LuaThreadManagerTest, ElapsedTimeIsTheGroupTime)
{
    CLuaThreadManager& manager = CLuaThreadManager::Instance();
    EXPECT_EQ(manager.GetElapsedTime(), 0.0f);
    zq::core::CGroupTimer* group = zq::core::CTimeManager::Instance().AttachGroupTimer("scripts", nullptr);
    manager.SetTimer(group);
    Run(120);
    EXPECT_EQ(manager.GetElapsedTime(), static_cast<float>(group->GetTime()));
    EXPECT_GE(manager.GetElapsedTime(), 120.0f);
    // A removed group is no timer at all.
    group->Destroy();
    EXPECT_EQ(manager.GetElapsedTime(), 0.0f);
}

TEST_F(LuaThreadManagerTest, DestroyedHostIsForgotten)
{
    // Hosts owned by a Lua value die when it is collected, without telling anyone.
    CLuaThreadManager& manager = CLuaThreadManager::Instance();
    auto lua = std::make_unique<CLua>("", false);
    ASSERT_TRUE(lua->Run(kScheduler));
    manager.SetLua(*lua);
    manager.SetLua(*lua);
    EXPECT_EQ(manager.GetLua(), lua.get());
    lua.reset();
    EXPECT_EQ(manager.GetLua(), nullptr);
    manager.ManageThreads();

    // Gone from the start of its end: the finalisers its closing state runs find no host.
    static bool asked;
    static CLua* seen;
    asked = false;
    lua = std::make_unique<CLua>("", false);
    manager.SetLua(*lua);
    lua_register(lua->GetLuaState(), "ask_manager", [](lua_State*) {
        asked = true;
        seen = CLuaThreadManager::Instance().GetLua();
        return 0;
    });
    ASSERT_TRUE(lua->Run("last_words = newproxy(true)\n"
                         "getmetatable(last_words).__gc = function() ask_manager() end"));
    lua.reset();
    EXPECT_TRUE(asked);
    EXPECT_EQ(seen, nullptr);

    // A host the manager no longer holds leaves the current one alone when it goes.
    CLua kept("", false);
    auto other = std::make_unique<CLua>("", false);
    manager.SetLua(*other);
    manager.SetLua(kept);
    other.reset();
    EXPECT_EQ(manager.GetLua(), &kept);
}

TEST_F(LuaThreadManagerTest, ErrorsAndMissingSchedulerAreReported)
{
    zqtest::LogCapture log;
    CLuaThreadManager& manager = CLuaThreadManager::Instance();
    manager.Error("bad thread");
    manager.Error("");
    EXPECT_TRUE(log.Contains("caption: Lua Error!\nmessage: bad thread")) << log.Text();

    CLua lua("", false);
    manager.SetLua(lua);
    manager.ManageThreads();
    EXPECT_TRUE(log.Contains("ManageThreads")) << log.Text();
}
