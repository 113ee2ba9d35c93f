// The Lua library the engine links: the C++ build (errors unwind C++ frames) and LuaFileSystem.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <lfs.h>

#include <filesystem>
#include <string>

namespace {

// Counts its own destruction, so a test can see whether a C++ frame was unwound.
struct SGuard {
    int* destroyed;
    ~SGuard() { ++*destroyed; }
};

int RaiseWithGuard(lua_State* L)
{
    // The counter is the closure's first upvalue, a light userdata pointing at the test's int.
    SGuard guard{static_cast<int*>(lua_touserdata(L, lua_upvalueindex(1)))};
    // luaL_error does not return. In a C++ build Lua unwinds by exception, so guard's destructor
    // runs before pcall regains control.
    luaL_error(L, "raised with %d on the stack", 7);
    return 0;
}

} // namespace

TEST(LuaBuildTest, LuaErrorRunsDestructorsOfTheCppFramesItLeaves)
{
    int destroyed = 0;
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushlightuserdata(L, &destroyed);
    lua_pushcclosure(L, &RaiseWithGuard, 1);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "raised with 7 on the stack");
    // One destruction per raise; the path through a script's pcall must bring it to 2.
    EXPECT_EQ(destroyed, 1);

    // The same through a script's pcall.
    luaL_openlibs(L);
    lua_pushlightuserdata(L, &destroyed);
    lua_pushcclosure(L, &RaiseWithGuard, 1);
    lua_setglobal(L, "raise");
    ASSERT_EQ(luaL_dostring(L, "local ok, err = pcall(raise) return err"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "raised with 7 on the stack");
    EXPECT_EQ(destroyed, 2);
    lua_close(L);
}

TEST(LuaBuildTest, LuaFileSystemOpensAndRaisesThroughTheCppBuild)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    lua_pushcfunction(L, &luaopen_lfs);
    // luaopen_lfs is called as a C function under pcall, so an error while opening fails this
    // assertion instead of panicking.
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    ASSERT_EQ(luaL_dostring(L, "return lfs.currentdir()"), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), std::filesystem::current_path().string());
    lua_settop(L, 0);
    // lfs raises its own errors from C frames; they reach the script's pcall.
    ASSERT_EQ(luaL_dostring(L, "local ok, err = pcall(lfs.dir, '/nonexistent/zq') return ok, err"), 0);
    EXPECT_FALSE(lua_toboolean(L, -2));
    // Matched by substring, since the rest of the message carries the system's error text.
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("cannot open /nonexistent/zq"), std::string::npos)
        << lua_tostring(L, -1);
    lua_close(L);
}
