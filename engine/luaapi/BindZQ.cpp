#include "engine/luaapi/BindZQ.h"

#include "engine/core/Application.h"
#include "engine/lua/Lua.h"

namespace zq::lua {

void BindZQ(CLua& lua)
{
    // Later namespaces name classes of earlier ones (widgets take images, clips take the renderer),
    // so the order is fixed:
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
