#pragma once

#include "engine/gui/BaseWidget.h"

#include <boost/intrusive_ptr.hpp>

namespace zq::gui {

// A walk over a widget's children that calls into them (input, updates, drawing, resizing). Any of
// those calls may run a script that changes the children, empties the widget or lets it go: the walk
// holds the widget and the children it started with for its whole length, and a child that left the
// widget meanwhile gets nothing more from it. (A child marked dead stays the widget's until its next
// Update, as removal is deferred; the walks that skip dead children say so themselves.)
class CChildWalk {
public:
    explicit CChildWalk(const CBaseWidget& parent);

    CChildWalk(const CChildWalk&) = delete;
    CChildWalk& operator=(const CChildWalk&) = delete;

    const CBaseWidget::WidgetList& Children() const { return m_Children; }
    // Whether the child, one of the walk's, still belongs to the widget.
    bool Visits(const CWidget& child) const;

private:
    const CBaseWidget& m_Parent;
    const boost::intrusive_ptr<const CBaseWidget> m_Hold;
    const CBaseWidget::WidgetList m_Children;
};

} // namespace zq::gui
