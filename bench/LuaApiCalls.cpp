// Calls game scripts make most through the engine's whole Lua API (BindZQ): a widget method and a
// settings read, against the same engine operations reached through hand-written lua_CFunctions, in
// the same run and the same host; the ratios API / raw are printed at the end.
#include "engine/core/Settings.h"
#include "engine/gui/Widget.h"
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

using zq::core::CSettingsGroup;
using zq::gui::CWidget;

// The objects both paths work on.
struct Objects {
    boost::intrusive_ptr<CWidget> widget{new CWidget(CWidget::Id("bench"), 0, 0)};
    CSettingsGroup group{CSettingsGroup::Name("options")};
    Objects() { group.AddValue("difficulty", "hard"); }
};

Objects& Shared()
{
    static Objects objects;
    return objects;
}

// The raw floor: a widget's SetOffset and a settings value read by name, as lua_CFunctions on
// light userdata.
int RawSetOffset(lua_State* L)
{
    auto* widget = static_cast<CWidget*>(lua_touserdata(L, 1));
    widget->SetOffset(static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3)));
    return 0;
}

int RawGetValue(lua_State* L)
{
    auto* group = static_cast<CSettingsGroup*>(lua_touserdata(L, 1));
    const std::string& value = group->GetValue(CSettingsGroup::Name(luaL_checkstring(L, 2)));
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

// The API's settings read gives a std.string; the script takes its text as scripts do.
const char kLoops[] = R"(
    local widget, rawWidget, group, rawGroup = ...
    local RawSetOffset, RawGetValue = RawSetOffset, RawGetValue
    return {
        function(n) for i = 1, n do widget.SetOffset(i, 2) end end,
        function(n) for i = 1, n do RawSetOffset(rawWidget, i, 2) end end,
        function(n) local s = 0 for i = 1, n do s = s + #group.GetValue("difficulty").c_str() end return s end,
        function(n) local s = 0 for i = 1, n do s = s + #RawGetValue(rawGroup, "difficulty") end return s end,
    }
)";

class Setup {
public:
    Setup() : m_Lua("bench", false)
    {
        zq::lua::BindZQ(m_Lua);
        lua_State* L = m_Lua.GetLuaState();
        lua_register(L, "RawSetOffset", &RawSetOffset);
        lua_register(L, "RawGetValue", &RawGetValue);
        mluabind::PushCurrentLua(&m_Lua);
        // The API's objects as scripts hold them (bound userdata), the raw ones as light userdata.
        m_Loops.Load(L, kLoops, [](lua_State* S) {
            mluabind::PushObjectByPtr(S, typeid(CWidget), Shared().widget.get(), false);
            lua_pushlightuserdata(S, Shared().widget.get());
            mluabind::PushObjectByPtr(S, typeid(CSettingsGroup), &Shared().group, false);
            lua_pushlightuserdata(S, &Shared().group);
            return 4;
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

void RunLoop(benchmark::State& state, int index)
{
    SharedSetup().Loops().Measure(state, index);
}

void ApiWidgetMethod(benchmark::State& state) { RunLoop(state, 1); }
void RawWidgetMethod(benchmark::State& state) { RunLoop(state, 2); }
void ApiSettingsRead(benchmark::State& state) { RunLoop(state, 3); }
void RawSettingsRead(benchmark::State& state) { RunLoop(state, 4); }

BENCHMARK(ApiWidgetMethod);
BENCHMARK(RawWidgetMethod);
BENCHMARK(ApiSettingsRead);
BENCHMARK(RawSettingsRead);

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        zq::bench::CRatioReporter::PrintRatio("Lua API widget method: api / raw", r.Seconds("ApiWidgetMethod"),
                                              r.Seconds("RawWidgetMethod"), "-",
                                              r.FaultsOf("ApiWidgetMethod", "RawWidgetMethod"));
        zq::bench::CRatioReporter::PrintRatio("Lua API settings read: api / raw", r.Seconds("ApiSettingsRead"),
                                              r.Seconds("RawSettingsRead"), "-",
                                              r.FaultsOf("ApiSettingsRead", "RawSettingsRead"));
    });
}
