/*
 * Exposes seven GUI widget classes to Lua: image, label, button, combo box, edit, scroll and list,
 * each declared with CWidget as its base. Each Register function chains MakeCCl calls that add
 * constructors, enum constants and methods, then returns the finished class record by reference.
 * DeclareWidgetClasses adds each record to the gui namespace declaration, followed by a pointer
 * class built with RegisterPtrTClass. It then hands the same namespace to
 * DeclareExtraWidgetClasses. Where a widget method takes an enum, a small Ops struct accepts a
 * plain int from the script and casts it before forwarding.
 */
#include "engine/luaapi/GuiDeclarations.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Insets.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/lua/binding/Binding.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;
using graphics::CFont;
using graphics::CImage;
using graphics::Color;
using gui::CButtonWidget;
using gui::CComboBoxWidget;
using gui::CEditWidget;
using gui::CImageWidget;
using gui::CLabelWidget;
using gui::CListWidget;
using gui::CScrollWidget;
using gui::CWidget;
using Id = CWidget::Id;
using Name = String<char, 88>;

// Scripts pass enum values as plain numbers, so these adapters take ints, cast them and call the
// widget's own method.
struct ImageWidgetOps {
    // The script is expected to pass one of the four Stretch constants registered on CImageWidget
    // below. The int is cast to StretchType as it stands.
    static void SetStretchType(CImageWidget* w, int type) { w->SetStretchType(static_cast<CImageWidget::StretchType>(type)); }
};

struct LabelWidgetOps {
    // Takes two numbers, horizontal first and vertical second, and casts them to
    // gui::JustificationH and gui::JustificationV in that order.
    static void SetJustifications(CLabelWidget* w, int h, int v)
    {
        w->SetJustifications(static_cast<gui::JustificationH>(h), static_cast<gui::JustificationV>(v));
    }
};

// Base<CWidget> gives scripts the CWidget methods on an image widget as well.
CCl<CImageWidget>& RegisterImageWidget()
{
    using W = CImageWidget;
    // An image widget is built from an image name or from a CImage. Both forms end with an Id, an
    // unsigned and an int, as does every non-default widget constructor in this file. The
    // static_casts pick single overloads: the two SetImage forms by argument type, and the two
    // GetImage forms by constness.
    return MakeCCl<CImageWidget>("CImageWidget")
        .Base<CWidget>()
        .Constructor<const Name&, const Id&, unsigned, int>()
        .Constructor<const graphics::CImage&, const Id&, unsigned, int>()
        .Constant("StretchMaximum", W::StretchMaximum)
        .Constant("StretchProportional", W::StretchProportional)
        .Constant("StretchOnlyDecrease", W::StretchOnlyDecrease)
        .Constant("StretchNo", W::StretchNo)
        .Method("SetImage", static_cast<void (W::*)(const Name&)>(&W::SetImage))
        .Method("SetImage", static_cast<void (W::*)(const graphics::CImage&)>(&W::SetImage))
        .Method("GetImage", static_cast<graphics::CImage& (W::*)()>(&W::GetImage))
        .Method("GetImage", static_cast<const graphics::CImage& (W::*)() const>(&W::GetImage))
        .Method("SetStretchType", &ImageWidgetOps::SetStretchType)
        .Method("GetStretchType", &W::GetStretchType);
}

// The label is the only widget here with a default constructor.
CCl<CLabelWidget>& RegisterLabelWidget()
{
    using W = CLabelWidget;
    // Besides the default form, a label takes a font pointer and wide text before the common
    // trailing arguments. SetJustifications goes through LabelWidgetOps so that scripts can pass
    // numbers.
    return MakeCCl<CLabelWidget>("CLabelWidget")
        .Base<CWidget>()
        .Constructor<>()
        .Constructor<graphics::CFont*, const std::wstring&, const Id&, unsigned, int>()
        .Method("ResizeToFitText", &W::ResizeToFitText)
        .Method("SetText", &W::SetText)
        .Method("FitText", &W::FitText)
        .Method("GetText", &W::GetText)
        .Method("SetJustifications", &LabelWidgetOps::SetJustifications)
        .Method("SetFontScale", &W::SetFontScale)
        .Method("SetWordBreak", &W::SetWordBreak)
        .Method("GetWordBreak", &W::GetWordBreak);
}

