#include "engine/gui/ChildWalk.h"

#include "engine/gui/Widget.h"

namespace zq::gui {

namespace {

// Rises by one for every walk begun and every widget put into a parent, so the two are ordered.
uint64_t g_Clock = 0;
// The innermost walk under way.
CChildWalk* g_Innermost = nullptr;

CChildWalk::ChildList Addresses(const CBaseWidget::WidgetList& list)
{
    CChildWalk::ChildList children;
    children.reserve(list.size());
    for (const CBaseWidget::WidgetPtr& child : list)
        children.push_back(child.get());
    return children;
}

} // namespace

uint64_t CChildWalk::PutInNow()
{
    return ++g_Clock;
}

CChildWalk::CChildWalk(const CBaseWidget& parent, Kind kind)
    : m_Parent(parent),
      m_Kind(kind),
      m_Outer(g_Innermost),
      m_Began(m_Outer && m_Outer->m_Kind == kind && m_Outer->m_Visiting == &parent ? m_Outer->m_Began : ++g_Clock),
      m_Children(Addresses(parent.GetWidgetList()))
{
    g_Innermost = this;
}

CChildWalk::~CChildWalk()
{
    g_Innermost = m_Outer;
}

bool CChildWalk::Visits(const CWidget& child) const
{
    const bool visits = child.GetParentWidget() == &m_Parent && child.GetPutIn() < m_Began;
    m_Visiting = visits ? &child : nullptr;
    return visits;
}

} // namespace zq::gui
