/*
 * Builds the script table "qe" in one Lua host. BindQE opens a binding on the host and declares
 * the free functions. It then lets DeclareQuestModel and DeclareQuestRuntime add their classes to
 * the same namespace declaration, exports the declaration and closes the binding. The two wrappers
 * here adapt engine calls to what the binding takes: a plain function for TryAlpha, and a null
 * check for LoadSceneChild.
 */
#include "qe/luaapi/BindQE.h"

#include "engine/anim/Clip.h"
#include "engine/anim/ClipObject.h"
#include "engine/core/Settings.h"
#include "engine/graphics/Image.h"
#include "engine/gui/Window.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "qe/AlphaImageWidget.h"
#include "qe/EditorSelection.h"
#include "qe/Level.h"
#include "qe/LevelStart.h"
#include "qe/ObjectsBox.h"
#include "qe/SceneChildFactory.h"
#include "qe/SceneObject.h"

namespace qe {

namespace {

using namespace mluabind;

// Forwards the image and point to TryAlpha and returns its answer unchanged.
bool TryAlphaOf(zq::graphics::CImage image, int x, int y)
{
    return TryAlpha(image, x, y);
}

// The child is the caller's: its pointer's reference goes to the script's value, which lets go of it
// when collected.
boost::intrusive_ptr<CBaseSceneObject> LoadSceneChild_(const zq::core::CSettingsGroup* element, bool stateOnly)
{
    // A nil node from a script gives nil back without reaching the loader.
    if (!element)
        return nullptr;
    // LoadSceneChild takes a non-const group, while scripts hold the nodes they read as const.
    return LoadSceneChild(const_cast<zq::core::CSettingsGroup*>(element), stateOnly);
}

} // namespace

void BindQE(zq::lua::CLua& lua)
{
    // Everything up to EndBinding runs with this host open for binding: GuiBase, reached from
    // DeclareQuestRuntime, asks CHost::GetBindingHost which GUI classes the host already has.
    CHost::BeginBinding(&lua);
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("qe");
    // StringFormat is registered four times under one name; each static_cast picks one overload,
    // since the address of an overloaded function has no single type without it.
    ns->AddFunction(MakeFunctionClass("StartLevel", &StartLevel))
        .AddFunction(MakeFunctionClass("OnClose", &OnClose))
        .AddFunction(MakeFunctionClass("FindObjectInventCondition", &FindObjectInventCondition))
        .AddFunction(MakeFunctionClass("FindObjectCursorInventState", &FindObjectCursorInventState))
        .AddFunction(MakeFunctionClass("Clip_GetObjectById", &Clip_GetObjectById))
        .AddFunction(MakeFunctionClass("GetClipTime", &GetClipTime))
        .AddFunction(MakeFunctionClass("TryAlpha", &TryAlphaOf))
        .AddFunction(MakeFunctionClass(
            "StringFormat", static_cast<std::wstring (*)(const std::wstring&, int)>(&StringFormat)))
        .AddFunction(MakeFunctionClass(
            "StringFormat", static_cast<std::wstring (*)(const std::wstring&, int, int)>(&StringFormat)))
        .AddFunction(MakeFunctionClass(
            "StringFormat", static_cast<std::wstring (*)(const std::wstring&, int, int, int)>(&StringFormat)))
        .AddFunction(MakeFunctionClass(
            "StringFormat", static_cast<std::wstring (*)(const std::wstring&, const std::wstring&)>(&StringFormat)))
        .AddFunction(MakeFunctionClass("ReplaceDollarByS", &ReplaceDollarByS))
        .AddFunction(MakeFunctionClass("LoadSceneChild_", &LoadSceneChild_))
        .AddFunction(MakeFunctionClass("SincSelection", &SincSelection))
        .AddFunction(MakeFunctionClass("SincGroupSelection", &SincGroupSelection))
        .AddFunction(MakeFunctionClass("IntToIntTreeNode", &IntToIntTreeNode));
    DeclareQuestModel(ns);
    DeclareQuestRuntime(ns);
    lua.ExportDeclarations(ns);
    CHost::EndBinding();
}

} // namespace qe
