#include "engine/lua/binding/AdoptPolicy.h"

#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

namespace mluabind {

void AdoptPolicy::Before(CHost*, lua_State* L, UserdataHolder* holder, bool, int first)
{
    // Ownership sits with the holder that owns the object, not with a view of it through a base
    // class: clearing a view would leave the object to be deleted twice.
    if (N == 0) {
        if (holder)
            holder->Owner()->owned = 0;
        return;
    }
    if (N < 1)
        return;
    const int index = first + N - 1;
    if (lua_gettop(L) < index)
        return;
    if (UserdataHolder* argument = ToHolder(L, index))
        argument->Owner()->owned = 0;
}

int AdoptPolicy::After(CHost*, lua_State* L, UserdataHolder*, bool, int results)
{
    if (N == -1 && results == 1) {
        if (UserdataHolder* result = ToHolder(L, -1); result && result->genericClass)
            result->genericClass->TakeOver(result);
    }
    return results;
}

} // namespace mluabind
