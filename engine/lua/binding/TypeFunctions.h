#pragma once

struct lua_State;

namespace mluabind {

// The global functions every host gives scripts to ask what a bound object is, to mark it const
// and to view it as another bound class: "__get_rtti_type", "__get_type", "__get_typeex",
// "__cast_unsafe", "__const" and "__cast".
class TypeFunctions {
public:
    // Enters the six functions into the state's globals, in that order.
    static void Register(lua_State* L);

    // The type text of the last argument: its class's full Lua name for a bound object.
    static int GetType(lua_State* L);
    // The same, with " const" and " owned" for a bound object with those flags.
    static int GetTypeEx(lua_State* L);
    // The native type name of the last argument's class; else as GetType.
    static int GetRttiType(lua_State* L);
    // (object [, flag]): sets or clears the object's const flag; returns the object itself.
    static int Const(lua_State* L);
    // (object, class table or name): a view of the object as that class through the declared
    // conversions, nil when the object is not one.
    static int LuaCast(lua_State* L);
    // The same without any conversion of the pointer; also for light userdata.
    static int LuaCastUnsafe(lua_State* L);
};

} // namespace mluabind
