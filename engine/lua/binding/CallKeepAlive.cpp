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
    // The holders a call reads besides the object's own: the one it was made from, where
    // UserdataHolder::IsGone looks, and its owner, where ownership changes go. What those were made
    // from is told by the source's lineage, whatever the depth, and is not read.
    if (!holder)
        return;
    UserdataHolder* const read[] = {holder, holder->source,
                                    holder->origin != holder->source ? holder->origin : nullptr};
    for (UserdataHolder* link : read) {
        if (!link)
            continue;
        ++HoldersRead();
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
