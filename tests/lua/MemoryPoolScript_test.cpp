#include "engine/lua/MemoryPool.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

using mluabind::CMemoryPool;

namespace {

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Runs a chunk; its results stay on the stack. The error message on failure.
std::string RunChunk(lua_State* L, const char* chunk)
{
    if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no text)";
        lua_pop(L, 1);
        return message;
    }
    return std::string();
}

// Builds and throws away many tables and strings, and keeps a checksum of what it built.
const char kChurn[] = R"(
    local sum = 0
    for round = 1, 5 do
        local t = {}
        for i = 1, 4000 do
            t[i] = { name = "item" .. i .. "/" .. round, value = i }
        end
        for i = 1, #t, 7 do
            sum = sum + #t[i].name + t[i].value
        end
    end
    return sum
)";

} // namespace

TEST(MemoryPoolScriptTest, ScriptOutgrowingThePoolRunsOnFromTheHeapLoggedOnce)
{
    zqtest::TempDir dir;
    zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(dir.File("test.zqlog")));
    {
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(64 * 1024), 0);
        lua_State* L = lua_newstate(&CMemoryPool::LuaAllocator, &pool);
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        ASSERT_EQ(RunChunk(L, kChurn), "");
        // sum over rounds of lengths of "item<i>/<round>" and i, for i = 1, 8, ..., 3998
        long long expected = 0;
        for (int round = 1; round <= 5; ++round)
            for (int i = 1; i <= 4000; i += 7)
                expected += static_cast<long long>(("item" + std::to_string(i) + "/" + std::to_string(round)).size()) + i;
        EXPECT_EQ(static_cast<long long>(lua_tonumber(L, -1)), expected);
        EXPECT_GT(pool.GetHeapBlockCount(), 0u);
        EXPECT_GT(pool.GetUsedBytes(), pool.GetSize());
        EXPECT_EQ(pool.CheckIntegrity(), "");
        lua_close(L);
        // Closing the state gives every block back, the heap's included.
        EXPECT_EQ(pool.GetUsedBytes(), 0u);
        EXPECT_EQ(pool.GetHeapBlockCount(), 0u);
        EXPECT_EQ(pool.GetBlocks().size(), 1u);
    }
    zq::diag::CLog::Instance().Flush();
    const std::string log = zqtest::ReadFile(dir.File("test.zqlog"));
    zq::diag::CLog::Instance().Close();
    EXPECT_EQ(CountOf(log, "such blocks come from the system heap from now on"), 1u) << log;
}

namespace {

// The pool's allocator, refusing every block above a limit, as an exhausted system would.
struct SLimitedPool {
    CMemoryPool pool;
    std::size_t limit = 0;
    int refused = 0;
};

void* LimitedAllocator(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    auto* limited = static_cast<SLimitedPool*>(ud);
    if (nsize > limited->limit) {
        ++limited->refused;
        return nullptr;
    }
    return CMemoryPool::LuaAllocator(&limited->pool, ptr, osize, nsize);
}

} // namespace

TEST(MemoryPoolScriptTest, RefusedBlockReachesTheScriptAsNotEnoughMemory)
{
    SLimitedPool limited;
    ASSERT_EQ(limited.pool.Create(1024 * 1024), 0);
    limited.limit = 64 * 1024;
    lua_State* L = lua_newstate(&LimitedAllocator, &limited);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);

    // Caught inside the script by pcall ...
    ASSERT_EQ(RunChunk(L, "local ok, err = pcall(string.rep, 'x', 100000) return ok, err"), "");
    EXPECT_EQ(limited.refused, 1);
    EXPECT_FALSE(lua_toboolean(L, -2));
    EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
    lua_settop(L, 0);
    // ... and unprotected, as the status of the host's call.
    ASSERT_EQ(luaL_loadstring(L, "local s = string.rep('x', 100000) return #s"), 0);
    EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRMEM);
    EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
    lua_settop(L, 0);
    // The state goes on working.
    ASSERT_EQ(RunChunk(L, "return #string.rep('y', 1000)"), "");
    EXPECT_EQ(lua_tointeger(L, -1), 1000);
    lua_close(L);
    EXPECT_EQ(limited.pool.GetUsedBytes(), 0u);
    EXPECT_EQ(limited.pool.CheckIntegrity(), "");
}
