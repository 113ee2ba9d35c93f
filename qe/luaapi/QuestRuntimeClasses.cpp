/*
 * Declares the quest runtime to Lua: the scene, objects-box and alpha-image widgets, the cursor,
 * effects, the objects box with its items, CLuaThreadManager and CQuestData. Widget classes get
 * their GUI base through GuiBase, which first checks that the binding host has that base. Four
 * objects are reached through tables named g_Cursor, g_EffectsList, g_LuaThreadManager and
 * g_QuestData, each holding one Instance function. Small wrappers adapt box lookups, level
 * creation and data loading to what the binding accepts.
 */
#include "qe/luaapi/BindQE.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/LuaWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "qe/AlphaEffect.h"
#include "qe/AlphaImageWidget.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/Level.h"
#include "qe/LuaThreadManager.h"
#include "qe/ObjectsBox.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/QuestData.h"
#include "qe/SceneObject.h"
#include "qe/SceneWidget.h"

#include <optional>

namespace qe {

namespace {

using namespace mluabind;
using zq::misc::Vector;
using BoxIterator = zq::misc::CGenericIterator<CObjectsBox::ObjectsList>;
using ConstBoxIterator = zq::misc::CConstGenericIterator<CObjectsBox::ObjectsList>;

// Gathers the box adapters as static functions: GetObjects and GetConstObjects wrap the address of
// the list the box returns rather than a copy of it.
struct BoxOps {
    static BoxIterator GetObjects(CObjectsBox* box) { return BoxIterator(&box->GetObjects()); }
    static ConstBoxIterator GetConstObjects(const CObjectsBox* box) { return ConstBoxIterator(&box->GetObjects()); }
    // A copy of the item, nil past the last: the item's place in the box goes with Clear or
    // RemoveObject, while a copy holds the object and its state itself.
    static std::optional<BoxItem> GetObject(CObjectsBox* box, unsigned index)
    {
        const BoxItem* item = box->GetObject(index);
        return item ? std::optional<BoxItem>(*item) : std::nullopt;
    }
};

// A level is made for its caller: the holder class keeps it alive in Lua.
boost::intrusive_ptr<CLevel> CreateLevel(const CQuestData* data, const char* id)
{
    // A nil id from a script arrives as null and is passed on as an empty string rather than a
    // null pointer.
    return data->CreateLevel(id ? id : "");
}

void LoadQuestData(CQuestData* data)
{
    // Gives the binding a plain function with the data as its only argument; anything Load returns
    // is not passed on.
    data->Load();
}

// Each Instance function returns, by reference, what its class's Instance gives; these functions
// are bound in the g_ tables near the end of DeclareQuestRuntime, not as class methods.
CCursor& CursorInstance()
{
    return CCursor::Instance();
}
CEffectsList& EffectsListInstance()
{
    return CEffectsList::Instance();
}
CLuaThreadManager& ThreadManagerInstance()
{
    return CLuaThreadManager::Instance();
}
CQuestData& QuestDataInstance()
{
    return CQuestData::Instance();
}

// The widget classes derive from the GUI namespace's classes when the host has them (the engine's
// API is bound first); a host without them gets the quest classes alone rather than a base that
// cannot be found.
template <typename B, typename T>
CCl<T>& GuiBase(CCl<T>& cls)
{
    // With no binding open the host is null, and the class is declared without a base.
    CHost* host = CHost::GetBindingHost();
    // The lookup uses the C++ type's typeid name, so the base counts as present only if it was
    // bound under that same type.
    if (host && host->FindClassByTypeName(typeid(B).name()))
        cls.template Base<B>();
    return cls;
}

// Wraps one function in a table of its own, which is how scripts reach each singleton.
NamespaceDeclaration* Singleton(const char* name, GenericFunction* instance)
{
    NamespaceDeclaration* table = MakeNamespaceDeclaration(name);
    table->AddFunction(instance);
    return table;
}

} // namespace

void DeclareQuestRuntime(NamespaceDeclaration* qe)
{
    using S = CSceneWidget;
    // Two constructors: a default one, and one taking a string, a flag and a settings node.
    qe->AddClass(GuiBase<zq::gui::CWidget>(MakeCCl<S>("CSceneWidget"))
                     .Constructor<>()
                     .Constructor<const std::string&, bool, const zq::core::CSettingsGroup*>()
                     .Method("SetScene", &S::SetScene)
                     .Method("GetScene", &S::GetScene)
                     .Method("CloseChildScenes", &S::CloseChildScenes)
                     .Method("CloseChildSceneById", &S::CloseChildSceneById)
                     .Method("GetSceneId", &S::GetSceneId)
                     .Method("RunMouseCickScript", &S::RunMouseCickScript)
                     .Method("RunIventoryClickScript", &S::RunIventoryClickScript)
                     .Method("OnMouseDown", &S::OnMouseDown)
                     .Method("OnMouseUp", &S::OnMouseUp)
                     .Method("SetInitPos", &S::SetInitPos)
                     .Method("GetInitPos", &S::GetInitPos)
                     .Method("SetWorldInitPos", &S::SetWorldInitPos)
                     .Method("GetWorldInitPos", &S::GetWorldInitPos)
                     .Method("SetCloseButtonText", &S::SetCloseButtonText)
                     .Method("UpdateCloseButtonPos", &S::UpdateCloseButtonPos)
                     .Method("IsDead", &S::IsDead)
                     .Method("DisableCloseButton", &S::DisableCloseButton)
                     .Method("GetCloseButton", &S::GetCloseButton));
    // ClearScriptCache goes into a table of the class's name as a function rather than a method,
    // so scripts call it without a widget.
    NamespaceDeclaration* sceneWidgetTable = MakeNamespaceDeclaration("CSceneWidget");
    sceneWidgetTable->AddFunction(MakeFunctionClass("ClearScriptCache", &S::ClearScriptCache));
    qe->AddNamespace(sceneWidgetTable);

    // Takes CLuaWidget as its base when the host has it, and declares only a default constructor.
    qe->AddClass(GuiBase<zq::gui::CLuaWidget>(MakeCCl<CObjectsBoxWidget>("CObjectsBoxWidget")).Constructor<>());
    // The two constructors differ in the first argument, a string or an image; each is followed by
    // a string and two ints.
    qe->AddClass(GuiBase<zq::gui::CImageWidget>(MakeCCl<CAlphaImageWidget>("CAlphaImageWidget"))
                     .Constructor<const std::string&, const std::string&, int, int>()
                     .Constructor<const zq::graphics::CImage&, const std::string&, int, int>());

    // Scripts can construct a cursor of their own here, besides reaching the shared one through
    // g_Cursor.
    qe->AddClass(MakeCCl<CCursor>("CCursor")
                     .Constructor<>()
                     .Method("Draw", &CCursor::Draw)
                     .Method("ClearCursor", &CCursor::ClearCursor)
                     .Method("SetCursorObject", &CCursor::SetCursorObject)
                     .Method("GetCursorObject", &CCursor::GetCursorObject)
                     .Method("SetWorkAreaSize", &CCursor::SetWorkAreaSize)
                     .Method("SetWorkAreaOffset", &CCursor::SetWorkAreaOffset)
                     .Method("SetIsDrag", &CCursor::SetIsDrag)
                     .Method("GetIsDrag", &CCursor::GetIsDrag)
                     .Method("SetShowHints", &CCursor::SetShowHints)
                     .Method("GetShowHints", &CCursor::GetShowHints)
                     .Method("SetHintOffset", &CCursor::SetHintOffset)
                     .Method("GetHintOffset", &CCursor::GetHintOffset)
                     .Method("SetHintText", &CCursor::SetHintText)
                     .Method("GetHintText", &CCursor::GetHintText)
                     .Method("SetCursorObjectScale", &CCursor::SetCursorObjectScale)
                     .Method("SetObjectOffset", &CCursor::SetObjectOffset)
                     .Method("SetPreObjectOffset", &CCursor::SetPreObjectOffset)
                     .Method("SetPreObject", &CCursor::SetPreObject)
                     .Method("SetObjectWidth", &CCursor::SetObjectWidth)
                     .Method("SetHintFont", &CCursor::SetHintFont)
                     .Method("SetDisableHints", &CCursor::SetDisableHints)
                     .Method("GetDisableHints", &CCursor::GetDisableHints));

    qe->AddClass(MakeCCl<CBaseEffect>("CBaseEffect").Constructor<>());
    // The constructor takes the object as an intrusive_ptr and the timer as a raw pointer;
    // CAlphaEffect is added after CBaseEffect, the base it names.
    qe->AddClass(MakeCCl<CAlphaEffect>("CAlphaEffect")
                     .Base<CBaseEffect>()
                     .Constructor<boost::intrusive_ptr<CBaseSceneObject>, bool, bool, float, zq::core::CGroupTimer*>());
    qe->AddClass(MakeCCl<CEffectsList>("CEffectsList")
                     .Constructor<>()
                     .Method("Update", &CEffectsList::Update)
                     .Method("AddEffect", &CEffectsList::AddEffect)
                     .Method("Clear", &CEffectsList::Clear));

    // A box item is built from a CBaseSceneObject pointer and a CSceneObject pointer, and both of
    // its fields are exposed as members.
    qe->AddClass(MakeCCl<BoxItem>("BoxItem")
                     .Constructor<CBaseSceneObject*, CSceneObject*>()
                     .Member("Item", &BoxItem::Item)
                     .Member("InventState", &BoxItem::InventState));
    // GetObject goes through BoxOps, which returns a copy or nil; the two GetObjects registrations
    // share one name, one for a mutable box and one for a const box.
    qe->AddClass(MakeCCl<CObjectsBox>("CObjectsBox")
                     .Constructor<>()
                     .Method("RemoveObject", &CObjectsBox::RemoveObject)
                     .Method("InsertObject", &CObjectsBox::InsertObject)
                     .Method("EnumObjects", &CObjectsBox::EnumObjects)
                     .Method("Clear", &CObjectsBox::Clear)
                     .Method("FindObjectInBox", &CObjectsBox::FindObjectInBox)
                     .Method("SetItemNextState", &CObjectsBox::SetItemNextState)
                     .Method("SetItemStateById", &CObjectsBox::SetItemStateById)
                     .Method("GetObject", &BoxOps::GetObject)
                     .Method("GetObjects", &BoxOps::GetObjects)
                     .Method("GetObjects", &BoxOps::GetConstObjects));
    // Holds the iterator classes that GetObjects returns.
    NamespaceDeclaration* boxTable = MakeNamespaceDeclaration("CObjectsBox");
    boxTable->AddClass(RegisterGenericIterator<BoxIterator>("ObjectsListIteratorT"))
        .AddClass(RegisterGenericIterator<ConstBoxIterator>("ConstObjectsListIteratorT"));
    qe->AddNamespace(boxTable);

    // No constructor is declared for this class or for CQuestData below, unlike CCursor and
    // CEffectsList, so scripts reach them only through their Instance tables.
    qe->AddClass(MakeCCl<CLuaThreadManager>("CLuaThreadManager")
                     .Method("Clear", &CLuaThreadManager::Clear)
                     .Method("SetLua", &CLuaThreadManager::SetLua)
                     .Method("SetTimer", &CLuaThreadManager::SetTimer)
                     .Method("Error", &CLuaThreadManager::Error)
                     .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime));
    // Load and CreateLevel both go through the wrappers above.
    qe->AddClass(MakeCCl<CQuestData>("CQuestData").Method("Load", &LoadQuestData).Method("CreateLevel", &CreateLevel));

