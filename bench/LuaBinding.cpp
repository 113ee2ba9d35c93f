// Calls from Lua into bound C++ through the binding (a free function, a method with two arguments,
// a member read) against the same operations written as raw lua_CFunctions, in the same run. The
// loop's own cost (the same loop without the call) is taken off both sides before the ratios
// bound / raw are printed at the end. Also the cost of a running call's span (CCallScope, which
// every bound call opens): the raw function with and without one; and the memory a script that
// makes and drops a million objects inside one call holds until that call returns.
#include "bench/LuaLoops.h"
#include "bench/RatioReporter.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/Binding.h"
#include "engine/misc/CallScope.h"
#include "engine/platform/sys/FreedMemory.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace mluabind;

double Twice(double x)
{
    return x * 2;
}

class Counter {
public:
    int Add(int a, int b) { return a + b + m_Base; }
    int value = 3;
    int m_Base = 1;
};

// The raw floor: the same operations as hand-written lua_CFunctions.
const char kRawCounter[] = "bench.RawCounter";

int RawTwice(lua_State* L)
{
    lua_pushnumber(L, Twice(luaL_checknumber(L, 1)));
    return 1;
}

int RawScopedTwice(lua_State* L)
{
    const zq::misc::CCallScope call;
    lua_pushnumber(L, Twice(luaL_checknumber(L, 1)));
    return 1;
}

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// Runs the Lua function given inside a call, as the engine runs a handler inside a bound call, and
// notes how many objects wait for the call's end, and the resident memory, just before it ends.
std::size_t g_Waiting = 0;
long g_ResidentInCall = 0;
int RunInCall(lua_State* L)
{
    const zq::misc::CCallScope call;
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    g_Waiting = zq::misc::CCallScope::GetRetiredCount();
    g_ResidentInCall = ResidentKiB();
    return 0;
}

int RawAdd(lua_State* L)
{
    auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, kRawCounter));
    lua_pushinteger(L, counter->Add(static_cast<int>(luaL_checkinteger(L, 2)), static_cast<int>(luaL_checkinteger(L, 3))));
    return 1;
}

// Fields by name; methods come from the method table kept as upvalue 1.
int RawIndex(lua_State* L)
{
    auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, kRawCounter));
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") == 0) {
        lua_pushinteger(L, counter->value);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

const char kLoops[] = R"(
    local bound, raw = bench.Counter(), bench.NewRaw()
    local Twice, RawTwice, RawScopedTwice = bench.Twice, bench.RawTwice, bench.RawScopedTwice
    return {
        function(n) local s = 0 for i = 1, n do s = s + Twice(i) end return s end,
        function(n) local s = 0 for i = 1, n do s = s + RawTwice(i) end return s end,
        function(n) local s = 0 for i = 1, n do s = s + bound.Add(i, 2) end return s end,
        function(n) local s = 0 for i = 1, n do s = s + raw:Add(i, 2) end return s end,
        function(n) local s = 0 for i = 1, n do s = s + bound.value end return s end,
        function(n) local s = 0 for i = 1, n do s = s + raw.value end return s end,
        function(n) local s = 0 for i = 1, n do s = s + i end return s end,
        function(n) local s = 0 for i = 1, n do s = s + RawScopedTwice(i) end return s end,
    }
)";

