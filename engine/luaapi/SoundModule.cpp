#include "engine/luaapi/BindZQ.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"

#include <lua.hpp>

namespace zq::lua {

namespace {

// The table at t[name] for the table on the top of the stack, made when it is missing or is not a
// table; left on the top of the stack above t.
void PushTableField(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, name);
}

} // namespace

// Scripts reach the audio manager through zq.core; zq.sound is kept as an empty table so that
// scripts may test for it. An empty declaration exports nothing, so the table is made here.
void BindSoundModule(CLua& lua)
{
    using namespace mluabind;
    CHost::BeginBinding(&lua);
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(MakeNamespaceDeclaration("sound"));
    lua.ExportDeclarations(root);
    if (lua_State* L = lua.GetLuaState()) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        PushTableField(L, "zq");
        PushTableField(L, "sound");
        lua_pop(L, 3);
    }
    CHost::EndBinding();
}

} // namespace zq::lua