    qe->AddNamespace(Singleton("g_Cursor", MakeFunctionClass("Instance", &CursorInstance)))
        .AddNamespace(Singleton("g_EffectsList", MakeFunctionClass("Instance", &EffectsListInstance)))
        .AddNamespace(Singleton("g_LuaThreadManager", MakeFunctionClass("Instance", &ThreadManagerInstance)))
        .AddNamespace(Singleton("g_QuestData", MakeFunctionClass("Instance", &QuestDataInstance)));

    // Registers a PtrT class for each of the seven runtime types listed.
    qe->AddClass(RegisterPtrTClass<CAlphaImageWidget>("CAlphaImageWidgetPtrT"))
        .AddClass(RegisterPtrTClass<CCursor>("CCursorPtrT"))
        .AddClass(RegisterPtrTClass<CAlphaEffect>("CAlphaEffectPtrT"))
        .AddClass(RegisterPtrTClass<CBaseEffect>("CBaseEffectPtrT"))
        .AddClass(RegisterPtrTClass<CObjectsBox>("CObjectsBoxPtrT"))
        .AddClass(RegisterPtrTClass<CObjectsBoxWidget>("CObjectsBoxWidgetPtrT"))
        .AddClass(RegisterPtrTClass<CSceneWidget>("CSceneWidgetPtrT"));
}

} // namespace qe
