/*
 * Declares to Lua the core GUI framework: insets value types, the widget and window hierarchy, the
 * Lua-scripted widget, the tooltip helper, widget iterators, the widget manager, effects and the
 * cursor. The Ops structs are static adapters that take the object as their first argument and
 * stand in for engine members whose signatures do not suit scripts. They carry flags, masks,
 * modifiers and layers as int, cast const away where the engine needs a mutable object, and guard
 * against a nil renderer or a nil action string. DeclareFrameworkClasses registers everything into
 * the gui namespace in a fixed order. It also adds two nested namespaces, one named CBaseWidget
 * holding the iterator types and one named g_Cursor holding the cursor accessor.
 */
#include "engine/luaapi/GuiDeclarations.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/BaseWidget.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/ColorChangeEffect.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/Effect.h"
#include "engine/gui/Insets.h"
#include "engine/gui/LuaWidget.h"
#include "engine/gui/PositionChangeEffect.h"
#include "engine/gui/ToolTipHelperWidget.h"
#include "engine/gui/Widget.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetManager.h"
#include "engine/gui/Window.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/NumberConvert.h"

#include <lua.hpp>

#include <string>
#include <typeinfo>

namespace zq::lua {

namespace {

using namespace mluabind;
using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CCursor;
using gui::CEffect;
using gui::CLuaWidget;
using gui::CWidget;
using gui::CWindow;
using Id = CBaseWidget::Id;
using IntVector = misc::Vector<int>;
using FloatVector = misc::Vector<float>;

// Insets: scripts give the margins as left, top, right, bottom, while the structure keeps left,
// right, top, bottom.
template <typename T>
T NumberAt(lua_State* L, int index)
{
    // A boolean becomes 1 or 0, so true reads as 1. Anything else goes through lua_tonumber, which
    // gives 0 for values that are neither numbers nor numeric strings, and NumberTo then converts
    // the result to T.
    if (lua_isboolean(L, index))
        return lua_toboolean(L, index) ? T(1) : T(0);
    return NumberTo<T>(lua_tonumber(L, index));
}

// Reads four stack slots from first and passes them to the constructor in the order first,
// first+2, first+1, first+3. For example, script arguments (1, 2, 3, 4) reach the constructor as
// (1, 3, 2, 4).
template <typename T>
void* CreateInsets(CHost*, lua_State* L, int first)
{
    return new gui::Insets<T>(NumberAt<T>(L, first), NumberAt<T>(L, first + 2), NumberAt<T>(L, first + 1),
                              NumberAt<T>(L, first + 3));
}

// Three constructors: default, copy, and the four-number form. The four-number form is added by
// hand so that CreateInsets can reorder the numbers. The four sides are exposed as members named
// after the fields.
template <typename T>
CCl<gui::Insets<T>>& RegisterInsets(const char* name)
{
    using I = gui::Insets<T>;
    using Args = ArgList<T, T, T, T>;
    CCl<I>& cls = MakeCCl<I>(name).template Constructor<>().template Constructor<const I&>();
    // This record passes true where the radio group's record passes false; otherwise it has the
    // same shape, with ArgList matching and signature, CreateInsets<T> as the factory and kCount
    // as the argument count (four).
    cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(I), &Args::Match, &Args::Signature,
                                                           &CreateInsets<T>, nullptr, true, Args::kCount));
    return cls.Member("Left", &I::left).Member("Right", &I::right).Member("Top", &I::top).Member("Bottom", &I::bottom);
}

