#include "engine/lua/binding/UserdataHolder.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/GenericClass.h"

#include <lua.hpp>

#include <new>

namespace mluabind {

bool UserdataHolder::IsGone() const
{
    for (const UserdataHolder* holder = this; holder; holder = holder->origin ? holder->origin : holder->container) {
        if (!holder->object)
            return true;
        // A view carries no life of its own: its original's stands for it.
        if (holder->tracked && holder->life.expired())
            return true;
    }
    return false;
}

UserdataHolder* ToHolder(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(UserdataHolder))
        return nullptr;
    auto* holder = static_cast<UserdataHolder*>(lua_touserdata(L, index));
    return holder->tag == UserdataHolder::kTag ? holder : nullptr;
}

void* GlobalHeldObject(CHost& host, const char* path, const std::type_info& type)
{
    lua_State* L = host.GetLuaState();
    if (!L || !CHost::PushGlobalByPath(L, path))
        return nullptr;
    UserdataHolder* holder = ToHolder(L, -1);
    void* object = holder && holder->genericClass && !holder->IsGone()
                       ? holder->genericClass->CastTo(&host, type, holder->object)
                       : nullptr;
    lua_pop(L, 1);
    return object;
}

UserdataHolder* PushHolderUserdata(lua_State* L)
{
    return new (lua_newuserdata(L, sizeof(UserdataHolder))) UserdataHolder();
}

void LinkHolder(UserdataHolder* holder)
{
    UserdataHolder* target = holder->origin ? holder->origin : holder->container;
    if (!target || holder->linked)
        return;
    ++target->links;
    holder->linked = 1;
}

void UnlinkHolder(lua_State* L, UserdataHolder* holder, int index)
{
    if (holder->linked) {
        UserdataHolder* target = holder->origin ? holder->origin : holder->container;
        holder->linked = 0;
        // Gone from now on: nothing of the holder it depended on is read any more.
        holder->object = nullptr;
        holder->origin = nullptr;
        holder->container = nullptr;
        --target->links;
        ReleaseKeptHolder(L, target);
    }
    if ((holder->calls || holder->links) && !holder->kept) {
        if (index < 0 && index > LUA_REGISTRYINDEX)
            index = lua_gettop(L) + index + 1;
        lua_pushlightuserdata(L, holder);
        lua_pushvalue(L, index);
        lua_rawset(L, LUA_REGISTRYINDEX);
        holder->kept = 1;
    }
}

void ReleaseKeptHolder(lua_State* L, UserdataHolder* holder)
{
    // The holder is not read after this: the collector may take it at its next step.
    if (!holder->kept || holder->calls || holder->links)
        return;
    holder->kept = 0;
    lua_checkstack(L, 2);
    lua_pushlightuserdata(L, holder);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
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

void TieToObject(lua_State* L, int objectIndex)
{
    if (objectIndex < 0 && objectIndex > LUA_REGISTRYINDEX)
        objectIndex = lua_gettop(L) + objectIndex + 1;
    UserdataHolder* result = ToHolder(L, -1);
    UserdataHolder* object = ToHolder(L, objectIndex);
    // A counted or shared-owning result keeps its object alive itself; one tied already keeps its tie.
    if (!result || !object || result == object || result->counted || result->sharedOwner || result->origin ||
        result->container)
        return;
    const int top = lua_gettop(L);
    lua_pushvalue(L, objectIndex);
    if (object->owned && object->container) {
        // An owned object with a container is an iterator: its environment holds the container.
        lua_getfenv(L, -1);
        lua_rawgeti(L, -1, 1);
        if (!ToHolder(L, -1)) {
            lua_settop(L, top);
            return;
        }
        lua_replace(L, top + 1);
        lua_settop(L, top + 1);
    }
    result->container = ToHolder(L, top + 1);
    LinkHolder(result);
    lua_pushvalue(L, top);
    KeepOwnerAlive(L, top + 1);
    lua_settop(L, top);
}

} // namespace mluabind
