#pragma once

#include "engine/lua/binding/UserdataHolder.h"

#include <vector>

namespace mluabind {

class GenericClass;

// Keeps the userdata a bound call reaches its object through for the length of the call. The object
// itself lives through the call whatever its handlers let go of: a bound call is a running call
// (zq::misc::CCallScope, in CallGuarded), and what is let go of meanwhile is deleted when the
// outermost call returns. The holders are Lua's memory, though: a holder the call was reached through
// (a view's original, the object a member lives in) whose tie a script cut may be finalised and
// collected meanwhile. The call counts itself in each holder it depends on, and the class's __gc
// keeps a holder that calls count in until the last of them lets it go. The objects the call is
// given as arguments are counted the same way (PinArguments).
class CallKeepAlive {
public:
    // holder: the object the call runs on; null for a function or a constructor.
    CallKeepAlive(lua_State* L, UserdataHolder* holder);
    ~CallKeepAlive();
    CallKeepAlive(const CallKeepAlive&) = delete;
    CallKeepAlive& operator=(const CallKeepAlive&) = delete;

    // Counts in every bound object among the values from index first to the top of the stack; skip
    // is the call's own holder, counted already, where it stands among them (an operand of an
    // operator).
    void PinArguments(int first, const UserdataHolder* skip = nullptr);

private:
    // The holder and those it reads directly: its source and its owner.
    void PinChain(UserdataHolder* holder);
    void Let(UserdataHolder* holder);

    lua_State* m_L;
    // Most calls reach their object through one holder, a view through two, and take a few objects.
    static constexpr int kInline = 6;
    UserdataHolder* m_Pins[kInline];
    int m_Count = 0;
    std::vector<UserdataHolder*> m_More;
};

} // namespace mluabind
