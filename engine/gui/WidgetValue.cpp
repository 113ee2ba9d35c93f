/*
 * Keeps NaN out of widget setters: AcceptsValue lets every other float through, infinities
 * included, and logs a warning naming the widget and the setter.
 */
#include "engine/gui/WidgetValue.h"

#include "engine/core/Log.h"
#include "engine/gui/BaseWidget.h"

#include <cmath>

namespace zq::gui {

bool AcceptsValue(float value, const CBaseWidget& widget, const char* what)
{
    if (!std::isnan(value))
        return true;
    diag::CLog::Instance().Print("gui", diag::LogWarning, "widget %s: %s(NaN) refused", widget.GetId().c_str(), what);
    return false;
}

} // namespace zq::gui
