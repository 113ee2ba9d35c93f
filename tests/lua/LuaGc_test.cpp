#include "engine/core/TimeManager.h"
#include "engine/lua/Lua.h"

#include "tests/lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using zq::core::g_CurrentTime;
using zq::lua::CLua;
using zqtest::Global;

namespace {

class LuaGcTest : public zqtest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        // Far from any earlier step of this process, so the pacing starts here.
        Advance(10000000);
    }

    // The application time wraps around like the time manager's.
    static void Advance(uint32_t ms) { g_CurrentTime = static_cast<int32_t>(static_cast<uint32_t>(g_CurrentTime) + ms); }

    // Moves the application time on and steps.
    static int StepAfter(uint32_t ms)
    {
        Advance(ms);
        return CLua::StepGarbageCollectors();
    }

    // Steps 1001 ms apart until the condition holds; false when it never does.
    template <typename Condition>
    static bool StepUntil(Condition done)
    {
        for (int i = 0; i < 20000; ++i) {
            if (done())
                return true;
            StepAfter(1001);
        }
        return done();
    }
};

// A collected object whose finaliser runs `finaliser`, with the automatic collector stopped, so
// that only the steps make progress.
std::string Garbage(const std::string& finaliser)
{
    return "collectgarbage('collect') collectgarbage('stop') "
           "local p = newproxy(true) getmetatable(p).__gc = " +
           finaliser;
}

} // namespace

TEST_F(LuaGcTest, NamedHostsAreSteppedOncePerSecondOfApplicationTime)
{
    CLua a("gc_a", false);
    CLua b("gc_b", false);
    CLua unnamed("", false);
    EXPECT_EQ(StepAfter(0), 2);
    struct Case {
        uint32_t after;
        int stepped;
    };
    const Case cases[] = {{1000, 0}, {1, 2}, {999, 0}, {1, 0}, {1, 2}, {5000, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        EXPECT_EQ(StepAfter(c.after), c.stepped);
    }

    // Across the wrap of the 32-bit time, some 24 days into a session.
    g_CurrentTime = INT32_MAX - 500;
    EXPECT_EQ(StepAfter(0), 2);
    EXPECT_EQ(StepAfter(1000), 0);
    EXPECT_EQ(StepAfter(100), 2);
    EXPECT_LT(g_CurrentTime, 0);
}

TEST_F(LuaGcTest, StepsCollectInNamedHostsOnly)
{
    CLua named("gc_named", false);
    CLua unnamed("", false);
    for (CLua* host : {&named, &unnamed})
        ASSERT_TRUE(host->Run(Garbage("function() finalized = 'yes' end"))) << Log();
    EXPECT_TRUE(StepUntil([&] { return Global(named.GetLuaState(), "finalized") == "yes"; }));
    EXPECT_EQ(Global(unnamed.GetLuaState(), "finalized"), "nil");
}

namespace {

int DeleteHost(lua_State* L)
{
    delete static_cast<CLua*>(lua_touserdata(L, lua_upvalueindex(1)));
    return 0;
}

} // namespace

TEST_F(LuaGcTest, AHostDestroyedByAFinaliserDuringTheStepIsNotStepped)
{
    // Scripts own the hosts they create; here the first host's finaliser destroys the second,
    // which comes after it in name order.
    CLua owner("gc_a", false);
    auto* owned = new CLua("gc_b", false);
    lua_State* L = owner.GetLuaState();
    lua_pushlightuserdata(L, owned);
    lua_pushcclosure(L, &DeleteHost, 1);
    lua_setglobal(L, "destroy");
    ASSERT_TRUE(owner.Run(Garbage("destroy destroy = nil"))) << Log();

    int stepped = 0;
    for (int i = 0; i < 20000 && CLua::GetLua("gc_b"); ++i)
        stepped = StepAfter(1001);
    ASSERT_EQ(CLua::GetLua("gc_b"), nullptr);
    // The step that destroyed it went on without it.
    EXPECT_EQ(stepped, 1);
    EXPECT_EQ(StepAfter(1001), 1);
}

TEST_F(LuaGcTest, AnErrorInAFinaliserIsReportedAndTheGameGoesOn)
{
    CLua host("gc_a", false);
    lua_State* L = host.GetLuaState();
    ASSERT_TRUE(host.Run(Garbage("function() error('finaliser failed') end"))) << Log();
    lua_pushinteger(L, 7);
    EXPECT_TRUE(StepUntil([&] { return Log().find("finaliser failed") != std::string::npos; }));
    EXPECT_NE(Log().find("[lua][3]: "), std::string::npos) << Log();
    EXPECT_NE(Log().find("caption: Lua Error\nmessage: "), std::string::npos) << Log();
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 7);
    EXPECT_TRUE(host.Run(std::string("still = 'running'")));
    EXPECT_EQ(Global(L, "still"), "running");
}
