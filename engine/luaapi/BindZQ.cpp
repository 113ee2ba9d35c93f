#include "engine/luaapi/BindZQ.h"

#include "engine/core/Application.h"
#include "engine/lua/Lua.h"

namespace zq::lua {

void BindZQ(CLua& lua)
{
    // The registrations run in this order; those not written yet keep their place in it:
    BindCoreModule(lua);
    BindGraphicsModule(lua);
    BindMiscModule(lua);
    BindLuaHostModule(lua);
    BindGuiModule(lua);
    BindSoundModule(lua);
    BindReplayModule(lua);
    BindDiagModule(lua);

    // The game's own bindings come last, so they may build on everything above.
    if (core::g_Application)
        core::g_Application->OnBindLua(lua);
}

} // namespace zq::lua
