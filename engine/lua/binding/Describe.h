#pragma once

#include <string>
#include <typeinfo>

struct lua_State;

namespace mluabind {

class CHost;

// Texts for the binding's error reports.
// "* " and what the value is: its Lua type, or for a bound object "custom class: " with "const "
// and its class's full name. Userdata that the binding did not make is "unknown".
std::string DescribeLuaValue(lua_State* L, int index);
// One DescribeLuaValue line per value from first (0 or below counts from the top) to the top, or
// "None\n".
std::string DescribeLuaArguments(lua_State* L, int first);
// The full Lua name of the class bound for the type, or "unknown type"; "const " in front when asked.
std::string TypeText(CHost* host, const std::type_info& type, bool isConst);
// Reports that the argument at index is no value of the enumeration (flags: no combination of its
// flags).
void ReportEnumOutOfRange(lua_State* L, int index, const std::type_info& type, bool flags);

} // namespace mluabind
