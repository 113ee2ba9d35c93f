#pragma once

namespace zq::gui {

class WidgetFactory;

// Enters the engine's own widget types under their layout names. The factory calls it when it is
// made, so the types are there in every program without depending on which files the linker keeps.
void RegisterStandardWidgets(WidgetFactory& factory);

} // namespace zq::gui
