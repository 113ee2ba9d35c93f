/*
 * Builds the Lua namespace zq.gui and exports it into a Lua host. Constants are declared first,
 * then the class groups from the Declare functions of the other GUI binding files. The whole tree
 * is exported in one call, and every declaration is made between CHost::BeginBinding and
 * CHost::EndBinding.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetManager.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/GuiDeclarations.h"

namespace zq::lua {

namespace {

using namespace mluabind;

// Stores the value as a double and returns the namespace so calls can be chained.
NamespaceDeclaration& AddNumber(NamespaceDeclaration& ns, const char* name, int value)
{
    return ns.AddConstant(MakeConstant(name, static_cast<double>(value)));
}

// Publishes the text-justify values and the engine key codes as numbers named after their
// enumerators.
void DeclareConstants(NamespaceDeclaration* gui)
{
    AddNumber(*gui, "JustifyLeft", gui::JustifyLeft);
    AddNumber(*gui, "JustifyCenterH", gui::JustifyCenterH);
    AddNumber(*gui, "JustifyRight", gui::JustifyRight);
    AddNumber(*gui, "JustifyTop", gui::JustifyTop);
    AddNumber(*gui, "JustifyCenterV", gui::JustifyCenterV);
    AddNumber(*gui, "JustifyBottom", gui::JustifyBottom);
    struct Key {
        const char* name;
        gui::EngineKeyCode code;
    };
    // Static const, so the name and code pairs are built once and reused on each call.
    static const Key kKeys[] = {
        {"ZQ_NONE", gui::ZQ_NONE},     {"ZQ_LEFT", gui::ZQ_LEFT},     {"ZQ_RIGHT", gui::ZQ_RIGHT},
        {"ZQ_UP", gui::ZQ_UP},         {"ZQ_DOWN", gui::ZQ_DOWN},     {"ZQ_HOME", gui::ZQ_HOME},
        {"ZQ_END", gui::ZQ_END},       {"ZQ_PGUP", gui::ZQ_PGUP},     {"ZQ_PGDOWN", gui::ZQ_PGDOWN},
        {"ZQ_INSERT", gui::ZQ_INSERT}, {"ZQ_DELETE", gui::ZQ_DELETE}, {"ZQ_SPACE", gui::ZQ_SPACE},
        {"ZQ_BACK", gui::ZQ_BACK},     {"ZQ_RETURN", gui::ZQ_RETURN}, {"ZQ_TAB", gui::ZQ_TAB},
        {"ZQ_ESC", gui::ZQ_ESC},       {"ZQ_F1", gui::ZQ_F1},         {"ZQ_F2", gui::ZQ_F2},
        {"ZQ_F3", gui::ZQ_F3},         {"ZQ_F4", gui::ZQ_F4},         {"ZQ_F5", gui::ZQ_F5},
        {"ZQ_F6", gui::ZQ_F6},         {"ZQ_F7", gui::ZQ_F7},         {"ZQ_F8", gui::ZQ_F8},
        {"ZQ_F9", gui::ZQ_F9},         {"ZQ_F10", gui::ZQ_F10},       {"ZQ_F11", gui::ZQ_F11},
        {"ZQ_F12", gui::ZQ_F12},       {"ZQ_OEM_2", gui::ZQ_OEM_2},
    };
    // Each key code is converted to int by the call and then stored as a double by AddNumber.
    for (const Key& key : kKeys)
        AddNumber(*gui, key.name, key.code);
}

} // namespace

// Binding starts before any declaration and ends after the export, so all the classes are declared
// for this host.
void BindGuiModule(CLua& lua)
{
    CHost::BeginBinding(&lua);
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("gui");
    DeclareConstants(ns);
    DeclareFrameworkClasses(ns);
    DeclareWidgetClasses(ns);
    DeclareEditorWidgetClasses(ns);
    DeclareTreeWidgetClasses(ns);
    // The gui namespace is nested in a root named zq, so scripts reach its contents under zq.gui.
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
