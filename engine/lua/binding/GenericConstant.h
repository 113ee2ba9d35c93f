#pragma once

#include "engine/lua/binding/DeclaratedClass.h"

struct lua_State;

namespace mluabind {

// A value exported once under a name, in a namespace or a class table.
class GenericConstant : public DeclaratedClass {
public:
    explicit GenericConstant(const char* name) : DeclaratedClass(name) {}
    // Pushes the value (one value).
    virtual void Push(lua_State* L) = 0;
};

} // namespace mluabind
