// A handle a script gets from a handle (a group timer from a group timer) depends on the one it came
// from, and on everything that one came from. Nesting groups through the handles themselves
// (g = g.AttachGroupTimer('')) makes a line of handles as long as the nesting; through the time
// manager (tm.AttachGroupTimer('', g)) every handle is made from the manager's. The same groups are
// reached both ways, 10,000 and 20,000 deep, in the same run and the same host: calls on the
// deepest group, and the nesting itself; the ratios line / manager are printed at the end. A call
// should cost the same whichever way its handle came.
#include "engine/core/TimeManager.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/ClassParams.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/platform/sys/FreedMemory.h"

#include "bench/LuaLoops.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>
#include <typeinfo>

namespace {

using zq::core::CTimeManager;

constexpr int kDepths[] = {10000, 20000};

// The loops, by depth in kDepths' order: calls on the deepest group of a line, the same on the
// deepest group nested through the manager; then the nesting itself both ways (n groups deep, the
// group it hangs under destroyed afterwards).
const char kLoops[] = R"(
    local time, depths = ...
    local function line(depth)
        local g = time.AttachGroupTimer('', nil)
        for i = 1, depth do g = g.AttachGroupTimer('') end
        return g
    end
    local function managed(depth)
        local g = time.AttachGroupTimer('', nil)
        for i = 1, depth do g = time.AttachGroupTimer('', g) end
        return g
    end
    local loops = {}
    for _, depth in ipairs(depths) do
        local deep, flat = line(depth), managed(depth)
        loops[#loops + 1] = function(n) local s = 0 for i = 1, n do s = s + deep.GetTime() end return s end
        loops[#loops + 1] = function(n) local s = 0 for i = 1, n do s = s + flat.GetTime() end return s end
    end
    local function nest(make)
        return function(n)
            local top = time.AttachGroupTimer('', nil)
            local g = top
            for i = 1, n do g = make(g) end
            top.Destroy()
            collectgarbage()
        end
    end
    loops[#loops + 1] = nest(function(g) return g.AttachGroupTimer('') end)
    loops[#loops + 1] = nest(function(g) return time.AttachGroupTimer('', g) end)
    return loops
)";

class Setup {
public:
    Setup() : m_Lua("bench", false)
    {
        zq::lua::BindZQ(m_Lua);
        lua_State* L = m_Lua.GetLuaState();
        mluabind::PushCurrentLua(&m_Lua);
        m_Loops.Load(L, kLoops, [](lua_State* S) {
            mluabind::PushObjectByPtr(S, typeid(CTimeManager), &CTimeManager::Instance(), false);
            lua_createtable(S, 2, 0);
            for (int i = 0; i < 2; ++i) {
                lua_pushinteger(S, kDepths[i]);
                lua_rawseti(S, -2, i + 1);
            }
            return 2;
        });
    }
    ~Setup() { mluabind::PopCurrentLua(); }

    const zq::bench::CLuaLoops& Loops() const { return m_Loops; }

private:
    zq::lua::CLua m_Lua;
    zq::bench::CLuaLoops m_Loops;
};

Setup& SharedSetup()
{
    static Setup setup;
    return setup;
}

// Calls: kCallsPerIteration calls on the deepest group per iteration.
void Calls(benchmark::State& state, int index)
{
    SharedSetup().Loops().Measure(state, index);
}

// Nesting: one line of depth groups per iteration, made and destroyed.
void Nesting(benchmark::State& state, int index, int depth)
{
    const zq::bench::CLuaLoops& loops = SharedSetup().Loops();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        if (!loops.Run(index, depth)) {
            state.SkipWithError("Lua error");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * depth);
}

void LineCalls10000(benchmark::State& state) { Calls(state, 1); }
void ManagerCalls10000(benchmark::State& state) { Calls(state, 2); }
void LineCalls20000(benchmark::State& state) { Calls(state, 3); }
void ManagerCalls20000(benchmark::State& state) { Calls(state, 4); }
void LineNesting10000(benchmark::State& state) { Nesting(state, 5, 10000); }
void ManagerNesting10000(benchmark::State& state) { Nesting(state, 6, 10000); }
void LineNesting20000(benchmark::State& state) { Nesting(state, 5, 20000); }
void ManagerNesting20000(benchmark::State& state) { Nesting(state, 6, 20000); }

BENCHMARK(LineCalls10000);
BENCHMARK(ManagerCalls10000);
BENCHMARK(LineCalls20000);
BENCHMARK(ManagerCalls20000);
BENCHMARK(LineNesting10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerNesting10000)->Unit(benchmark::kMillisecond);
BENCHMARK(LineNesting20000)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerNesting20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        for (const char* depth : {"10000", "20000"}) {
            const std::string line = std::string("LineCalls") + depth, manager = std::string("ManagerCalls") + depth;
            const std::string label = std::string("calls on a group ") + depth + " deep: line / manager";
            zq::bench::CRatioReporter::PrintRatio(label.c_str(), r.Seconds(line), r.Seconds(manager), "1",
                                                  r.FaultsOf(line, manager));
        }
        for (const char* depth : {"10000", "20000"}) {
            const std::string line = std::string("LineNesting") + depth,
                              manager = std::string("ManagerNesting") + depth;
            const std::string label = std::string("nesting groups ") + depth + " deep: line / manager";
            zq::bench::CRatioReporter::PrintRatio(label.c_str(), r.Seconds(line), r.Seconds(manager), "1",
                                                  r.FaultsOf(line, manager));
        }
    });
}
