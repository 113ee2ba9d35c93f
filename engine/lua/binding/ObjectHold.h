#pragma once

#include "engine/lua/binding/UserdataHolder.h"

#include <typeinfo>

struct lua_State;

namespace mluabind {

class GenericClass;

// An object on its way into a userdata, held from the C++ side meanwhile. Making the userdata
// allocates Lua memory, and an allocation may run a step of the collector whose finalisers run
// scripts: they may let go of the object, or have its owner delete it. So what the userdata is to
// keep of the object (a counted reference, a share of it, its life, or the object itself when Lua
// owns it) is taken first, before anything allocates, and given to the userdata once it is made: the
// object then lives on in the hold, or the userdata reads as gone. A hold dropped before it was given
// (Lua raised meanwhile: a finaliser's error, no memory) lets go of what it took as the userdata's
// __gc would, so that an object made for Lua is freed rather than left without an owner.
class ObjectHold {
public:
    enum Kind {
        // A userdata that refers to an object someone else owns (a pointer or reference result).
        kRefer,
        // A view of an object another userdata holds (a cast, a method of a base): it reads as gone
        // with that userdata, and takes no life of its own.
        kView,
        // Lua owns the object from now on (made or copied for it).
        kOwn,
    };

    // Nothing to push (no class, reported).
    ObjectHold() = default;
    // A null object, or one without a class, pushes nil.
    ObjectHold(const GenericClass* cls, void* object, Kind kind, bool isConst = false);
    ObjectHold(ObjectHold&& other) noexcept;
    ObjectHold& operator=(ObjectHold&&) = delete;
    ObjectHold(const ObjectHold&) = delete;
    ~ObjectHold();

    // Pushes a new userdata of the class with what the hold took (nil for no object) and returns the
    // values pushed: 0 for a hold without a class.
    int Push(lua_State* L);
    // Gives what the hold took to holder, a userdata of the class made meanwhile (its metatable set, so
    // that its __gc lets go of it).
    void GiveTo(UserdataHolder* holder);

private:
    UserdataHolder m_Held;
    bool m_Pushes = false;
};

// The hold of a userdata referring to object as type (PushObjectByPtr's): no class for a type never
// bound (reported), no object for a null one or one let go of while a call runs.
ObjectHold TakeObjectByPtr(const std::type_info& type, void* object, bool isConst);

} // namespace mluabind
