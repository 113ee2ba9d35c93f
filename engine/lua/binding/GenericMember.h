#pragma once

struct lua_State;

namespace mluabind {

struct UserdataHolder;

// A field of a bound object that scripts read and assign by name (data members and properties).
class GenericMember {
public:
    virtual ~GenericMember() = default;
    // Pushes the value of the holder's object (the holder may be a view through a base class of the
    // userdata at objectIndex, which a reference into the object keeps alive); returns the count
    // pushed.
    virtual int Get(lua_State*, UserdataHolder*, int /*objectIndex*/) { return 0; }
    // Assigns from the value at valueIndex; returns the count pushed.
    virtual int Set(lua_State*, UserdataHolder*, int /*valueIndex*/) { return 0; }
};

} // namespace mluabind
