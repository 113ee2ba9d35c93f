#pragma once

#include "engine/lua/binding/CallTypes.h"

#include <cstdint>
#include <typeinfo>

namespace mluabind {

class GenericMethodPolicy;

// One registered constructor of a class.
struct ConstructorRecord {
    ConstructorRecord(const std::type_info& t, MatcherFunction m, SignatureFunction s, CreatorFunction c,
                      GenericMethodPolicy* p, bool isExplicit, int count)
        : type(t), matcher(m), signature(s), creator(c), policy(p), explicitFlag(isExplicit ? 1 : 0),
          paramCount(count)
    {
    }
    ~ConstructorRecord();
    ConstructorRecord(const ConstructorRecord&) = delete;
    ConstructorRecord& operator=(const ConstructorRecord&) = delete;

    int Match(lua_State* L) const { return matcher(L, 1, 0, 1); }
    // A new userdata owning the object built from the arguments; returns the result count.
    int Call(CHost* host, lua_State* L);
    // The object built from the values from first on (the caller owns it). For a one-parameter
    // constructor with a policy the hooks run around the creator alone, counting arguments from first.
    void* Construct(CHost* host, lua_State* L, int first);
    // One parameter, not explicit, and the value at index fits without implicit construction.
    bool CanConstructFrom(CHost* host, lua_State* L, int index) const;
    void SignatureText(SmallString& out, CHost* host) const { signature(out, host); }

    const std::type_info& type;
    MatcherFunction matcher;
    SignatureFunction signature;
    CreatorFunction creator;
    GenericMethodPolicy* policy;
    // Never used for implicit construction.
    uint8_t explicitFlag;
    int paramCount;
};

} // namespace mluabind
