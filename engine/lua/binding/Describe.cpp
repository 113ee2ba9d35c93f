/*
 * Builds the text pieces of the binding's error reports: a description of one Lua value, of a
 * range of arguments, and of a bound type's Lua name. It also reports an enumeration argument that
 * is out of range. Only ReportEnumOutOfRange reports, through the current host, and it stays
 * silent without one. The others return strings that callers put into their own reports.
 */
#include "engine/lua/binding/Describe.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/TypeName.h"
#include "engine/lua/binding/UserdataHolder.h"

#include <lua.hpp>

#include <cstdio>

namespace mluabind {

std::string DescribeLuaValue(lua_State* L, int index)
{
    std::string text = "* ";
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return text + "lua type: nil";
    case LUA_TBOOLEAN:
        return text + "boolean";
    case LUA_TLIGHTUSERDATA:
        return text + "raw pointer";
    case LUA_TNUMBER:
        return text + "number";
    case LUA_TSTRING:
        return text + "string";
    case LUA_TTABLE:
        return text + "table";
    case LUA_TUSERDATA:
        // ToHolder gives null for userdata the binding did not make, which is described as
        // "unknown".
        if (UserdataHolder* holder = ToHolder(L, index)) {
            text += "custom class: ";
            if (holder->isConst)
                text += "const ";
            text += holder->genericClass->GetFullName().c_str();
            // Why an object of a fitting class fits no parameter.
            return holder->IsGone() ? text + " (gone)" : text;
        }
        return text + "unknown";
    default:
        return text + "unknown";
    }
}

std::string DescribeLuaArguments(lua_State* L, int first)
{
    const int top = lua_gettop(L);
    // A first of 0 or below counts from the top. With top 4, first -1 becomes 4, the last value,
    // and first 0 becomes 5, which gives "None\n".
    if (first <= 0)
        first = top + first + 1;
    // A first too far below zero starts at the first value.
    if (first < 1)
        first = 1;
    if (first > top)
        return "None\n";
    std::string text;
    for (int i = first; i <= top; ++i) {
        text += DescribeLuaValue(L, i);
        text += "\n";
    }
    return text;
}

std::string TypeText(CHost* host, const std::type_info& type, bool isConst)
{
    std::string text = isConst ? "const " : "";
    // A null host, like an unbound type, gives "unknown type".
    GenericClass* cls = host ? host->FindClassByTypeName(type.name()) : nullptr;
    return text + (cls ? cls->GetFullName().c_str() : "unknown type");
}

void ReportEnumOutOfRange(lua_State* L, int index, const std::type_info& type, bool flags)
{
    CHost* host = GetCurrentLua();
    if (!host)
        return;
    const std::string name = NativeTypeName(type);
    // Formatted here: lua_tostring would turn the argument itself into a string.
    char value[32];
    // Booleans print as true or false. Other values print as lua_tonumber reads them, and the
    // 32-byte buffer truncates longer text.
    if (lua_type(L, index) == LUA_TBOOLEAN)
        std::snprintf(value, sizeof value, "%s", lua_toboolean(L, index) ? "true" : "false");
    else
        std::snprintf(value, sizeof value, LUA_NUMBER_FMT, lua_tonumber(L, index));
    host->ReportError("argument %d (%s) is %s: %s", index, name.c_str(), value,
                      flags ? "not a combination of the enumeration's flags" : "not a value of the enumeration");
}

} // namespace mluabind
