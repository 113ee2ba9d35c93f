#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

#include <new>

namespace mluabind {

UserdataHolder* ToHolder(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(UserdataHolder))
        return nullptr;
    auto* holder = static_cast<UserdataHolder*>(lua_touserdata(L, index));
    return holder->tag == UserdataHolder::kTag ? holder : nullptr;
}

UserdataHolder* PushHolderUserdata(lua_State* L)
{
    return new (lua_newuserdata(L, sizeof(UserdataHolder))) UserdataHolder();
}

void KeepOwnerAlive(lua_State* L, int ownerIndex)
{
    if (ownerIndex < 0 && ownerIndex > LUA_REGISTRYINDEX)
        ownerIndex = lua_gettop(L) + ownerIndex + 1;
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, ownerIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
}

} // namespace mluabind