class Setup {
public:
    Setup()
    {
        luaL_openlibs(m_Host.GetLuaState());
        CHost::BeginBinding(&m_Host);
        CCl<Counter>& counter =
            MakeCCl<Counter>("Counter").Constructor<>().Method("Add", &Counter::Add).Member("value", &Counter::value);
        NamespaceDeclaration* root = MakeNamespaceDeclaration("bench");
        root->AddClass(counter).AddFunction(MakeFunctionClass("Twice", &Twice));
        m_Host.ExportDeclarations(root);
        CHost::EndBinding();

        lua_State* L = m_Host.GetLuaState();
        luaL_newmetatable(L, kRawCounter);
        lua_newtable(L);
        lua_pushcfunction(L, &RawAdd);
        lua_setfield(L, -2, "Add");
        lua_pushcclosure(L, &RawIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        lua_getglobal(L, "bench");
        lua_pushcfunction(L, &RawTwice);
        lua_setfield(L, -2, "RawTwice");
        lua_pushcfunction(L, &RawScopedTwice);
        lua_setfield(L, -2, "RawScopedTwice");
        lua_pushcfunction(L, &RunInCall);
        lua_setfield(L, -2, "RunInCall");
        lua_pushcfunction(L, [](lua_State* S) {
            *static_cast<Counter**>(lua_newuserdata(S, sizeof(Counter*))) = &RawObject();
            luaL_getmetatable(S, kRawCounter);
            lua_setmetatable(S, -2);
            return 1;
        });
        lua_setfield(L, -2, "NewRaw");
        lua_pop(L, 1);
        PushCurrentLua(&m_Host);
        m_Loops.Load(L, kLoops);
    }
    ~Setup() { PopCurrentLua(); }

    static Counter& RawObject()
    {
        static Counter counter;
        return counter;
    }

    const zq::bench::CLuaLoops& Loops() const { return m_Loops; }
    lua_State* GetLuaState() { return m_Host.GetLuaState(); }

private:
    CHost m_Host;
    zq::bench::CLuaLoops m_Loops;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void RunLoop(benchmark::State& state, int index)
{
    Shared().Loops().Measure(state, index);
}

void BoundFunction(benchmark::State& state) { RunLoop(state, 1); }
void RawFunction(benchmark::State& state) { RunLoop(state, 2); }
void BoundMethod(benchmark::State& state) { RunLoop(state, 3); }
void RawMethod(benchmark::State& state) { RunLoop(state, 4); }
void BoundMemberRead(benchmark::State& state) { RunLoop(state, 5); }
void RawMemberRead(benchmark::State& state) { RunLoop(state, 6); }
void EmptyLoop(benchmark::State& state) { RunLoop(state, 7); }
void RawScopedFunction(benchmark::State& state) { RunLoop(state, 8); }

BENCHMARK(BoundFunction);
BENCHMARK(RawFunction);
BENCHMARK(BoundMethod);
BENCHMARK(RawMethod);
BENCHMARK(BoundMemberRead);
BENCHMARK(RawMemberRead);
BENCHMARK(EmptyLoop);
BENCHMARK(RawScopedFunction);

// A script makes and drops a million bound objects inside one call, collecting as it goes: what it
// drops waits for the call's end. Printed: the most objects waiting, and the memory the process
// grew by meanwhile.
void MeasureHeldUntilTheCallReturns()
{
    lua_State* L = Shared().GetLuaState();
    const char script[] = R"(
        local Counter = bench.Counter
        bench.RunInCall(function()
            for i = 1, 1000000 do
                local c = Counter()
                if i % 1000 == 0 then collectgarbage("step", 200) end
            end
            collectgarbage("collect")
        end)
    )";
    const long before = ResidentKiB();
    if (luaL_dostring(L, script) != 0) {
        std::printf("held until the call returns: the script failed: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    std::printf("held until the call returns: %zu of a million objects made and dropped in one call waited for "
                "its end; resident memory %ld KiB before the call, %ld KiB at its end, %ld KiB after it\n",
                g_Waiting, before, g_ResidentInCall, ResidentKiB());
}

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    MeasureHeldUntilTheCallReturns();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        const char* const pairs[][3] = {{"BoundFunction", "RawFunction", "binding free call: bound / raw"},
                                        {"RawScopedFunction", "RawFunction", "running call's span: with / without"},
                                        {"BoundMethod", "RawMethod", "binding method call: bound / raw"},
                                        {"BoundMemberRead", "RawMemberRead", "binding member read: bound / raw"}};
        const double loop = r.Seconds("EmptyLoop");
        for (const auto& pair : pairs) {
            const double bound = r.Seconds(pair[0]), raw = r.Seconds(pair[1]);
            zq::bench::CRatioReporter::PrintRatio(pair[2], bound > loop ? bound - loop : 0.0,
                                                  raw > loop ? raw - loop : 0.0,
                                                  pair[0] == std::string("BoundFunction") ? "<= 1.3" : "-",
                                                  r.FaultsOf(pair[0], pair[1]));
        }
    });
}
