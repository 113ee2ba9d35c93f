#include "engine/lua/binding/UserdataHolder.h"

#include "engine/lua/Host.h"
#include "engine/lua/binding/GenericClass.h"

#include <lua.hpp>

#include <boost/make_shared.hpp>

#include <new>

namespace mluabind {

bool UserdataHolder::IsGone() const
{
    ++HoldersRead();
    if (IsGoneItself())
        return true;
    if (!source)
        return false;
    // What the source was made from, at any depth, is told by its lineage.
    ++HoldersRead();
    return source->IsGoneItself() || (source->lineage && source->lineage->IsEnded());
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

namespace {

// A holder whose line cannot be recorded (no memory) reads as gone rather than outliving unseen
// what it was made from.
void MarkGone(UserdataHolder* holder)
{
    holder->lineage.reset();
    holder->life.reset();
    holder->tracked = 1;
}

// The holder (made from a source) gets its lineage, which ends with the source or with whatever the
// source was made from: the source's own lineage tells the latter (a source without a source of its
// own gets one, ended when it is let go of as gone).
void EnsureLineage(UserdataHolder* holder)
{
    if (holder->lineage || holder->IsGoneItself())
        return;
    UserdataHolder* source = holder->source;
    try {
        if (!source->lineage && !source->source && !source->letGo)
            source->lineage = boost::make_shared<zq::misc::CLife>();
        holder->lineage = boost::make_shared<zq::misc::CLife>();
    } catch (const std::bad_alloc&) {
        MarkGone(holder);
        return;
    }
    // A source without a lineage now is one whose own could not be recorded, or one let go of: gone.
    if (!source->lineage || source->IsGoneItself()) {
        holder->lineage->End();
        return;
    }
    source->lineage->Lead(holder->lineage);
    if (source->tracked) {
        if (const boost::shared_ptr<zq::misc::CLife> life = source->life.lock())
            life->Lead(holder->lineage);
        else
            holder->lineage->End();
    }
}

} // namespace

void LinkHolder(UserdataHolder* holder, UserdataHolder* source)
{
    if (!source || source == holder || holder->linked)
        return;
    holder->source = source;
    ++source->links;
    if (holder->origin && holder->origin != source)
        ++holder->origin->links;
    holder->linked = 1;
    // A line of three: what is made from the holder reads the source's lineage.
    if (source->source)
        EnsureLineage(source);
}

void UnlinkHolder(lua_State* L, UserdataHolder* holder, int index)
{
    holder->letGo = 1;
    if (holder->linked) {
        UserdataHolder* source = holder->source;
        UserdataHolder* origin = holder->origin != source ? holder->origin : nullptr;
        holder->linked = 0;
        // Gone from now on: nothing of the holders it depended on is read any more.
        holder->object = nullptr;
        holder->origin = nullptr;
        holder->container = nullptr;
        holder->source = nullptr;
        --source->links;
        if (origin)
            --origin->links;
        ReleaseKeptHolder(L, source);
        if (origin)
            ReleaseKeptHolder(L, origin);
    }
    // Whatever was made from what was made from the holder reads as gone from now on. The lineage is
    // Lua's memory's to release: the holder's destructor never runs.
    if (holder->lineage) {
        holder->lineage->End();
        holder->lineage.reset();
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
        result->container || result->source)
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
    LinkHolder(result, result->container);
    lua_pushvalue(L, top);
    KeepOwnerAlive(L, top + 1);
    lua_settop(L, top);
}

} // namespace mluabind
