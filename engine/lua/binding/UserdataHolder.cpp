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

} // namespace mluabind
