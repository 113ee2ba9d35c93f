#include "engine/lua/binding/CallKeepAlive.h"

#include "engine/lua/binding/GenericClass.h"

#include <lua.hpp>

namespace mluabind {

CallKeepAlive::CallKeepAlive(lua_State* L, UserdataHolder* holder) : m_L(L)
{
    PinChain(holder);
}

void CallKeepAlive::PinArguments(int first, const UserdataHolder* skip)
{
    const int top = lua_gettop(m_L);
    for (int index = first; index <= top; ++index) {
        UserdataHolder* holder = ToHolder(m_L, index);
        if (holder && holder != skip)
            PinChain(holder);
    }
}

void CallKeepAlive::PinChain(UserdataHolder* holder)
{
    // The same walk as UserdataHolder::IsGone: every holder whose object the call's object depends on.
    for (UserdataHolder* link = holder; link; link = link->origin ? link->origin : link->container) {
        if (m_Count < kInline) {
            Take(m_Pins[m_Count++], link);
        } else {
            m_More.emplace_back();
            Take(m_More.back(), link);
        }
    }
}

CallKeepAlive::~CallKeepAlive()
{
    // The call's own holder first, what it was reached through after: a member goes before the
    // object it lives in.
    for (int i = 0; i < m_Count; ++i)
        Let(m_Pins[i]);
    for (Pin& pin : m_More)
        Let(pin);
}

void CallKeepAlive::Take(Pin& pin, UserdataHolder* holder)
{
    pin.holder = holder;
    pin.object = holder->object;
    pin.cls = holder->genericClass;
    pin.counted = false;
    ++holder->calls;
    if (holder->counted && holder->object) {
        pin.counted = true;
        pin.cls->AddObjectRef(holder->object);
    } else if (holder->sharedOwner) {
        m_Shares.push_back(holder->sharedOwner);
    }
}

void CallKeepAlive::Let(Pin& pin)
{
    UserdataHolder* holder = pin.holder;
    const bool last = --holder->calls == 0;
    if (last && holder->deleteAfterCalls) {
        holder->deleteAfterCalls = 0;
        pin.cls->DeleteObject(pin.object);
    }
    if (pin.counted)
        pin.cls->ReleaseObjectRef(pin.object);
    // The holder is not read after this: the collector may take it at its next step.
    if (last && holder->keptForCalls) {
        holder->keptForCalls = 0;
        lua_checkstack(m_L, 2);
        lua_pushlightuserdata(m_L, holder);
        lua_pushnil(m_L);
        lua_rawset(m_L, LUA_REGISTRYINDEX);
    }
}

} // namespace mluabind
