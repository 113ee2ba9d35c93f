#include "engine/luaapi/GuiDeclarations.h"

#include "engine/anim/Clip.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/gui/extra/CheckboxWidget.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/gui/extra/RadioButtonGroupWidget.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/lua/binding/ArgList.h"
#include "engine/lua/binding/Binding.h"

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
using gui::CProgressBarWidget;
using gui::CRadioButtonGroupWidget;
using gui::CSliderWidget;
using gui::CWidget;
using Id = CWidget::Id;

// The radio group's constructor takes the check box's leading arguments and ignores them: its
// buttons come from its settings.
struct RadioGroupArgs {
    RadioGroupArgs(const std::wstring&, const std::wstring&, const CFont*, const Id& id, unsigned layer, int mask)
        : id(id), layer(layer), mask(mask)
    {
    }
    Id id;
    unsigned layer;
    int mask;
};
using RadioGroupArgList = ArgList<const std::wstring&, const std::wstring&, const CFont*, const Id&, unsigned, int>;

void* CreateRadioGroup(CHost*, lua_State* L, int first)
{
    std::unique_ptr<RadioGroupArgs> args(RadioGroupArgList::Create<RadioGroupArgs>(L, first));
    return args ? new CRadioButtonGroupWidget(args->id, args->layer, args->mask) : nullptr;
}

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

CCl<CRadioButtonGroupWidget>& RegisterRadioGroupWidget()
{
    using W = CRadioButtonGroupWidget;
    CCl<W>& cls = MakeCCl<W>("CRadioButtonGroupWidget").Base<CWidget>();
    cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(W), &RadioGroupArgList::Match,
                                                           &RadioGroupArgList::Signature, &CreateRadioGroup, nullptr,
                                                           false, RadioGroupArgList::kCount));
    return cls.Method("GetChecked", &W::GetChecked)
        .Method("Check", &W::Check)
        .Method("OnChangeChecked", &W::OnChangeChecked);
}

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

CCl<CClipWidget>& RegisterClipWidget()
{
    return MakeCCl<CClipWidget>("CClipWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("GetClip", &CClipWidget::GetClip);
}

} // namespace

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
        .AddClass(RegisterPtrTClass<CClipWidget>("CClipWidgetPtrT"));
}

} // namespace zq::lua
