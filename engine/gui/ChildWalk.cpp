#include "engine/gui/ChildWalk.h"

#include "engine/gui/Widget.h"

namespace zq::gui {

CChildWalk::CChildWalk(const CBaseWidget& parent)
    : m_Parent(parent), m_Hold(misc::HoldIfHeld(&parent)), m_Children(parent.GetWidgetList())
{
}

bool CChildWalk::Visits(const CWidget& child) const
{
    return child.GetParentWidget() == &m_Parent;
}

} // namespace zq::gui
