#pragma once

#include <cstdint>

struct lua_State;

namespace mluabind {

class GenericClass;

// The whole block of every full userdata the binding makes. Other code's userdata (io files,
// directory objects, newproxy) differ in size or tag and are never read as holders.
struct UserdataHolder {
    static constexpr uint32_t kTag = 0x4D4C4248; // "MLBH"

    void* object = nullptr;
    // The record that describes the object; for a view through a base class, that base's record.
    GenericClass* genericClass = nullptr;
    // Lua owns the object: the class's __gc deletes it.
    uint8_t owned = 0;
    // Only const methods may be called and no member may be assigned.
    uint8_t isConst = 0;
    uint32_t tag = kTag;
    // A view's holder that owns the object (a method's object seen through a base class); ownership
    // changes go there. Null for a holder that is its own owner.
    UserdataHolder* origin = nullptr;

    // The holder ownership changes apply to.
    UserdataHolder* Owner()
    {
        UserdataHolder* holder = this;
        while (holder->origin)
            holder = holder->origin;
        return holder;
    }
};

// The holder of the value at index when it is a full userdata made by the binding; null otherwise.
UserdataHolder* ToHolder(lua_State* L, int index);

// A new full userdata holding a cleared holder, left on the top of the stack without a metatable.
UserdataHolder* PushHolderUserdata(lua_State* L);

} // namespace mluabind
