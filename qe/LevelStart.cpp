/*
 * Brings a Lua host up for a level and passes control to the quest script. The bindings are
 * registered before quest.lua is loaded, so the script can use them when it runs. OnClose returns
 * the host's answer from quest.OnClose.
 */
#include "qe/LevelStart.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/core/Settings.h"
#include "engine/gui/Window.h"
#include "engine/misc/TextConvert.h"
#include "qe/Level.h"
#include "qe/luaapi/BindQE.h"
#include "qe/minigames/BindMiniGames.h"

namespace qe {

int StartLevel(zq::lua::CLua* lua, zq::gui::CWindow* window, CLevel* level, const std::string& textA,
               const zq::core::CSettings* settings, const std::string& initScript, const std::wstring& wideText,
               const std::string& textB, bool flag)
{
    // Without a host nothing is bound or run, and the result is 0, the same as a failed
    // quest.StartLevel.
    if (!lua)
        return 0;
    BindQE(*lua);
    vminigames::BindMiniGames(*lua);
    // The init script becomes the body of a function, so its code runs only when the Lua side
    // calls __g_InitScript.
    lua->Run("__g_InitScript = function () " + initScript + " end");
    lua->LoadScript("scripts/game_engine/quest.lua");
    // The texts reach the script as Lua strings.
    const std::string wide = zq::misc::WideToAnsi(wideText);
    return mluabind::CallLuaFunction<int>(*lua, "quest.StartLevel", window, level, textA.c_str(), settings,
                                          wide.c_str(), textB.c_str(), flag);
}

bool OnClose(zq::lua::CLua* lua)
{
    return lua && mluabind::CallLuaFunction<bool>(*lua, "quest.OnClose");
}

} // namespace qe
