#include "engine/luaapi/BindZQ.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/MiscDeclarations.h"

namespace zq::lua {

void BindMiscModule(CLua& lua)
{
    using namespace mluabind;
    CHost::BeginBinding(&lua);
    BindStdModule(lua);

    NamespaceDeclaration* misc = MakeNamespaceDeclaration("misc");
    DeclareValueTypes(misc);
    // The clip classes of zq.misc.anim and the string table (g_StringTable) join here once their
    // registrations are written.
    NamespaceDeclaration* globals = MakeNamespaceDeclaration("");
    DeclareUtilityFunctions(misc, globals);

    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    DeclareFixedStrings(root);
    root->AddNamespace(misc);
    lua.ExportDeclarations(root);
    lua.ExportDeclarations(globals);
    CHost::EndBinding();
}

} // namespace zq::lua
