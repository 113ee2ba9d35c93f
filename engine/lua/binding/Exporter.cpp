#include "engine/lua/binding/Exporter.h"

#include "engine/core/Log.h"
#include "engine/lua/Host.h"
#include "engine/lua/binding/Describe.h"
#include "engine/lua/binding/CallKeepAlive.h"
#include "engine/lua/binding/Dispatch.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericConstant.h"
#include "engine/lua/binding/GenericFunction.h"
#include "engine/lua/binding/NamespaceDeclaration.h"
#include "engine/lua/binding/TemporariesScope.h"

#include <lua.hpp>

#include <cstring>
#include <string>

namespace mluabind {

namespace {

const char kTagField[] = "__MLUABIND_LUANAMESPACEDESCRIPTIONTAG";

enum class Kind { Class, Function, Constant };

struct ExportItem {
    CHost* host;
    Kind kind;
    void* item;
};

// Leaves the table that holds the last part of path on the top of the stack (a part that is not a
// table is replaced by a new one) and returns the last part.
const char* WalkToParent(lua_State* L, const char* path)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (;;) {
        const char* dot = std::strchr(path, '.');
        if (!dot)
            return path;
        lua_pushlstring(L, path, static_cast<std::size_t>(dot - path));
        lua_gettable(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, path, static_cast<std::size_t>(dot - path));
            lua_pushvalue(L, -2);
            lua_settable(L, -4);
        }
        lua_remove(L, -2);
        path = dot + 1;
    }
}

void ExportClass(CHost* host, lua_State* L, GenericClass* cls)
{
    // The class bound again under its name: the record already there grows by what it lacks, so a
    // smaller set bound later (a level's constants-only class) does not strip what scripts hold.
    GenericClass* present = host->FindClassByTypeName(cls->GetType().name());
    if (present && present != cls && present->GetFullName() == cls->GetFullName()) {
        present->TakeMissingFrom(*cls);
        present->RefreshOperators(L);
        cls = present;
    }
    host->RegisterClass(cls);
    cls->BuildConversionPaths(host);
    const char* key = WalkToParent(L, cls->GetFullName().c_str());
    lua_getfield(L, -1, key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    }
    lua_pushstring(L, kTagField);
    lua_pushlstring(L, cls->GetFullName().c_str(), cls->GetFullName().length());
    lua_rawset(L, -3);
    if (!lua_getmetatable(L, -1))
        lua_newtable(L);
    if (cls->HasConstructors()) {
        lua_pushstring(L, "__call");
        lua_pushlightuserdata(L, cls);
        lua_pushcclosure(L, &GenericClass::LuaConstructorCallback, 1);
        lua_rawset(L, -3);
    }
    lua_setmetatable(L, -2);
    cls->ExportStatics(host, L);
    lua_setfield(L, -2, key);
    lua_pop(L, 1);
}

void ExportFunctionItem(CHost* host, lua_State* L, GenericFunction* function)
{
    const char* key = WalkToParent(L, function->GetFullName().c_str());
    host->RegisterFunction(function);
    // Besides the name, the closure keeps the record, which knows the exporting host and its
    // overload list (both live as long as that host, and so as the closure).
    function->SetExported(host, host->FindFunctions(function->GetFullName().View()));
    lua_pushlstring(L, function->GetFullName().c_str(), function->GetFullName().length());
    lua_pushlightuserdata(L, function);
    lua_pushcclosure(L, function->GetEntry(), 2);
    lua_setfield(L, -2, key);
    lua_pop(L, 1);
}

void ExportConstant(lua_State* L, GenericConstant* constant)
{
    const char* key = WalkToParent(L, constant->GetFullName().c_str());
    lua_pushstring(L, key);
    constant->Push(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int ExportProtected(lua_State* L)
{
    auto* item = static_cast<ExportItem*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    switch (item->kind) {
    case Kind::Class:
        ExportClass(item->host, L, static_cast<GenericClass*>(item->item));
        break;
    case Kind::Function:
        ExportFunctionItem(item->host, L, static_cast<GenericFunction*>(item->item));
        break;
    case Kind::Constant:
        ExportConstant(L, static_cast<GenericConstant*>(item->item));
        break;
    }
    return 0;
}

void Export(CHost* host, lua_State* L, Kind kind, void* item, const SmallString& name)
{
    if (!L)
        return;
    ExportItem context{host, kind, item};
    const int top = lua_gettop(L);
    if (lua_cpcall(L, &ExportProtected, &context) != 0) {
        const char* text = lua_tostring(L, -1);
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "export of %s failed: %s", name.c_str(),
                                         text ? text : luaL_typename(L, -1));
    }
    lua_settop(L, top);
}

} // namespace

