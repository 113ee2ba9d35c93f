/*
 * Fills a widget factory with the engine's standard widget types, each under the name a layout
 * uses for it. Every entry pairs a name with a lambda that allocates a fresh instance with new on
 * each call. The lambdas pass empty images, empty strings, null pointers, a default id and zeros
 * where a constructor wants arguments, so no instance shares anything with another.
 */
#include "engine/gui/StandardWidgets.h"

#include "engine/graphics/Image.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/LuaWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/TreeWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/extra/CheckboxWidget.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/FlashWidget.h"
#include "engine/gui/extra/ImageBoxWidget.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/gui/extra/RadioButtonGroupWidget.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/gui/extra/TabWidget.h"
#include "engine/gui/extra/TableWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"
#include "engine/gui/extra/ToolbarWidget.h"
#include "engine/gui/extra/TransformationWidget.h"

namespace zq::gui {

// The fixed order of the standard types; each creator makes its class with the default arguments,
// the look comes from Load.
void RegisterStandardWidgets(WidgetFactory& factory)
{
    factory.Register("label_widget", [] { return new CLabelWidget(); });
    // An empty texture name, so the widget starts with no picture.
    factory.Register("image_widget", [] { return new CImageWidget(String<char, 88>(), CBaseWidget::Id(), 0, 0); });
    factory.Register("button_widget",
                     [] { return new CButtonWidget(graphics::CImage(), CLabelWidget::Ptr(), CBaseWidget::Id(), 0, 0); });
    factory.Register("checkbox_widget", [] {
        // One empty image serves for both looks; the pointer argument is null and the text is
        // empty.
        const graphics::CImage none;
        return new CCheckboxWidget(none, none, nullptr, std::wstring(), CBaseWidget::Id(), 0, 0);
    });
    factory.Register("scroll_widget", [] {
        const graphics::CImage none;
        // For the scroll bar the tail is the default id, layer 0 and broadcast mask 0, and the bar
        // is made vertical.
        return new CScrollWidget(none, none, none, none, true, CBaseWidget::Id(), 0, 0);
    });
    factory.Register("list_widget", [] {
        // The list gets a null scroll-bar pointer here rather than a bar of its own.
        return new CListWidget(graphics::CImage(), CScrollWidget::Ptr(), nullptr, CBaseWidget::Id(), 0, 0);
    });
    factory.Register("combobox_widget", [] { return new CComboBoxWidget(CBaseWidget::Id(), 0, 0); });
    factory.Register("edit_widget", [] {
        const graphics::CImage none;
        // Default insets go together with the two empty images, the empty text and a null pointer.
        return new CEditWidget(none, none, std::wstring(), nullptr, Insets<float>(), CBaseWidget::Id(), 0, 0);
    });
    factory.Register("slider_widget", [] {
        const graphics::CImage none;
        return new CSliderWidget(none, none, CBaseWidget::Id(), 0, 0);
    });
    factory.Register("tab_widget", [] { return new CTabWidget(); });
    factory.Register("table_widget", [] { return new CTableWidget(); });
    factory.Register("image_box_widget",
                     [] { return new CImageBoxWidget(String<char, 88>(), CBaseWidget::Id(), 0, 0); });
    factory.Register("radio_group_widget", [] { return new CRadioButtonGroupWidget(); });
    factory.Register("progress_bar_widget", [] { return new CProgressBarWidget(); });
    factory.Register("lua_widget", [] { return new CLuaWidget(CBaseWidget::Id(), 0, 0); });
    factory.Register("clip_widget", [] { return new CClipWidget(); });
    factory.Register("toolbar_widget", [] { return new CToolbarWidget(); });
    // Unlike the other creators, the time line passes further numbers after the id and 0.
    factory.Register("time_line_widget", [] { return new CTimeLineWidget(CBaseWidget::Id(), 0, 10, 5); });
    factory.Register("transformation_widget", [] { return new CTransformationWidget(); });
    factory.Register("tree_widget", [] { return new CTreeWidget(); });
    factory.Register("flash_widget", [] { return new CFlashWidget(); });
}

} // namespace zq::gui
