/*
 * Runs a policy's hook list. Before calls each listed Before in list order, and After passes the
 * result count through each listed After in turn. The base hooks do nothing and keep the count.
 */
#include "engine/lua/binding/GenericMethodPolicy.h"

namespace mluabind {

// Copying an empty policy leaves an empty list; a concrete copy lists only itself.
GenericMethodPolicy::GenericMethodPolicy(const GenericMethodPolicy& other)
{
    // A copy of a concrete policy lists the copy, not the original.
    if (!other.m_Policies.empty())
        m_Policies.push_back(this);
}

void GenericMethodPolicy::Before(CHost*, lua_State*, UserdataHolder*, bool, int) {}

int GenericMethodPolicy::After(CHost*, lua_State*, UserdataHolder*, bool, int results)
{
    return results;
}

void GenericMethodPolicy::RunBeforeList(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int first)
{
    for (GenericMethodPolicy* item : m_Policies)
        item->Before(host, L, holder, isConst, first);
}

int GenericMethodPolicy::RunAfterList(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int results)
{
    for (GenericMethodPolicy* item : m_Policies)
        results = item->After(host, L, holder, isConst, results);
    return results;
}

} // namespace mluabind
