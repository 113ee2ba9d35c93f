#pragma once

#include "engine/gui/BaseWidget.h"
#include "engine/misc/CallScope.h"

#include <cstdint>
#include <vector>

namespace zq::gui {

// A walk over a widget's children that calls into them (input, updates, drawing, resizing). Any of
// those calls may run a script that changes the children, empties the widget or lets it go: the walk
// is a running call (misc::CCallScope), so the children it started with and the widget live to its
// end whatever is let go of; it keeps them by their address and holds none of them, so that a child
// let go of meanwhile reads as gone (no parent to its own children) as it does outside a walk. A child
// that left the widget meanwhile gets nothing more from it, nor does any child once the widget was let
// go of, and a child put into it meanwhile (a new one, or one moved over from a widget walked before)
// waits for the next walk. (A child marked dead stays the widget's until its next Update, as removal
// is deferred; the walks that skip dead children say so themselves.)
//
// Walks nest: a key broadcast handed to a child is handed on by the child's own walk over its
// children, and so are the update, the drawing and the resizing. Such a walk, started on the child
// the walk around it is visiting and of the same kind, is part of that walk and began when it began:
// a widget moved during a key broadcast, a mouse broadcast or a frame's update from a widget walked
// before to one walked after gets nothing more from that broadcast or update. Any other walk, such as
// one a handler starts, begins when it is made. Main thread only, like the widgets.
class CChildWalk {
public:
    enum class Kind { Input, Update, Draw, Resize, Measure, Close };

    CChildWalk(const CBaseWidget& parent, Kind kind);
    ~CChildWalk();

    CChildWalk(const CChildWalk&) = delete;
    CChildWalk& operator=(const CChildWalk&) = delete;

    using ChildList = std::vector<CWidget*>;
    const ChildList& Children() const { return m_Children; }
    // Whether the walk visits the child, one of the walk's: while it still belongs to the widget and
    // was put into it before the walk began. A visit lasts until the next question: a walk of the
    // same kind started on the child meanwhile is part of this one.
    bool Visits(const CWidget& child) const;

    // The moment a widget is put into a parent, on the clock the walks' beginnings are read from.
    static uint64_t PutInNow();

private:
    // First, so that it ends last.
    const misc::CCallScope m_Call;
    const CBaseWidget& m_Parent;
    const Kind m_Kind;
    // The walk this one was made in, if any: walks are made on the stack, so they end in reverse.
    CChildWalk* const m_Outer;
    const uint64_t m_Began;
    mutable const CBaseWidget* m_Visiting = nullptr;
    const ChildList m_Children;
};

} // namespace zq::gui
