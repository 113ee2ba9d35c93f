#pragma once

#include "engine/lua/binding/CallTypes.h"

#include <cstdint>

namespace mluabind {

class GenericMethodPolicy;
struct UserdataHolder;

// A method candidate of a class (a member function, an object-first free function or an
// operator). Its Lua arguments start at index 1: the object comes from the method closure.
class GenericMethod {
public:
    // The name is the registration's text and is not copied. policy: the kept policy or null.
    GenericMethod(const char* name, bool isConst, MatcherFunction matcher, SignatureFunction signature,
                  GenericMethodPolicy* policy, bool self = false);
    virtual ~GenericMethod();
    GenericMethod(const GenericMethod&) = delete;
    GenericMethod& operator=(const GenericMethod&) = delete;

    // Converts the arguments, calls the bound code, pushes the results; returns their count.
    virtual int Perform(CHost* host, lua_State* L, UserdataHolder* holder);

    // A const object admits const methods only; a const method on a non-const object costs double,
    // so that an otherwise equal non-const overload wins.
    int Match(lua_State* L, UserdataHolder* holder) const;
    // The policy's hooks around Perform.
    int Call(CHost* host, lua_State* L, UserdataHolder* holder);
    void SignatureText(SmallString& out, CHost* host) const { m_Signature(out, host); }

    const char* GetName() const { return m_Name; }
    bool IsConst() const { return m_IsConst != 0; }

    // The result refers into the object the method was called on (a reference, or an iterator over
    // it): the dispatcher ties the result's userdata to the object's (TieToObject).
    bool TiesResult() const { return m_TiesResult != 0; }

protected:
    void SetTiesResult(bool ties) { m_TiesResult = ties ? 1 : 0; }

private:
    uint8_t m_IsConst;
    uint8_t m_TiesResult = 0;
    // Lua argument 1 must be the object itself and is removed before the call.
    uint8_t m_Self;
    const char* m_Name;
    MatcherFunction m_Matcher;
    SignatureFunction m_Signature;
    GenericMethodPolicy* m_Policy;
};

} // namespace mluabind
