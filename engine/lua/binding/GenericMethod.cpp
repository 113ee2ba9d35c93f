/*
 * Implements the shared work of a method candidate. Match filters by constness and by the self
 * argument before the stored matcher scores the Lua arguments. Call removes the self argument,
 * then runs the policy's Before hooks, Perform and the After hooks in that order. The destructor
 * frees the kept policy.
 */
#include "engine/lua/binding/GenericMethod.h"

#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/GenericMethodPolicy.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

namespace mluabind {

GenericMethod::GenericMethod(const char* name, bool isConst, MatcherFunction matcher, SignatureFunction signature,
                             GenericMethodPolicy* policy, bool self)
    : m_IsConst(isConst ? 1 : 0), m_Self(self ? 1 : 0), m_Name(name), m_Matcher(matcher), m_Signature(signature),
      m_Policy(policy)
{
}

GenericMethod::~GenericMethod()
{
    DestroyBindingObject(m_Policy);
}

int GenericMethod::Perform(CHost*, lua_State*, UserdataHolder*)
{
    return 0;
}

int GenericMethod::Match(lua_State* L, UserdataHolder* holder) const
{
    if (holder->isConst && !m_IsConst)
        return NoMatchCost;
    if (m_Self && ToHolder(L, 1) != holder)
        return NoMatchCost;
    // With a self argument, index 1 is the object, so scoring starts at 2.
    const int cost = m_Matcher(L, m_Self ? 2 : 1, 0, 1);
    if (cost >= NoMatchCost)
        return NoMatchCost;
    // Example: a matcher cost of 3 stays 3 for a non-const method but becomes 6 for a const method
    // called on a non-const object.
    return !holder->isConst && m_IsConst ? cost * 2 : cost;
}

int GenericMethod::Call(CHost* host, lua_State* L, UserdataHolder* holder)
{
    // Match proved index 1 is the holder; removing it shifts the real arguments to start at 1 for
    // Perform.
    if (m_Self)
        lua_remove(L, 1);
    const bool isConst = holder->isConst != 0;
    GenericMethodPolicy::RunBefore(m_Policy, host, L, holder, isConst);
    const int results = Perform(host, L, holder);
    return GenericMethodPolicy::RunAfter(m_Policy, host, L, holder, isConst, results);
}

} // namespace mluabind
