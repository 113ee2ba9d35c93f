#pragma once

namespace mluabind {
struct NamespaceDeclaration;
}

namespace zq::lua {

// The parts of zq.gui that BindGuiModule puts together, each in its own unit.

// The insets, the widget and window bases, the window, the Lua widget, the tool-tip helper, the
// widget manager, the effects and the cursor, with their PtrT classes.
void DeclareFrameworkClasses(mluabind::NamespaceDeclaration* gui);
// The concrete widget classes and their PtrT classes.
void DeclareWidgetClasses(mluabind::NamespaceDeclaration* gui);
// The check box, slider, radio group, progress bar, clip, table, tab, Flash and toolbar widgets, and
// the PtrT classes of the first six.
void DeclareExtraWidgetClasses(mluabind::NamespaceDeclaration* gui);
// The timeline with its rows, key points and spans, and the transformation tool.
void DeclareEditorWidgetClasses(mluabind::NamespaceDeclaration* gui);
// The tree with its node and selection classes, and its PtrT class.
void DeclareTreeWidgetClasses(mluabind::NamespaceDeclaration* gui);

} // namespace zq::lua
