#pragma once

namespace zq::gui {

class CBaseWidget;

// A value a widget is told to take: NaN lies in no range and would stay for good, so it is refused,
// reported with the widget's id and what was set. True for a number (infinities included: the
// widget clamps those into its range).
bool AcceptsValue(float value, const CBaseWidget& widget, const char* what);

} // namespace zq::gui