// Adapters registered as methods of CBaseWidget: the widget arrives as the first argument, as a
// script's self.
struct BaseWidgetOps {
    // A load inside a load of the same widget (a Load handler loading its widget or its window) is
    // refused by the load.
    static void Load(CBaseWidget* w, const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
    {
        // What the script gave is kept for the call by the binding, whatever the handlers the load runs
        // let go of.
        const gui::CWidgetLoad load(*w, element, templates);
    }
    // Drawing changes nothing a script sees; a nil renderer draws nothing.
    static void Draw(const CBaseWidget* w, graphics::CRenderer* r)
    {
        if (r)
            const_cast<CBaseWidget*>(w)->Draw(*r);
    }
    // Searches only direct children (recursive false). It shares the Lua name GetWidget with the
    // three-argument form, so the number of arguments decides which one runs.
    static CBaseWidget::WidgetPtr GetChild(const CBaseWidget* w, const Id& id) { return w->GetWidget(id, false); }
    static CBaseWidget::WidgetPtr GetWidget(const CBaseWidget* w, const Id& id, bool recursive)
    {
        return w->GetWidget(id, recursive);
    }
    // Both removal adapters are bound under the name RemoveWidget, one for a raw widget pointer
    // and one for a WidgetPtr. Each returns the engine's success flag.
    static bool RemoveWidgetPtr(CBaseWidget* w, CWidget* child) { return w->RemoveWidget(child); }
    static bool RemoveWidget(CBaseWidget* w, const CBaseWidget::WidgetPtr& child) { return w->RemoveWidget(child); }
    // Both widgets come in as references. The other widget's const is cast away because the engine
    // call takes a non-const pointer.
    static void LayChildWidgetInFront(CBaseWidget* w, CWidget& child, const CWidget& other)
    {
        w->LayChildWidgetInFront(&child, const_cast<CWidget*>(&other));
    }
    // Flag masks cross as signed ints. They are cast to unsigned on the way in and to int on the
    // way out, so a script sees the same value it set.
    static int GetFlags(const CBaseWidget* w) { return static_cast<int>(w->GetFlags()); }
    static void AddFlags(CBaseWidget* w, int mask) { w->AddFlags(static_cast<unsigned>(mask)); }
    static void RemFlags(CBaseWidget* w, int mask) { w->RemFlags(static_cast<unsigned>(mask)); }
    static void SetFlags(CBaseWidget* w, int flags) { w->SetFlags(static_cast<unsigned>(flags)); }
    // The modifier mask is cast from int to unsigned. The button and the broadcast flag pass
    // through unchanged, and the engine's handled result is returned.
    static bool OnMouseDown(CBaseWidget* w, const IntVector& p, int button, int modifiers, bool broadcast)
    {
        return w->OnMouseDown(p, button, static_cast<unsigned>(modifiers), broadcast);
    }
    static bool OnMouseUp(CBaseWidget* w, const IntVector& p, int button, int modifiers, bool broadcast)
    {
        return w->OnMouseUp(p, button, static_cast<unsigned>(modifiers), broadcast);
    }
    // Forwards the given child unchanged to the engine's SetChildFocused.
    static void SetChildFocused(CBaseWidget* w, CWidget* child) { w->SetChildFocused(child); }
    // A nil action from a script becomes an empty string, so the engine never receives a null
    // pointer.
    static void OnChildAction(CBaseWidget* w, const char* action, CWidget* sender)
    {
        w->OnChildAction(action ? action : "", sender);
    }
};

// Adapters for CWidget that carry anchors, broadcast masks and layers as ints.
struct WidgetOps {
    static void SetAnchors(CWidget* w, int anchors) { w->SetAnchors(static_cast<unsigned>(anchors)); }
    static int GetAnchors(const CWidget* w) { return static_cast<int>(w->GetAnchors()); }
    static int GetBroadcastMask(const CWidget* w) { return static_cast<int>(w->GetBroadcastMask()); }
    static int GetChildrenBroadcastMask(const CWidget* w) { return static_cast<int>(w->GetChildrenBroadcastMask()); }
    // Layers cross as ints, so that the always-on-top layer reads as LayerAlwaysOnTop (-1).
    static int GetLayer(const CWidget* w) { return static_cast<int>(w->GetLayer()); }
    // The cast mirrors GetLayer: a script passing LayerAlwaysOnTop (-1) reaches the engine as the
    // largest unsigned value.
    static void SetLayer(CWidget* w, int layer) { w->SetLayer(static_cast<unsigned>(layer)); }
    // Without a parent there is nothing to lay the widget in front of.
    static void LayInFront(CWidget* w, const CWidget& other) { w->LayInFront(const_cast<CWidget*>(&other)); }
};

// Lets CBaseWindow take its mouse-move modifiers as an int, cast to unsigned for the engine.
struct WindowOps {
    static bool OnMouseMove(CBaseWindow* w, const IntVector& p, int modifiers, bool broadcast)
    {
        return w->OnMouseMove(p, static_cast<unsigned>(modifiers), broadcast);
    }
};

// The window's own handlers, for Lua handlers that fall back on them; modifiers and characters
// cross as ints.
struct WindowSuperOps {
    // The character code is narrowed to 16 bits. For example, 65 passes unchanged, while 65601
    // keeps only its low 16 bits and arrives as 65.
    static bool OnChar(CWindow* w, int code, int modifiers, int keyData, bool broadcast)
    {
        return w->SuperOnChar(static_cast<uint16_t>(code), static_cast<unsigned>(modifiers), keyData, broadcast);
    }
    static bool OnKeyDown(CWindow* w, int code, int modifiers, int keyData, bool broadcast)
    {
        // Unlike OnChar, the key code is passed as a full int. Only the modifiers are cast.
        return w->SuperOnKeyDown(code, static_cast<unsigned>(modifiers), keyData, broadcast);
    }
    static bool OnKeyUp(CWindow* w, int code, int modifiers, int keyData, bool broadcast)
    {
        return w->SuperOnKeyUp(code, static_cast<unsigned>(modifiers), keyData, broadcast);
    }
    static bool OnMouseMove(CWindow* w, const IntVector& p, int modifiers, bool broadcast)
    {
        return w->SuperOnMouseMove(p, static_cast<unsigned>(modifiers), broadcast);
    }
    static bool OnMouseDown(CWindow* w, const IntVector& p, int button, int modifiers, bool broadcast)
    {
        return w->SuperOnMouseDown(p, button, static_cast<unsigned>(modifiers), broadcast);
    }
    static bool OnMouseUp(CWindow* w, const IntVector& p, int button, int modifiers, bool broadcast)
    {
        return w->SuperOnMouseUp(p, button, static_cast<unsigned>(modifiers), broadcast);
    }
    static bool OnDoubleClick(CWindow* w, const IntVector& p, int modifiers, bool broadcast)
    {
        return w->SuperOnDoubleClick(p, static_cast<unsigned>(modifiers), broadcast);
    }
    static bool OnMouseWheel(CWindow* w, const IntVector& p, int steps, int modifiers, bool broadcast)
    {
        return w->SuperOnMouseWheel(p, steps, static_cast<unsigned>(modifiers), broadcast);
    }
    // As in BaseWidgetOps, a nil action becomes an empty string before the window's own handler
    // runs.
    static void OnChildAction(CWindow* w, const char* action, CWidget* sender)
    {
        w->SuperOnChildAction(action ? action : "", sender);
    }
};

// Lets a Lua widget run its base drawing through a const pointer, casting the const away for the
// engine call.
struct LuaWidgetOps {
    // A nil renderer draws nothing.
    static void BaseDoDraw(const CLuaWidget* w, graphics::CRenderer* r)
    {
        if (r)
            const_cast<CLuaWidget*>(w)->BaseDoDraw(*r);
    }
};

// Cursor access for scripts. Cursor kinds cross as ints that are cast to and from
// CCursor::CursorType, so scripts pass the Cursor constants registered below.
struct CursorOps {
    static CCursor& Instance() { return CCursor::Instance(); }
    static void SetCursor(CCursor* c, int kind) { c->SetCursor(static_cast<CCursor::CursorType>(kind)); }
    static int GetCursor(CCursor* c) { return static_cast<int>(c->GetCursor()); }
    // The manager argument is ignored and the static GetKeyboardState is called instead, so the
    // function can be bound as a method of CWidgetManager and a script needs no real manager to
    // call it.
    static int GetKeyboardState(const gui::CWidgetManager*) { return static_cast<int>(gui::CWidgetManager::GetKeyboardState()); }
};

// The root of the widget classes, based on CRefCountedObj. Flag, mouse-button and modifier
// constants are published on the class so scripts can combine them for AddFlags, SetFlags and the
// mouse handlers. RemoveWidget, GetWidget and GetWidgets are each bound twice, and the binding
// picks the overload from the arguments. GetWidgets has a non-const form returning WidgetIterator
// and a const form returning ConstWidgetIterator.
CCl<CBaseWidget>& RegisterBaseWidget()
{
    using W = CBaseWidget;
    using O = BaseWidgetOps;
    return MakeCCl<CBaseWidget>("CBaseWidget")
        .Base<misc::CRefCountedObj>()
        .Constant("FlagHidden", W::FlagHidden)
        .Constant("FlagDisabled", W::FlagDisabled)
        .Constant("FlagClipDraw", W::FlagClipDraw)
        .Constant("FlagDead", W::FlagDead)
        .Constant("FlagDrawFloatRect", W::FlagDrawFloatRect)
        .Constant("LeftButton", W::LeftButton)
        .Constant("RightButton", W::RightButton)
        .Constant("MiddleButton", W::MiddleButton)
        .Constant("ShiftPressed", W::ShiftPressed)
        .Constant("ControlPressed", W::ControlPressed)
        .Constant("AltPressed", W::AltPressed)
        .Method("UpdateLayout", &W::UpdateLayout)
        .Method("UpdateLayoutOffsets", &W::UpdateLayoutOffsets)
        .Method("Update", &W::Update)
        .Method("Draw", &O::Draw)
        .Method("SetOffset", &W::SetOffset)
        .Method("GetOffset", &W::GetOffset)
        .Method("SetSize", &W::SetSize)
        .Method("GetSize", &W::GetSize)
        .Method("GetPreferredSize", &W::GetPreferredSize)
        .Method("SetInsets", &W::SetInsets)
        .Method("GetInsets", &W::GetInsets)
        .Method("SetRotation", &W::SetRotation)
        .Method("GetRotation", &W::GetRotation)
        .Method("GetPoly", &W::GetPoly)
        .Method("SetColor", &W::SetColor)
        .Method("GetColor", &W::GetColor)
        .Method("SetChildFocused", &O::SetChildFocused)
        .Method("AddWidget", &W::AddWidget)
        .Method("RemoveWidget", &O::RemoveWidgetPtr)
        .Method("RemoveWidget", &O::RemoveWidget)
        .Method("RemoveAllWidgets", &W::RemoveAllWidgets)
        .Method("GetWidget", &O::GetWidget)
        .Method("GetWidget", &O::GetChild)
        .Method("GetWidgets", static_cast<W::WidgetIterator (W::*)()>(&W::GetWidgets))
        .Method("GetWidgets", static_cast<W::ConstWidgetIterator (W::*)() const>(&W::GetWidgets))
        .Method("LayChildWidgetInFront", &O::LayChildWidgetInFront)
        .Method("AddEffect", &W::AddEffect)
        .Method("RemoveAllEffects", &W::RemoveAllEffects)
        .Method("GetId", &W::GetId)
        .Method("GetFlags", &O::GetFlags)
        .Method("AddFlags", &O::AddFlags)
        .Method("RemFlags", &O::RemFlags)
        .Method("SetFlags", &O::SetFlags)
        .Method("AdaptPos", &W::AdaptPos)
        .Method("OnChildAction", &O::OnChildAction)
        .Method("Load", &O::Load)
        .Method("OnMouseDown", &O::OnMouseDown)
        .Method("OnMouseUp", &O::OnMouseUp)
        .Method("AddToolTip", &W::AddToolTip);
}

// Adds anchors, broadcast masks and layers on top of CBaseWidget. LayerAlwaysOnTop is published as
// the literal -1, the value GetLayer returns for that layer. GetParentWidget is bound for both its
// non-const and its const overload.
CCl<CWidget>& RegisterWidget()
{
    using W = CWidget;
    using O = WidgetOps;
    return MakeCCl<CWidget>("CWidget")
        .Base<CBaseWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Constant("BroadcastOnChar", W::BroadcastOnChar)
        .Constant("BroadcastOnKeyDown", W::BroadcastOnKeyDown)
        .Constant("BroadcastOnKeyUp", W::BroadcastOnKeyUp)
        .Constant("BroadcastOnMouseMove", W::BroadcastOnMouseMove)
        .Constant("BroadcastOnMouseDrag", W::BroadcastOnMouseDrag)
        .Constant("BroadcastOnMouseDown", W::BroadcastOnMouseDown)
        .Constant("BroadcastOnMouseUp", W::BroadcastOnMouseUp)
        .Constant("BroadcastOnDoubleClick", W::BroadcastOnDoubleClick)
        .Constant("BroadcastOnMouseWheel", W::BroadcastOnMouseWheel)
        .Constant("AnchorLeft", W::AnchorLeft)
        .Constant("AnchorRight", W::AnchorRight)
        .Constant("AnchorTop", W::AnchorTop)
        .Constant("AnchorBottom", W::AnchorBottom)
        .Constant("LayerTop", W::LayerTop)
        .Constant("LayerAlwaysOnTop", -1)
        .Method("SetAnchors", &O::SetAnchors)
        .Method("GetAnchors", &O::GetAnchors)
        .Method("GetBroadcastMask", &O::GetBroadcastMask)
        .Method("GetChildrenBroadcastMask", &O::GetChildrenBroadcastMask)
        .Method("GetLayer", &O::GetLayer)
        .Method("IsFocused", &W::IsFocused)
        .Method("LayInFront", &O::LayInFront)
        .Method("SetLayer", &O::SetLayer)
        .Method("GetAbsPos", &W::GetAbsPos)
        .Method("GetParentWidget", static_cast<CBaseWidget* (W::*)()>(&W::GetParentWidget))
        .Method("GetParentWidget", static_cast<const CBaseWidget* (W::*)() const>(&W::GetParentWidget));
}

// The only constructor takes an identifier and is declared through ExplicitConstructor.
// OnMouseMove goes through WindowOps so that modifiers are taken as an int.
CCl<CBaseWindow>& RegisterBaseWindow()
{
    using W = CBaseWindow;
    return MakeCCl<CBaseWindow>("CBaseWindow")
        .Base<CBaseWidget>()
        .ExplicitConstructor<const Id&>()
        .Method("DoModal", &W::DoModal)
        .Method("EndModal", &W::EndModal)
        .Method("AddChildWindow", &W::AddChildWindow)
        .Method("RemoveChildWindow", &W::RemoveChildWindow)
        .Method("GetAbsPos", &W::GetAbsPos)
        .Method("GetParentWindow", &W::GetParentWindow)
        .Method("GetChildWindow", &W::GetChildWindow)
        .Method("OnMouseMove", &WindowOps::OnMouseMove);
}

// Two constructors: default, and an image with an identifier. The Super methods are bound to
// WindowSuperOps under names with a Super prefix.
CCl<CWindow>& RegisterWindow()
{
    using W = CWindow;
    using O = WindowSuperOps;
    return MakeCCl<CWindow>("CWindow")
        .Base<CBaseWindow>()
        .Constructor<>()
        .Constructor<const graphics::CImage&, const Id&>()
        .Method("SetCanDrag", &W::SetCanDrag)
        .Method("IsCanDrag", &W::IsCanDrag)
        .Method("HideToolTip", &W::HideToolTip)
        .Method("SuperOnChar", &O::OnChar)
        .Method("SuperOnKeyDown", &O::OnKeyDown)
        .Method("SuperOnKeyUp", &O::OnKeyUp)
        .Method("SuperOnMouseMove", &O::OnMouseMove)
        .Method("SuperOnMouseDown", &O::OnMouseDown)
        .Method("SuperOnMouseUp", &O::OnMouseUp)
        .Method("SuperOnDoubleClick", &O::OnDoubleClick)
        .Method("SuperOnMouseWheel", &O::OnMouseWheel)
        .Method("SuperOnChildAction", &O::OnChildAction);
}

// BaseDoUpdate is bound directly, while BaseDoDraw goes through LuaWidgetOps so that a nil
// renderer is skipped.
CCl<CLuaWidget>& RegisterLuaWidget()
{
    using W = CLuaWidget;
    return MakeCCl<CLuaWidget>("CLuaWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("SetLua", &W::SetLua)
        .Method("SetOverloadTable", &W::SetOverloadTable)
        .Method("GetOverloadTable", &W::GetOverloadTable)
        .Method("BaseDoUpdate", &W::BaseDoUpdate)
        .Method("BaseDoDraw", &LuaWidgetOps::BaseDoDraw);
}

} // namespace

// Registration order: insets, the widget and window classes, the tooltip helper, iterators, the
// widget manager, effects, the PtrT classes, then the cursor and its accessor.
void DeclareFrameworkClasses(NamespaceDeclaration* gui)
{
    // One class per insets element type, named FloatInsets and IntInsets.
    gui->AddClass(RegisterInsets<float>("FloatInsets")).AddClass(RegisterInsets<int>("IntInsets"));

    gui->AddClass(RegisterBaseWidget()).AddClass(RegisterWidget()).AddClass(RegisterBaseWindow());
    gui->AddClass(RegisterWindow()).AddClass(RegisterLuaWidget());
    // The tooltip helper is built with no arguments, and StopShowToolTip is its only bound method.
    gui->AddClass(MakeCCl<gui::CToolTipHelperWidget>("CToolTipHelperWidget")
                      .Base<CWidget>()
                      .Constructor<>()
                      .Method("StopShowToolTip", &gui::CToolTipHelperWidget::StopShowToolTip));
    // The iterator types go in a nested namespace that shares the name CBaseWidget with the widget
    // class, one for each iterator that GetWidgets returns.
    NamespaceDeclaration* iterators = MakeNamespaceDeclaration("CBaseWidget");
    iterators->AddClass(RegisterGenericIterator<CBaseWidget::WidgetIterator>("WidgetIteratorT"))
        .AddClass(RegisterGenericIterator<CBaseWidget::ConstWidgetIterator>("ConstWidgetIteratorT"));
    gui->AddNamespace(iterators);

    // The widget manager is registered without a constructor; scripts use it only for the keyboard
    // state.
    gui->AddClass(MakeCCl<gui::CWidgetManager>("CWidgetManager").Method("GetKeyboardState", &CursorOps::GetKeyboardState));

    // The base effect has a default constructor. The position effect takes a float vector and the
    // color effect takes a Color, each followed by two floats and a group timer pointer. Both
    // subclasses bind their own InitWidget and UpdateWidget.
    gui->AddClass(MakeCCl<CEffect>("CEffect")
                      .Constructor<>()
                      .Method("InitWidget", &CEffect::InitWidget)
                      .Method("UpdateWidget", &CEffect::UpdateWidget)
                      .Method("SetDead", &CEffect::SetDead)
                      .Method("IsDead", &CEffect::IsDead))
        .AddClass(MakeCCl<gui::CPositionChangeEffect>("CPositionChangeEffect")
                      .Base<CEffect>()
                      .Constructor<const FloatVector&, float, float, core::CGroupTimer*>()
                      .Method("InitWidget", &gui::CPositionChangeEffect::InitWidget)
                      .Method("UpdateWidget", &gui::CPositionChangeEffect::UpdateWidget))
        .AddClass(MakeCCl<gui::CColorChangeEffect>("CColorChangeEffect")
                      .Base<CEffect>()
                      .Constructor<const graphics::Color&, float, float, core::CGroupTimer*>()
                      .Method("InitWidget", &gui::CColorChangeEffect::InitWidget)
                      .Method("UpdateWidget", &gui::CColorChangeEffect::UpdateWidget));

    // Each PtrT after the class it converts to.
    gui->AddClass(RegisterPtrTClass<CEffect>("CEffectPtrT"))
        .AddClass(RegisterPtrTClass<gui::CPositionChangeEffect>("CPositionChangeEffectPtrT"))
        .AddClass(RegisterPtrTClass<gui::CColorChangeEffect>("CColorChangeEffectPtrT"))
        .AddClass(RegisterPtrTClass<CBaseWidget>("CBaseWidgetPtrT"))
        .AddClass(RegisterPtrTClass<CWidget>("CWidgetPtrT"))
        .AddClass(RegisterPtrTClass<CBaseWindow>("CBaseWindowPtrT"))
        .AddClass(RegisterPtrTClass<CWindow>("CWindowPtrT"))
        .AddClass(RegisterPtrTClass<gui::CToolTipHelperWidget>("CToolTipHelperWidgetPtrT"));

    // The cursor class has no constructor; scripts reach the singleton through g_Cursor.Instance.
    gui->AddClass(MakeCCl<CCursor>("CCursor")
                      .Constant("CursorPointer", CCursor::CursorPointer)
                      .Constant("CursorHand", CCursor::CursorHand)
                      .Constant("CursorText", CCursor::CursorText)
                      .Constant("CursorHourglass", CCursor::CursorHourglass)
                      .Constant("CursorCustom", CCursor::CursorCustom)
                      .Constant("CursorNone", CCursor::CursorNone)
                      .Method("SetCursor", &CursorOps::SetCursor)
                      .Method("SetCustomCursor", &CCursor::SetCustomCursor)
                      .Method("GetCursor", &CursorOps::GetCursor)
                      .Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled)
                      .Method("EnableCustomCursors", &CCursor::EnableCustomCursors)
                      .Method("HideCursor", &CCursor::HideCursor)
                      .Method("IsHidden", &CCursor::IsHidden)
                      .Method("GetPosition", &CCursor::GetPosition));
    // A namespace holding one function, Instance, which returns the engine's cursor singleton by
    // reference.
    NamespaceDeclaration* cursor = MakeNamespaceDeclaration("g_Cursor");
    cursor->AddFunction(MakeFunctionClass("Instance", &CursorOps::Instance));
    gui->AddNamespace(cursor);
}

} // namespace zq::lua
