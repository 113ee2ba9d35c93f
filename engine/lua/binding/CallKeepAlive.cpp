#include "engine/lua/binding/CallKeepAlive.h"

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
        ++link->calls;
        if (m_Count < kInline)
            m_Pins[m_Count++] = link;
        else
            m_More.push_back(link);
    }
}

CallKeepAlive::~CallKeepAlive()
{
    for (int i = 0; i < m_Count; ++i)
        Let(m_Pins[i]);
    for (UserdataHolder* holder : m_More)
        Let(holder);
}

void CallKeepAlive::Let(UserdataHolder* holder)
{
    --holder->calls;
    ReleaseKeptHolder(m_L, holder);
}

} // namespace mluabind
