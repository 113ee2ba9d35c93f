// The engine's Lua memory pool against Lua's default allocator (the C library's realloc), in the
// same run, on the two loads that matter once the game's pool is full: a full garbage collection
// and an allocation-heavy script. Both states first make a live set larger than the pool's arena,
// so that from then on the pool serves what its arena cannot from the heap, as in a long session.
// The ratios pool / default are printed at the end.
#include "bench/RatioReporter.h"
#include "engine/lua/MemoryPool.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

// The size the game gives its pool.
constexpr std::size_t kPoolSize = 10485760;

// About 14 MiB of tables and strings that stay alive.
const char kLiveSet[] = R"(
    live = {}
    for i = 1, 70000 do
        live[i] = { id = i, name = "live_object_" .. i, tags = { "a" .. (i % 17) } }
    end
)";

// Objects with names, tag lists and joined texts, most of them dropped soon after they are made;
// the collector runs as the library sets it.
const char kChurn[] = R"(
    return function(n)
        local recent = {}
        for i = 1, n do
            local t = { id = i, name = "obj_" .. i, tags = { "a" .. (i % 17), "b" .. (i % 5) } }
            recent[(i % 256) + 1] = t
            if i % 3 == 0 then
                local parts = {}
                for k = 1, 8 do parts[k] = t.name .. ":" .. k end
                t.joined = table.concat(parts, ",")
            end
        end
        return #recent
    end
)";

// Garbage for the collector to find beside the live set.
const char kGarbage[] = R"(
    return function(n)
        local dropped = {}
        for i = 1, n do dropped[i] = { i, "garbage_" .. i } end
    end
)";

constexpr int kObjects = 2000;
constexpr int kGarbageObjects = 20000;

// A state with the live set made and the two functions at stack slots 1 (churn) and 2 (garbage).
lua_State* Prepare(lua_State* L)
{
    luaL_openlibs(L);
    if (luaL_dostring(L, kLiveSet) != 0 || luaL_loadstring(L, kChurn) != 0 || lua_pcall(L, 0, 1, 0) != 0 ||
        luaL_loadstring(L, kGarbage) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    return L;
}

// The pool is made once and outlives its state; both states live for the whole run.
struct States {
    mluabind::CMemoryPool pool;
    lua_State* onPool = nullptr;
    lua_State* onDefault = nullptr;

    States()
    {
        if (pool.Create(kPoolSize) != 0) {
            std::fprintf(stderr, "no arena\n");
            std::exit(1);
        }
        onPool = Prepare(lua_newstate(&mluabind::CMemoryPool::LuaAllocator, &pool));
        onDefault = Prepare(luaL_newstate());
    }
    ~States()
    {
        lua_close(onPool);
        lua_close(onDefault);
    }
};

States& Shared()
{
    static States states;
    return states;
}

bool Call(lua_State* L, int slot, int n)
{
    lua_pushvalue(L, slot);
    lua_pushinteger(L, n);
    if (lua_pcall(L, 1, 1, 0) != 0)
        return false;
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return true;
}

void Churn(benchmark::State& state, lua_State* L)
{
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        if (!Call(L, 1, kObjects)) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// A full collection over the live set and fresh garbage; making the garbage is not timed.
void FullCollection(benchmark::State& state, lua_State* L)
{
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        state.PauseTiming();
        lua_gc(L, LUA_GCSTOP, 0);
        const bool ok = Call(L, 2, kGarbageObjects);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    lua_gc(L, LUA_GCRESTART, 0);
}

void ChurnOnPool(benchmark::State& state)
{
    States& states = Shared();
    Churn(state, states.onPool);
    state.counters["heap_blocks"] = static_cast<double>(states.pool.GetHeapBlockCount());
}

void ChurnOnDefaultAllocator(benchmark::State& state)
{
    Churn(state, Shared().onDefault);
}

void FullCollectionOnPool(benchmark::State& state)
{
    States& states = Shared();
    FullCollection(state, states.onPool);
    state.counters["heap_blocks"] = static_cast<double>(states.pool.GetHeapBlockCount());
}

void FullCollectionOnDefaultAllocator(benchmark::State& state)
{
    FullCollection(state, Shared().onDefault);
}

} // namespace

BENCHMARK(ChurnOnPool)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChurnOnDefaultAllocator)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullCollectionOnPool)->Unit(benchmark::kMillisecond);
BENCHMARK(FullCollectionOnDefaultAllocator)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        zq::bench::CRatioReporter::PrintRatio("lua pool, script: pool / default", r.Seconds("ChurnOnPool"),
                                              r.Seconds("ChurnOnDefaultAllocator"), "<= 1.0",
                                              r.FaultsOf("ChurnOnPool", "ChurnOnDefaultAllocator"));
        zq::bench::CRatioReporter::PrintRatio("lua pool, full GC: pool / default", r.Seconds("FullCollectionOnPool"),
                                              r.Seconds("FullCollectionOnDefaultAllocator"), "<= 1.0",
                                              r.FaultsOf("FullCollectionOnPool", "FullCollectionOnDefaultAllocator"));
    });
}