void Exporter::ExportDeclarations(CHost* host, lua_State* L, NamespaceDeclaration* declaration)
{
    if (!declaration)
        return;
    for (GenericClass* cls : declaration->classes)
        Export(host, L, Kind::Class, cls, cls->GetFullName());
    for (GenericFunction* function : declaration->functions)
        Export(host, L, Kind::Function, function, function->GetFullName());
    for (GenericConstant* constant : declaration->constants)
        Export(host, L, Kind::Constant, constant, constant->GetFullName());
    declaration->Clear();
}

void Exporter::ExportFunction(CHost* host, lua_State* L, GenericFunction* function)
{
    if (function)
        Export(host, L, Kind::Function, function, function->GetFullName());
}

namespace {

int CallFunction(CHost* host, GenericFunction* function, lua_State* L)
{
    return CallGuarded(host, [&] {
        CallKeepAlive keepAlive(L, nullptr);
        keepAlive.PinArguments(1);
        TemporariesScope scope(host);
        return function->Call(host, L);
    });
}

// Among the overloads of a call whose first overload has cost firstCost: the one to call, or the
// report of why there is none (name null: read from the closure).
__attribute__((noinline)) int ChooseOverload(lua_State* L, CHost* host, const std::vector<GenericFunction*>& overloads,
                                             int firstCost, const char* name)
{
    const int count = static_cast<int>(overloads.size());
    // One overload: the choice is whether it matches.
    if (count == 1 && firstCost < NoMatchCost)
        return CallFunction(host, overloads.front(), L);
    if (!name)
        name = lua_tostring(L, lua_upvalueindex(1));
    CandidateChoice choice(CandidateChoice::kFunctionCap);
    choice.Offer(0, firstCost);
    for (int i = 1; i < count; ++i)
        choice.Offer(i, overloads[i]->Match(L));
    if (choice.IsChosen())
        return CallFunction(host, overloads[choice.GetChosen()], L);
    std::string lines;
    for (int i = 0; i < choice.GetCount(); ++i) {
        GenericFunction* function = overloads[choice.GetKept(i)];
        SmallString signature;
        function->SignatureText(signature, host);
        lines += function->GetFullName().c_str();
        lines += "(";
        lines += signature.c_str();
        lines += ")\n";
    }
    const std::string arguments = DescribeLuaArguments(L, 1);
    host->ReportError("Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n", name,
                      lines.c_str(), arguments.c_str(), choice.GetCause());
    return 0;
}

// A call without the exporting host current: the overloads are looked up by name.
__attribute__((noinline)) int DispatchByName(lua_State* L)
{
    CHost* host = CurrentHostForCall();
    if (!host)
        return 0;
    std::size_t length = 0;
    const char* name = lua_tolstring(L, lua_upvalueindex(1), &length);
    if (!name)
        return 0;
    const std::vector<GenericFunction*>* overloads = host->FindFunctions(std::string_view(name, length));
    if (!overloads || overloads->empty()) {
        host->ReportError("LuaGlobalFunctionDispatcher: panic - can't find GenericFunction %s!\n", name);
        return 0;
    }
    return ChooseOverload(L, host, *overloads, overloads->front()->Match(L), name);
}

} // namespace

int ReportUnmatchedCall(lua_State* L, CHost* host, const std::vector<GenericFunction*>& overloads)
{
    return ChooseOverload(L, host, overloads, NoMatchCost, nullptr);
}

// Any call of an exported name; the common one (its only overload, called while the exporting host is
// current) usually comes through the record's own entry instead.
int LuaGlobalFunctionDispatcher(lua_State* L)
{
    const auto* exported = static_cast<const GenericFunction*>(lua_touserdata(L, lua_upvalueindex(2)));
    CHost* host = GetCurrentLua();
    if (!exported || !host || exported->GetExportHost() != host)
        return DispatchByName(L);
    const std::vector<GenericFunction*>& overloads = *exported->GetOverloads();
    if (overloads.size() == 1) {
        int results = 0;
        if (overloads.front()->CallIfMatches(host, L, results))
            return results;
        return ReportUnmatchedCall(L, host, overloads);
    }
    if (overloads.empty()) {
        host->ReportError("LuaGlobalFunctionDispatcher: panic - can't find GenericFunction %s!\n",
                          lua_tostring(L, lua_upvalueindex(1)));
        return 0;
    }
    return ChooseOverload(L, host, overloads, overloads.front()->Match(L), nullptr);
}

} // namespace mluabind
