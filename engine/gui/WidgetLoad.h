#pragma once

#include "engine/core/SettingsGroup.h"
#include "engine/misc/CallScope.h"

#include <functional>

namespace zq::gui {

class CBaseWidget;

// The way a widget is loaded from a document, by the engine, the program and the scripts alike.
//
// A load runs scripts (the Load handlers of the lua_widgets it makes, its own handler for a Lua
// widget), and they may take nodes out of the document or let go of widgets: for its whole life a
// load is a running call (misc::CCallScope), so what they let go of, those nodes among it, lives
// while the load does, and the caller reads on in the element after the load while the load lives.
// For the whole of the widget's virtual Load, the work of the overrides before and after the base
// class's included, the widget is loading; a load of it meanwhile (a handler loading its widget, its
// window, or the table its cell is in) would start the load over under the one in progress, and is
// refused with a log line. The mark is taken off however the load ends, a C++ exception (which a Lua
// error is in this build) included.
//
// The caller keeps the widget alive for the load.
class CWidgetLoad {
public:
    // Loads the widget from element through its Load.
    CWidgetLoad(CBaseWidget& widget, const core::CSettingsGroup& element,
                const core::CSettingsGroup& templates);
    // Runs load, another load of the widget from a document (a table's row), refused and marked alike.
    CWidgetLoad(CBaseWidget& widget, const std::function<void()>& load);
    ~CWidgetLoad();

    CWidgetLoad(const CWidgetLoad&) = delete;
    CWidgetLoad& operator=(const CWidgetLoad&) = delete;

    // False when the load was refused.
    bool Loaded() const { return m_Loaded; }

private:
    const misc::CCallScope m_Call;
    bool m_Loaded = false;
};

} // namespace zq::gui
