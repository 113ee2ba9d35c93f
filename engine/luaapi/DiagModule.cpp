/*
 * Builds zq.diag: the four log level constants, LogA and LogW, which print a script's line on a
 * log channel, and the nested zq.diag.message namespace of message box calls. BindDiagModule
 * follows the same steps as the other modules: begin binding on the host, declare, export under
 * root "zq", end binding.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"

namespace zq::lua {

namespace {

using namespace mluabind;

// A script's text is the line itself, never a format: "%" reaches the log unchanged. The level is
// taken as an int: scripts may pass numbers outside the enumeration, which are logged as given.
void LogA(const char* channel, int level, const char* text)
{
    // A null channel or text is replaced by an empty string, so PrintText never receives a null
    // pointer.
    diag::CLog::Instance().PrintText(channel ? channel : "", level, text ? text : "");
}

void LogW(const char* channel, int level, const wchar_t* text)
{
    // Works like LogA for wide text, so the empty fallback is the wide literal.
    diag::CLog::Instance().PrintTextW(channel ? channel : "", level, text ? text : L"");
}

} // namespace

void BindDiagModule(CLua& lua)
{
    namespace message = diag::message;
    CHost::BeginBinding(&lua);

    NamespaceDeclaration* messages = MakeNamespaceDeclaration("message");
    // ShowA and ShowW each get two overloads, one taking a single text and one taking two,
    // selected with static_cast and registered under one name.
    messages->AddFunction(MakeFunctionClass("ShowA", static_cast<void (*)(const char*, const char*)>(&message::ShowA)))
        .AddFunction(MakeFunctionClass("ShowA", static_cast<void (*)(const char*)>(&message::ShowA)))
        .AddFunction(MakeFunctionClass("ShowW", static_cast<void (*)(const wchar_t*, const wchar_t*)>(&message::ShowW)))
        .AddFunction(MakeFunctionClass("ShowW", static_cast<void (*)(const wchar_t*)>(&message::ShowW)))
        .AddFunction(MakeFunctionClass("Supress", &message::Supress));

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("diag");
    // Levels are cast to double like the core constants; LogA's int level accepts these values or
    // any other number.
    ns->AddConstant(MakeConstant("LogTrace", static_cast<double>(diag::LogTrace)))
        .AddConstant(MakeConstant("LogInfo", static_cast<double>(diag::LogInfo)))
        .AddConstant(MakeConstant("LogWarning", static_cast<double>(diag::LogWarning)))
        .AddConstant(MakeConstant("LogError", static_cast<double>(diag::LogError)))
        .AddFunction(MakeFunctionClass("LogA", &LogA))
        .AddFunction(MakeFunctionClass("LogW", &LogW))
        .AddNamespace(messages);

    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
