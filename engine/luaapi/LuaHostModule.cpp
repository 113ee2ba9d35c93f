#include "engine/luaapi/BindZQ.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;

// Scripts pass paths as plain texts; nil counts as no path, which loads nothing.
void LoadScript(CLua* lua, const char* path)
{
    if (path)
        lua->LoadScript(path);
}

void LoadLuaScripts(CLua* lua, const char* folder)
{
    if (folder)
        lua->LoadLuaScripts(folder);
}

// A plain Lua string would fit the narrow and the wide form equally (each by building a temporary
// string), which the binding refuses as ambiguous; this form takes it directly.
bool RunText(CLua* lua, const char* chunk)
{
    return chunk && lua->Run(std::string(chunk));
}

// The host class as scripts own it. A host whose script is running cannot be deleted under it (the
// engine may run a chunk in a host that a script created, and that chunk can have the owning script
// drop its value and collect): CLua::Release frees its name at once and deletes it once the script
// has ended.
class CHostClass : public CCl<CLua> {
public:
    using CCl<CLua>::CCl;

    void DeleteObject(void* object) const override { CLua::Release(static_cast<CLua*>(object)); }
    // Released at once, not when the running calls end: Release keeps a host whose script runs
    // itself, and a host let go of frees its name and its state (the Lua pool's memory) now.
    zq::misc::CCallScope::Action OwnedDeleter() const override { return nullptr; }
};

} // namespace

void BindLuaHostModule(CLua& lua)
{
    CHost::BeginBinding(&lua);

    // Held in the class table: zq.lua.CLua.GetLua.
    NamespaceDeclaration* hostTable = MakeNamespaceDeclaration("CLua");
    hostTable->AddFunction(MakeFunctionClass("GetLua", &CLua::GetLua));

    CCl<CLua>& host = NewTrackedBindingObject<CHostClass>("CLua")
                          ->Constructor<const std::string&, bool>()
                          .Method("LoadScript", &LoadScript)
                          .Method("LoadLuaScripts", &LoadLuaScripts)
                          .Method("Run", static_cast<bool (CLua::*)(const std::wstring&)>(&CLua::Run))
                          .Method("Run", static_cast<bool (CLua::*)(const std::string&)>(&CLua::Run))
                          .Method("Run", &RunText)
                          .Method("CheckFileChanges", &CLua::CheckFileChanges)
                          .Method("GetId", &CLua::GetId);

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("lua");
    ns->AddFunction(MakeFunctionClass("BindZQ", &BindZQ)).AddClass(host).AddNamespace(hostTable);

    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
