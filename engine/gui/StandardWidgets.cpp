#include "engine/gui/StandardWidgets.h"

#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetFactory.h"

namespace zq::gui {

void RegisterStandardWidgets(WidgetFactory& factory)
{
    factory.Register("image_widget", [] { return new CImageWidget(String<char, 88>(), CBaseWidget::Id(), 0, 0); });
    factory.Register("label_widget", [] { return new CLabelWidget(); });
}

} // namespace zq::gui