// The button's constructor takes a CLabelWidget::Ptr, a type that DeclareWidgetClasses registers
// earlier as CLabelWidgetPtrT.
CCl<CButtonWidget>& RegisterButtonWidget()
{
    using W = CButtonWidget;
    // Besides the getters and setters, the four State constants are published. OnButtonPressed and
    // OnMouseMove are bound as ordinary methods, so a script can call them directly.
    return MakeCCl<CButtonWidget>("CButtonWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CLabelWidget::Ptr&, const Id&, unsigned, int>()
        .Constant("StateNormal", W::StateNormal)
        .Constant("StateOver", W::StateOver)
        .Constant("StatePressed", W::StatePressed)
        .Constant("StateDisabled", W::StateDisabled)
        .Method("SetText", &W::SetText)
        .Method("GetText", &W::GetText)
        .Method("SetLabelColor", &W::SetLabelColor)
        .Method("GetButtonState", &W::GetButtonState)
        .Method("GetButtonStateInt", &W::GetButtonStateInt)
        .Method("DisableButton", &W::DisableButton)
        .Method("OnButtonPressed", &W::OnButtonPressed)
        .Method("OnMouseMove", &W::OnMouseMove);
}

// The combo box is built from the common trailing arguments alone, with no image or font.
CCl<CComboBoxWidget>& RegisterComboBoxWidget()
{
    using W = CComboBoxWidget;
    // The line methods (add, get, find, set, remove, select) are bound straight to the widget
    // members, with no adapter.
    return MakeCCl<CComboBoxWidget>("CComboBoxWidget")
        .Base<CWidget>()
        .Constructor<const Id&, unsigned, int>()
        .Method("ClearLines", &W::ClearLines)
        .Method("EnumLines", &W::EnumLines)
        .Method("AddLine", &W::AddLine)
        .Method("GetLine", &W::GetLine)
        .Method("FindLine", &W::FindLine)
        .Method("SetLine", &W::SetLine)
        .Method("RemoveLine", &W::RemoveLine)
        .Method("SelectLine", &W::SelectLine)
        .Method("GetSelectedLine", &W::GetSelectedLine)
        .Method("ShowList", &W::ShowList);
}

// An edit widget is built from two images, initial wide text, a font pointer and float insets,
// then the common trailing arguments.
CCl<CEditWidget>& RegisterEditWidget()
{
    using W = CEditWidget;
    // SetMaxChars and GetMaxChars are passed through unchanged, so any limit on the text length
    // comes from CEditWidget itself.
    return MakeCCl<CEditWidget>("CEditWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CImage&, const std::wstring&, CFont*, const gui::Insets<float>&, const Id&,
                     unsigned, int>()
        .Method("SetEditColors", &W::SetEditColors)
        .Method("SelectText", &W::SelectText)
        .Method("SetText", &W::SetText)
        .Method("GetText", &W::GetText)
        .Method("SetTextJustification", &W::SetTextJustification)
        .Method("SetMaxChars", &W::SetMaxChars)
        .Method("GetMaxChars", &W::GetMaxChars)
        .Method("OnTextChanged", &W::OnTextChanged);
}

// The list takes a CScrollWidget::Ptr, a type that DeclareWidgetClasses registers as
// CScrollWidgetPtrT just before the list.
CCl<CListWidget>& RegisterListWidget()
{
    using W = CListWidget;
    // Publishes the four ListColor constants together with the line methods, which largely match
    // the combo box's. GetLineLabel and the height and color setters exist only on the list.
    return MakeCCl<CListWidget>("CListWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CScrollWidget::Ptr&, CFont*, const Id&, unsigned, int>()
        .Constant("ListColorTextNormal", W::ListColorTextNormal)
        .Constant("ListColorTextSelected", W::ListColorTextSelected)
        .Constant("ListColorTextOver", W::ListColorTextOver)
        .Constant("ListColorSelection", W::ListColorSelection)
        .Method("CalcHeightToFitLines", &W::CalcHeightToFitLines)
        .Method("SetListHeight", &W::SetListHeight)
        .Method("EnumLines", &W::EnumLines)
        .Method("ClearLines", &W::ClearLines)
        .Method("AddLine", &W::AddLine)
        .Method("GetLine", &W::GetLine)
        .Method("GetLineLabel", &W::GetLineLabel)
        .Method("FindLine", &W::FindLine)
        .Method("SetLine", &W::SetLine)
        .Method("RemoveLine", &W::RemoveLine)
        .Method("SelectLine", &W::SelectLine)
        .Method("GetSelectedLine", &W::GetSelectedLine)
        .Method("GetScrollWidth", &W::GetScrollWidth)
        .Method("SetLineJustifications", &W::SetLineJustifications)
        .Method("SetListColors", &W::SetListColors)
        .Method("OnLineSelected", &W::OnLineSelected);
}

// The scroll widget is built from four images and a bool, then the common trailing arguments.
CCl<CScrollWidget>& RegisterScrollWidget()
{
    using W = CScrollWidget;
    // Value, maximum and page size are each exposed as a getter and setter pair bound straight to
    // the widget.
    return MakeCCl<CScrollWidget>("CScrollWidget")
        .Base<CWidget>()
        .Constructor<const CImage&, const CImage&, const CImage&, const CImage&, bool, const Id&, unsigned, int>()
        .Method("SetValue", &W::SetValue)
        .Method("GetValue", &W::GetValue)
        .Method("SetMaxValue", &W::SetMaxValue)
        .Method("GetMaxValue", &W::GetMaxValue)
        .Method("SetPageSize", &W::SetPageSize)
        .Method("GetPageSize", &W::GetPageSize)
        .Method("OnValueChanged", &W::OnValueChanged)
        .Method("SetButtonValue", &W::SetButtonValue);
}

} // namespace

// Called with the gui namespace declaration. Every class added here goes into that one namespace.
void DeclareWidgetClasses(NamespaceDeclaration* gui)
{
    // AddClass returns the declaration, so the calls chain. Each widget class is followed by its
    // pointer class, named with a PtrT suffix.
    gui->AddClass(RegisterImageWidget())
        .AddClass(RegisterPtrTClass<CImageWidget>("CImageWidgetPtrT"))
        .AddClass(RegisterLabelWidget())
        .AddClass(RegisterPtrTClass<CLabelWidget>("CLabelWidgetPtrT"))
        .AddClass(RegisterButtonWidget())
        .AddClass(RegisterPtrTClass<CButtonWidget>("CButtonWidgetPtrT"))
        .AddClass(RegisterComboBoxWidget())
        .AddClass(RegisterPtrTClass<CComboBoxWidget>("CComboBoxWidgetPtrT"))
        .AddClass(RegisterEditWidget())
        .AddClass(RegisterPtrTClass<CEditWidget>("CEditWidgetPtrT"))
        .AddClass(RegisterScrollWidget())
        .AddClass(RegisterPtrTClass<CScrollWidget>("CScrollWidgetPtrT"))
        .AddClass(RegisterListWidget())
        .AddClass(RegisterPtrTClass<CListWidget>("CListWidgetPtrT"));
    // Runs after every widget above has been added, and adds further classes into the same gui
    // namespace.
    DeclareExtraWidgetClasses(gui);
}

} // namespace zq::lua
