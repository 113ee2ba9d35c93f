#pragma once

#include <vector>

struct lua_State;

namespace mluabind {

class CHost;
struct UserdataHolder;

// Hooks run around a bound call. A default-constructed policy has an empty list and is not kept by
// the record it is given to; a concrete policy lists itself. Records keep their own arena copy
// (made by the builders from the policy passed by value), so one policy object may serve several
// registrations.
class GenericMethodPolicy {
public:
    GenericMethodPolicy() = default;
    GenericMethodPolicy(const GenericMethodPolicy& other);
    GenericMethodPolicy& operator=(const GenericMethodPolicy&) = delete;
    virtual ~GenericMethodPolicy() = default;

    // holder: the object the method is called on, null for functions and constructors. Arguments
    // are counted from first (1 for a call; the converted value for an implicit construction).
    virtual void Before(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int first);
    // Returns the new result count.
    virtual int After(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int results);

    bool IsEmpty() const { return m_Policies.empty(); }

    // Every hook of the kept policy's list in order; a null policy runs nothing.
    static void RunBefore(GenericMethodPolicy* policy, CHost* host, lua_State* L, UserdataHolder* holder,
                          bool isConst, int first = 1)
    {
        if (policy)
            policy->RunBeforeList(host, L, holder, isConst, first);
    }
    static int RunAfter(GenericMethodPolicy* policy, CHost* host, lua_State* L, UserdataHolder* holder,
                        bool isConst, int results)
    {
        return policy ? policy->RunAfterList(host, L, holder, isConst, results) : results;
    }

protected:
    // For concrete policies: the object lists itself.
    struct ListSelf {};
    explicit GenericMethodPolicy(ListSelf) : m_Policies{this} {}

private:
    void RunBeforeList(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int first);
    int RunAfterList(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int results);

    std::vector<GenericMethodPolicy*> m_Policies;
};

// The kept copy of a registration's policy: null for an empty one.
template <typename Policy>
GenericMethodPolicy* KeepPolicy(const Policy& policy);

} // namespace mluabind

#include "engine/lua/binding/BindingMemory.h"

namespace mluabind {

template <typename Policy>
GenericMethodPolicy* KeepPolicy(const Policy& policy)
{
    static_assert(std::is_base_of<GenericMethodPolicy, Policy>::value, "a call policy derives from GenericMethodPolicy");
    if (policy.IsEmpty())
        return nullptr;
    return NewBindingObject<Policy>(policy);
}

} // namespace mluabind
