#pragma once

// The timed part of the Lua call benchmarks: a chunk returns a table of loops (each function takes
// n and makes its call n times), kept in the registry; each benchmark runs one of them per
// iteration, so that the bound and the raw side differ only in the call they make.

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>

namespace zq::bench {

class CLuaLoops {
public:
    static constexpr int kCallsPerIteration = 1000;

    // Runs the chunk with the values pushArgs(L) pushes (it returns their count) as its arguments
    // and keeps the table it returns. False, with the error printed, when the chunk fails.
    template <typename PushArgs>
    bool Load(lua_State* L, const char* chunk, PushArgs pushArgs)
    {
        m_State = L;
        if (luaL_loadstring(L, chunk) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            return false;
        }
        const int args = pushArgs(L);
        if (lua_pcall(L, args, 1, 0) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            return false;
        }
        m_Loops = luaL_ref(L, LUA_REGISTRYINDEX);
        return true;
    }
    bool Load(lua_State* L, const char* chunk)
    {
        return Load(L, chunk, [](lua_State*) { return 0; });
    }

    // Runs loop number index (1-based) over n calls; false after a Lua error or a failed Load.
    bool Run(int index, int n) const
    {
        if (m_Loops == LUA_NOREF)
            return false;
        lua_State* L = m_State;
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_Loops);
        lua_rawgeti(L, -1, index);
        lua_pushinteger(L, n);
        const bool ok = lua_pcall(L, 1, 1, 0) == 0;
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 2);
        return ok;
    }

    // A benchmark's body: kCallsPerIteration calls of loop number index per iteration.
    void Measure(benchmark::State& state, int index) const
    {
        CCountFaults faults(state);
        for (auto _ : state) {
            if (!Run(index, kCallsPerIteration)) {
                state.SkipWithError("Lua error");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    }

private:
    lua_State* m_State = nullptr;
    int m_Loops = LUA_NOREF;
};

} // namespace zq::bench
