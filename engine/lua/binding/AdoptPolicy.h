#pragma once

#include "engine/lua/binding/GenericMethodPolicy.h"

#include <cstdint>

namespace mluabind {

// Moves ownership of one object across the call. N >= 1: Lua argument N goes to the engine (its
// userdata stops owning it); 0: the object the method is called on goes to the engine; -1: the
// single result goes to Lua (its userdata owns it).
class AdoptPolicy : public GenericMethodPolicy {
public:
    explicit AdoptPolicy(int32_t n) : GenericMethodPolicy(ListSelf()), N(n) {}
    AdoptPolicy(const AdoptPolicy& other) = default;

    void Before(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int first) override;
    int After(CHost* host, lua_State* L, UserdataHolder* holder, bool isConst, int results) override;

    int32_t N;
};

inline AdoptPolicy MakeAdoptPolicy(int32_t n)
{
    return AdoptPolicy(n);
}

} // namespace mluabind
