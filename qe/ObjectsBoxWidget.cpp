#include "qe/ObjectsBoxWidget.h"

#include "engine/gui/WidgetFactory.h"

namespace qe {

namespace {

// Layouts name the widget "objects_box_widget"; registered before the program entry runs.
struct RegisterObjectsBoxWidget {
    RegisterObjectsBoxWidget()
    {
        zq::gui::WidgetFactory::Instance().Register("objects_box_widget", [] { return new CObjectsBoxWidget; });
    }
} g_RegisterObjectsBoxWidget;

} // namespace

CObjectsBoxWidget::CObjectsBoxWidget() : CLuaWidget(Id(), 0, BroadcastOnMouseUp) {}

CObjectsBoxWidget::~CObjectsBoxWidget() = default;

} // namespace qe
