// A script's table and string churn on the engine's memory pool against Lua's default allocator
// (the C library's realloc), in the same run.
#include "engine/lua/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

namespace {

// Objects with names, tag lists and joined texts, most of them dropped soon after they are made;
// the collector runs as the library sets it.
const char kChurn[] = R"(
    return function(n)
        local live = {}
        for i = 1, n do
            local t = { id = i, name = "obj_" .. i, tags = { "a" .. (i % 17), "b" .. (i % 5) } }
            live[(i % 256) + 1] = t
            if i % 3 == 0 then
                local parts = {}
                for k = 1, 8 do parts[k] = t.name .. ":" .. k end
                t.joined = table.concat(parts, ",")
            end
        end
        return #live
    end
)";

constexpr int kObjects = 2000;

void RunChurn(benchmark::State& state, lua_State* L)
{
    luaL_openlibs(L);
    if (luaL_loadstring(L, kChurn) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        lua_pushinteger(L, kObjects);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void ChurnOnPool(benchmark::State& state)
{
    // The size the game gives its pool.
    mluabind::CMemoryPool pool;
    if (pool.Create(10485760) != 0) {
        state.SkipWithError("no arena");
        return;
    }
    lua_State* L = lua_newstate(&mluabind::CMemoryPool::LuaAllocator, &pool);
    RunChurn(state, L);
    state.counters["pool_used_kib"] = static_cast<double>(pool.GetUsedBytes()) / 1024.0;
    state.counters["heap_blocks"] = static_cast<double>(pool.GetHeapBlockCount());
    lua_close(L);
}

void ChurnOnDefaultAllocator(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    RunChurn(state, L);
    lua_close(L);
}

} // namespace

BENCHMARK(ChurnOnPool);
BENCHMARK(ChurnOnDefaultAllocator);
