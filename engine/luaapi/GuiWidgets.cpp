#include "engine/luaapi/GuiDeclarations.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/lua/binding/Binding.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;
using gui::CImageWidget;
using gui::CLabelWidget;
using gui::CWidget;
using Id = CWidget::Id;
using Name = String<char, 88>;

struct ImageWidgetOps {
    static void SetStretchType(CImageWidget* w, int type) { w->SetStretchType(static_cast<CImageWidget::StretchType>(type)); }
};

struct LabelWidgetOps {
    static void SetJustifications(CLabelWidget* w, int h, int v)
    {
        w->SetJustifications(static_cast<gui::JustificationH>(h), static_cast<gui::JustificationV>(v));
    }
};

CCl<CImageWidget>& RegisterImageWidget()
{
    using W = CImageWidget;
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

CCl<CLabelWidget>& RegisterLabelWidget()
{
    using W = CLabelWidget;
    return MakeCCl<CLabelWidget>("CLabelWidget")
        .Base<CWidget>()
        .Constructor<>()
        .Constructor<graphics::CFont*, const std::wstring&, const Id&, unsigned, int>()
        .Method("ResizeToFitText", &W::ResizeToFitText)
        .Method("SetText", &W::SetText)
        .Method("GetText", &W::GetText)
        .Method("SetJustifications", &LabelWidgetOps::SetJustifications)
        .Method("SetFontScale", &W::SetFontScale)
        .Method("SetWordBreak", &W::SetWordBreak);
}

} // namespace

void DeclareWidgetClasses(NamespaceDeclaration* gui)
{
    gui->AddClass(RegisterImageWidget())
        .AddClass(RegisterPtrTClass<CImageWidget>("CImageWidgetPtrT"))
        .AddClass(RegisterLabelWidget())
        .AddClass(RegisterPtrTClass<CLabelWidget>("CLabelWidgetPtrT"));
}

} // namespace zq::lua
