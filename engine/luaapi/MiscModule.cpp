/*
 * Builds the zq.misc namespace from the separate Declare functions and first exports an unnamed
 * declaration holding global utility functions. It then exports the root zq, which holds the fixed
 * strings and misc. All of this runs between one BeginBinding and EndBinding pair.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/MiscDeclarations.h"

namespace zq::lua {

void BindMiscModule(CLua& lua)
{
    using namespace mluabind;
    CHost::BeginBinding(&lua);
    // The standard module is bound inside this same binding scope, before any misc declaration.
    BindStdModule(lua);

    NamespaceDeclaration* misc = MakeNamespaceDeclaration("misc");
    DeclareAnimClasses(misc);
    DeclareAnimTypes(misc);
    DeclareMiscClasses(misc);
    DeclareValueTypes(misc);
    NamespaceDeclaration* globals = MakeNamespaceDeclaration("");
    DeclareUtilityFunctions(misc, globals);
    // The globals are exported at once, before the tables.
    lua.ExportDeclarations(globals);

    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    DeclareFixedStrings(root);
    root->AddNamespace(misc);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
