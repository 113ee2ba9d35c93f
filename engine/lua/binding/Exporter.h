#pragma once

#include <vector>

struct lua_State;

namespace mluabind {

class CHost;
class GenericFunction;
struct NamespaceDeclaration;

// Puts declarations into a state's globals under their dotted names. Each item is exported in
// protected mode: a metamethod that raises on the way is logged and skips that item only.
class Exporter {
public:
    static void ExportDeclarations(CHost* host, lua_State* L, NamespaceDeclaration* declaration);
    static void ExportFunction(CHost* host, lua_State* L, GenericFunction* function);
};

// Any call of an exported global function name: dispatches among the current host's overloads
// registered under that name (upvalue 1). The records' own closure functions end here for the rest.
int LuaGlobalFunctionDispatcher(lua_State* L);
// The report of a call that matches none of the overloads.
int ReportUnmatchedCall(lua_State* L, CHost* host, const std::vector<GenericFunction*>& overloads);

} // namespace mluabind
