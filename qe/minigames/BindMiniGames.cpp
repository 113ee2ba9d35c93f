/*
 * Exposes the mini-game widget to a Lua host under the table vminigames and makes g_MainLua on
 * that table resolve each time it is read. BindMiniGames declares the class with its constructors,
 * handler-name accessors and game calls, plus its holder class. It exports them between
 * CHost::BeginBinding and CHost::EndBinding, and only then hangs an __index metatable on the
 * exported table. IndexMainLua answers each later read of a missing key on that table.
 */
#include "qe/minigames/BindMiniGames.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/RegisterPtrTClass.h"
#include "qe/minigames/MiniGameWidget.h"

#include <lua.hpp>

#include <cstring>

namespace vminigames {

namespace {

using namespace mluabind;

// vminigames.g_MainLua is looked up when read: a host address kept from registration time would
// dangle once that host is destroyed (a script may own it and let it be collected).
int IndexMainLua(lua_State* L)
{
    // Index 1 is the vminigames table and index 2 the key. Only reads of keys absent from the
    // table reach here. A key that is not the string g_MainLua returns no value, which Lua reads
    // as nil.
    const char* key = lua_tostring(L, 2);
    if (!key || std::strcmp(key, "g_MainLua") != 0)
        return 0;
    // The host is looked up on each read, so one created or destroyed after binding is seen as it
    // is now.
    zq::lua::CLua* host = zq::lua::CLua::GetLua("qe_level");
    // A missing host, or a push that reports 0, yields nil rather than an empty result.
    if (!host || PushObjectByPtr(L, typeid(zq::lua::CLua), host, false) == 0)
        lua_pushnil(L);
    return 1;
}

void InstallMainLua(lua_State* L)
{
    // When the global vminigames is not a table, nothing is installed and the pushed value is only
    // popped.
    lua_getglobal(L, "vminigames");
    if (lua_istable(L, -1)) {
        // Stack: the namespace table is at -2 and its new metatable at -1. __index is set on the
        // metatable, then lua_setmetatable pops it into the table, replacing any metatable it had,
        // and leaves only the table for the final pop.
        lua_newtable(L);
        lua_pushcfunction(L, &IndexMainLua);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
    }
    lua_pop(L, 1);
}

} // namespace

void BindMiniGames(zq::lua::CLua& lua)
{
    // InstallMainLua runs after EndBinding so that it finds the table this export filled.
    CHost::BeginBinding(&lua);
    using W = CMiniGameWidget;
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("vminigames");
    CCl<W>& widget = MakeCCl<W>("CMiniGameWidget");
    // Derived from the GUI namespace's CWidget when the host has it (the engine's API is bound first).
    if (lua.FindClassByTypeName(typeid(zq::gui::CWidget).name()))
        widget.Base<zq::gui::CWidget>();
    ns->AddClass(widget.Constructor<>()
                     .Constructor<const std::string&>()
                     .Method("SetOnCharScriptName", &W::SetOnCharScriptName)
                     .Method("SetOnKeyDownScriptName", &W::SetOnKeyDownScriptName)
                     .Method("SetOnKeyUpScriptName", &W::SetOnKeyUpScriptName)
                     .Method("SetOnMouseMoveScriptName", &W::SetOnMouseMoveScriptName)
                     .Method("SetOnMouseDownScriptName", &W::SetOnMouseDownScriptName)
                     .Method("SetOnMouseUpScriptName", &W::SetOnMouseUpScriptName)
                     .Method("SetOnDoubleClickScriptName", &W::SetOnDoubleClickScriptName)
                     .Method("SetOnMouseWheelScriptName", &W::SetOnMouseWheelScriptName)
                     .Method("SetOnUpdateScriptName", &W::SetOnUpdateScriptName)
                     .Method("SetGroupScriptName", &W::SetGroupScriptName)
                     .Method("SetOnPreferredSizeScriptName", &W::SetOnPreferredSizeScriptName)
                     .Method("SetOnChildActionScriptName", &W::SetOnChildActionScriptName)
                     .Method("GetOnCharScriptName", &W::GetOnCharScriptName)
                     .Method("GetOnKeyDownScriptName", &W::GetOnKeyDownScriptName)
                     .Method("GetOnKeyUpScriptName", &W::GetOnKeyUpScriptName)
                     .Method("GetOnMouseMoveScriptName", &W::GetOnMouseMoveScriptName)
                     .Method("GetOnMouseDownScriptName", &W::GetOnMouseDownScriptName)
                     .Method("GetOnMouseUpScriptName", &W::GetOnMouseUpScriptName)
                     .Method("GetOnDoubleClickScriptName", &W::GetOnDoubleClickScriptName)
                     .Method("GetOnMouseWheelScriptName", &W::GetOnMouseWheelScriptName)
                     .Method("GetOnUpdateScriptName", &W::GetOnUpdateScriptName)
                     .Method("GetGroupScriptName", &W::GetGroupScriptName)
                     .Method("GetOnPreferredSizeScriptName", &W::GetOnPreferredSizeScriptName)
                     .Method("GetOnChildActionScriptName", &W::GetOnChildActionScriptName)
                     .Method("GetOnLoadScriptName", &W::GetOnLoadScriptName)
                     .Method("SetOnLoadScriptName", &W::SetOnLoadScriptName)
                     .Method("OnEndGame", &W::OnEndGame)
                     .Method("GetGameResult", &W::GetGameResult)
                     .Method("SetGameResult", &W::SetGameResult)
                     .Method("OnMouseMove", &W::OnMouseMove)
                     .Method("GetPreferredSize", &W::GetPreferredSize));
    ns->AddClass(RegisterPtrTClass<W>("CMiniGameWidgetPtrT"));
    lua.ExportDeclarations(ns);
    CHost::EndBinding();
    InstallMainLua(lua.GetLuaState());
}

} // namespace vminigames
