#pragma once

#include "engine/lua/binding/CallTypes.h"
#include "engine/lua/binding/DeclaratedClass.h"

namespace mluabind {

class GenericMethodPolicy;

// A free-function candidate. The records exported under one full name, by any registration, are
// the overloads of that name.
class GenericFunction : public DeclaratedClass {
public:
    GenericFunction(const char* name, MatcherFunction matcher, SignatureFunction signature,
                    GenericMethodPolicy* policy);
    ~GenericFunction() override;

    virtual int Perform(CHost* host, lua_State* L) = 0;

    int Match(lua_State* L) const { return m_Matcher(L, 1, 0, 1); }
    int Call(CHost* host, lua_State* L);
    void SignatureText(SmallString& out, CHost* host) const { m_Signature(out, host); }

private:
    MatcherFunction m_Matcher;
    SignatureFunction m_Signature;
    GenericMethodPolicy* m_Policy;
};

} // namespace mluabind
