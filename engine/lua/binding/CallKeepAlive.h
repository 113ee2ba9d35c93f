#pragma once

#include "engine/lua/binding/UserdataHolder.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace mluabind {

class GenericClass;

// Keeps the object a bound method runs on whole for the length of the call. A handler the method
// runs may let go of the object (an explicit __gc of its value) while the method still reads it.
// For each holder the object is reached through (the holder itself, the original of a view, the
// object a member lives in), the call holds a counted reference of its own to a reference-counted
// object, one more owner of a shared-owned one, and counts itself in the holder, so that __gc of an
// object Lua owns leaves the delete to the last call running on it (CCl<T>::GcCallback). The
// object reads as gone from the __gc on either way. A holder the collector finalises meanwhile (one
// the call reached through, whose tie a script cut) is kept until the call lets it go. The objects
// the call is given as arguments are kept the same way (PinArguments): a handler may let go of them
// while the call still reads them.
class CallKeepAlive {
public:
    // holder: the object the call runs on; null for a function or a constructor.
    CallKeepAlive(lua_State* L, UserdataHolder* holder);
    ~CallKeepAlive();
    CallKeepAlive(const CallKeepAlive&) = delete;
    CallKeepAlive& operator=(const CallKeepAlive&) = delete;

    // Keeps every bound object among the values from index first to the top of the stack; skip is the
    // call's own holder, kept already, where it stands among them (an operand of an operator).
    void PinArguments(int first, const UserdataHolder* skip = nullptr);

private:
    // Plain, so that the inline ones cost nothing until taken.
    struct Pin {
        UserdataHolder* holder;
        // The object and its record as the call found them: the holder is cleared by __gc.
        void* object;
        GenericClass* cls;
        bool counted;
    };
    // Every holder the object depends on (as UserdataHolder::IsGone walks them).
    void PinChain(UserdataHolder* holder);
    void Take(Pin& pin, UserdataHolder* holder);
    void Let(Pin& pin);

    lua_State* m_L;
    // Most calls reach their object through one holder, a view through two, and take a few objects.
    static constexpr int kInline = 6;
    Pin m_Pins[kInline];
    int m_Count = 0;
    std::vector<Pin> m_More;
    // The shares taken of shared-owned objects, let go of when the call ends.
    std::vector<boost::shared_ptr<const void>> m_Shares;
};

} // namespace mluabind
