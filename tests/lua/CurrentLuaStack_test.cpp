#include "engine/lua/CurrentLuaStack.h"

#include <gtest/gtest.h>

#include <vector>

using mluabind::CHost;
using mluabind::CurrentLuaStack;

namespace {

// Stand-ins for hosts: only their addresses travel through the stack.
alignas(8) char g_Hosts[8 * 100];

CHost* Host(int i)
{
    return reinterpret_cast<CHost*>(&g_Hosts[8 * i]);
}

class CurrentLuaStackTest : public ::testing::Test {
protected:
    void SetUp() override { CurrentLuaStack::Instance().Reset(); }
    void TearDown() override { CurrentLuaStack::Instance().Reset(); }
};

} // namespace

TEST_F(CurrentLuaStackTest, NestedPushesAndPopsRestoreTheOuterHost)
{
    const CurrentLuaStack& stack = CurrentLuaStack::Instance();
    EXPECT_EQ(stack.GetTop(), -1);
    EXPECT_EQ(mluabind::GetCurrentLua(), nullptr);

    // A script of host 0 calls an engine function, which calls a Lua function of host 1, which
    // in turn reaches host 0 again.
    const int order[] = {0, 1, 0};
    for (int depth = 0; depth < 3; ++depth) {
        mluabind::PushCurrentLua(Host(order[depth]));
        EXPECT_EQ(stack.GetTop(), depth);
        EXPECT_EQ(mluabind::GetCurrentLua(), Host(order[depth]));
    }
    for (int depth = 2; depth >= 0; --depth) {
        EXPECT_EQ(mluabind::GetCurrentLua(), Host(order[depth]));
        mluabind::PopCurrentLua();
        EXPECT_EQ(stack.GetTop(), depth - 1);
    }
    EXPECT_EQ(mluabind::GetCurrentLua(), nullptr);
}

TEST_F(CurrentLuaStackTest, GrowsPastThirtyTwoEntries)
{
    for (int i = 0; i < 100; ++i)
        mluabind::PushCurrentLua(Host(i));
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), 99);
    for (int i = 99; i >= 0; --i) {
        ASSERT_EQ(mluabind::GetCurrentLua(), Host(i)) << i;
        mluabind::PopCurrentLua();
    }
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
}

TEST_F(CurrentLuaStackTest, ResetEmptiesTheStack)
{
    mluabind::PushCurrentLua(Host(1));
    mluabind::PushCurrentLua(Host(2));
    CurrentLuaStack::Instance().Reset();
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
    EXPECT_EQ(mluabind::GetCurrentLua(), nullptr);
}

TEST_F(CurrentLuaStackTest, PopOnEmptyStackAssertsAndIsIgnoredInRelease)
{
    // A debug build stops at the assertion; a release build logs and leaves the stack as it was.
    EXPECT_DEBUG_DEATH(mluabind::PopCurrentLua(), "PopCurrentLua without a matching PushCurrentLua");
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), -1);
    mluabind::PushCurrentLua(Host(3));
    EXPECT_EQ(mluabind::GetCurrentLua(), Host(3));
    EXPECT_EQ(CurrentLuaStack::Instance().GetTop(), 0);
}
