/*
 * Registers the Lua classes for the extra GUI widgets, so scripts can construct them and call
 * their methods. Each Register function starts a class description with MakeCCl, names CWidget as
 * its base, lists its constructors and methods, and returns it for adding. Most constructors come
 * from Constructor<> templates. The radio group's is built by hand from an ArgList matcher and the
 * CreateRadioGroup factory, because only some of the script's arguments reach the widget.
 * DeclareExtraWidgetClasses adds every class to the namespace it is given, most of them followed
 * by a PtrT class of the same widget type.
 */
#include "engine/luaapi/GuiDeclarations.h"

#include "engine/anim/Clip.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/gui/extra/CheckboxWidget.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/FlashWidget.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/gui/extra/RadioButtonGroupWidget.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/gui/extra/TabWidget.h"
#include "engine/gui/extra/TableWidget.h"
#include "engine/gui/extra/ToolbarWidget.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/Binding.h"
#include "engine/media/Flash.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace zq::lua {

namespace {

using namespace mluabind;
using graphics::CFont;
using graphics::CImage;
using gui::CCheckboxWidget;
using gui::CClipWidget;
using gui::CFlashWidget;
using gui::CProgressBarWidget;
using gui::CRadioButtonGroupWidget;
using gui::CSliderWidget;
using gui::CTableWidget;
using gui::CTabWidget;
using gui::CToolbarWidget;
using gui::CWidget;
using Id = CWidget::Id;


// The radio group's constructor takes the check box's leading arguments and ignores them: its
// buttons come from its settings.
struct RadioGroupArgs {
    // The strings and the font are matched only by type, so that a call with this six-argument
    // form resolves to this constructor; their values never reach the widget.
    RadioGroupArgs(const std::wstring&, const std::wstring&, const CFont*, const Id& id, unsigned layer, int mask)
        : id(id), layer(layer), mask(mask)
    {
    }
    // Identifier, layer and mask are forwarded to CRadioButtonGroupWidget in that order; they are
    // the only arguments that survive.
    Id id;
    unsigned layer;
    int mask;
};
using RadioGroupArgList = ArgList<const std::wstring&, const std::wstring&, const CFont*, const Id&, unsigned, int>;

// Factory stored in the hand-built constructor record. It reads the arguments from the Lua stack
// starting at index first into a RadioGroupArgs. When Create returns null, no widget is made and
// null is returned. The unique_ptr frees the holder on both paths, after its three values have
// been copied into the new widget.
void* CreateRadioGroup(CHost*, lua_State* L, int first)
{
    std::unique_ptr<RadioGroupArgs> args(RadioGroupArgList::Create<RadioGroupArgs>(L, first));
    return args ? new CRadioButtonGroupWidget(args->id, args->layer, args->mask) : nullptr;
}

// One constructor: two images, a font, a text, then the identifier, layer and mask tail that ends
// the constructors of most widgets in this file.
CCl<CCheckboxWidget>& RegisterCheckboxWidget()
{
    using W = CCheckboxWidget;
    return MakeCCl<CCheckboxWidget>("CCheckboxWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CImage&, CFont*, const std::wstring&, const Id&, unsigned, int>()
        .Method("Check", &W::Check)
        .Method("IsChecked", &W::IsChecked)
        .Method("SetUnspecifiedState", &W::SetUnspecifiedState)
        .Method("OnCheckChanged", &W::OnCheckChanged);
}

// The constructor takes two images before the identifier, layer and mask. Value access and
// OnValueChanged are bound straight to the widget's members.
CCl<CSliderWidget>& RegisterSliderWidget()
{
    using W = CSliderWidget;
    return MakeCCl<CSliderWidget>("CSliderWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CImage&, const Id&, unsigned, int>()
        .Method("SetValue", &W::SetValue)
        .Method("GetValue", &W::GetValue)
        .Method("OnValueChanged", &W::OnValueChanged);
}

// The class is built in two steps: the class reference is kept so that a hand-made constructor
// record can be attached before the methods are chained on.
CCl<CRadioButtonGroupWidget>& RegisterRadioGroupWidget()
{
    using W = CRadioButtonGroupWidget;
    CCl<W>& cls = MakeCCl<W>("CRadioButtonGroupWidget").Base<CWidget>();
    // The record carries the widget's type id, the ArgList's Match and Signature for choosing this
    // overload by its arguments, CreateRadioGroup as the factory, and kCount as the argument count
    // (six).
    cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(W), &RadioGroupArgList::Match,
                                                           &RadioGroupArgList::Signature, &CreateRadioGroup, nullptr,
                                                           false, RadioGroupArgList::kCount));
    // The methods go on the same class reference that received the constructor, so the returned
    // class carries both.
    return cls.Method("GetChecked", &W::GetChecked)
        .Method("Check", &W::Check)
        .Method("OnChangeChecked", &W::OnChangeChecked);
}

// Two constructors: one with no arguments and one with identifier, layer and mask. The number of
// arguments a script passes chooses between them.
CCl<CProgressBarWidget>& RegisterProgressBarWidget()
{
    using W = CProgressBarWidget;
    return MakeCCl<CProgressBarWidget>("CProgressBarWidget")
        .Base<CWidget>()
        .Constructor<>()
        .Constructor<const Id&, unsigned, int>()
        .Method("SetImages", &W::SetImages)
        .Method("SetValue", &W::SetValue);
}

// Takes only the identifier, layer and mask; scripts reach the clip through GetClip.
CCl<CClipWidget>& RegisterClipWidget()
{
    return MakeCCl<CClipWidget>("CClipWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("GetClip", &CClipWidget::GetClip);
}

// The table widget is built empty from identifier, layer and mask. Rows, cells and the selection
// are then handled through the methods below.
CCl<CTableWidget>& RegisterTableWidget()
{
    using W = CTableWidget;
    return MakeCCl<CTableWidget>("CTableWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("GetCell", static_cast<CWidget* (W::*)(int, int)>(&W::GetCell))
        .Method("GetCell", static_cast<const CWidget* (W::*)(int, int) const>(&W::GetCell))
        .Method("LoadRow", &CTableWidget::LoadRow)
        .Method("FitCells", &W::FitCells)
        .Method("GetCellsCount", &W::GetCellsCount)
        .Method("ClearTable", &W::ClearTable)
        .Method("SelectRow", &W::SelectRow)
        .Method("GetSelectedRow", &W::GetSelectedRow);
}

// Panels are reached by index or by identifier through the two GetPanelContent overloads, which
// are picked by static_cast.
CCl<CTabWidget>& RegisterTabWidget()
{
    using W = CTabWidget;
    return MakeCCl<CTabWidget>("CTabWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("EnumPanels", &W::EnumPanels)
        .Method("SelectPanel", &W::SelectPanel)
        .Method("GetSelectedPanel", &W::GetSelectedPanel)
        .Method("GetPanelContent", static_cast<CWidget* (W::*)(int) const>(&W::GetPanelContent))
        .Method("GetPanelContent", static_cast<CWidget* (W::*)(const Id&) const>(&W::GetPanelContent));
}

// The constructor's fourth argument is the fixed-capacity char string type aliased as Sound.
// GetFlash is bound for both its non-const and its const overload.
CCl<CFlashWidget>& RegisterFlashWidget()
{
    using W = CFlashWidget;
    using Sound = String<char, 88>;
    return MakeCCl<CFlashWidget>("CFlashWidget")
        .Base<CWidget>()
        .Constructor<const std::wstring&, unsigned, unsigned, const Sound&, const Id&, unsigned, int>()
        .Method("LoadMovie", &W::LoadMovie)
        .Method("GetFlash", static_cast<graphics::CFlash& (W::*)()>(&W::GetFlash))
        .Method("GetFlash", static_cast<const graphics::CFlash& (W::*)() const>(&W::GetFlash));
}

} // namespace

// Adds the classes by chaining AddClass on the namespace. Each of the first seven widget classes
// is directly followed by its PtrT class.
void DeclareExtraWidgetClasses(NamespaceDeclaration* gui)
{
    gui->AddClass(RegisterCheckboxWidget())
        .AddClass(RegisterPtrTClass<CCheckboxWidget>("CCheckboxWidgetPtrT"))
        .AddClass(RegisterSliderWidget())
        .AddClass(RegisterPtrTClass<CSliderWidget>("CSliderWidgetPtrT"))
        .AddClass(RegisterRadioGroupWidget())
        .AddClass(RegisterPtrTClass<CRadioButtonGroupWidget>("CRadioButtonGroupWidgetPtrT"))
        .AddClass(RegisterProgressBarWidget())
        .AddClass(RegisterPtrTClass<CProgressBarWidget>("CProgressBarWidgetPtrT"))
        .AddClass(RegisterClipWidget())
        .AddClass(RegisterPtrTClass<CClipWidget>("CClipWidgetPtrT"))
        .AddClass(RegisterTableWidget())
        .AddClass(RegisterPtrTClass<CTableWidget>("CTableWidgetPtrT"))
        .AddClass(RegisterTabWidget())
        .AddClass(RegisterPtrTClass<CTabWidget>("CTabWidgetPtrT"))
        // Flash widgets and toolbars have no PtrT class; toolbars come from templates only.
        .AddClass(RegisterFlashWidget())
        .AddClass(MakeCCl<CToolbarWidget>("CToolbarWidget").Base<CWidget>());
}

} // namespace zq::lua
