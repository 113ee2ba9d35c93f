/*
 * Times how long the pointer rests over the helper and asks the top window to show or hide the
 * tool tip. Direct moves inside start the hover clock and record the point. DoUpdate shows the tip
 * once the delay has passed. Broadcast moves outside, or losing the parent, hide a tip this helper
 * showed and stop the clock.
 */
#include "engine/gui/ToolTipHelperWidget.h"

#include "engine/core/Application.h"
#include "engine/core/TimeManager.h"
#include "engine/gui/Window.h"

namespace zq::gui {

namespace {

CBaseWindow* TopWindow()
{
    // Null when no application exists, which every caller treats as having no window.
    return core::g_Application ? core::g_Application->GetTopWindow().get() : nullptr;
}

int Now()
{
    return core::CTimeManager::Instance().GetTime();
}

} // namespace

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget("ToolTipHelperWidget", 0, BroadcastOnMouseMove)
{
    AddFlags(FlagHidden);
}

CToolTipHelperWidget::~CToolTipHelperWidget() = default;

void CToolTipHelperWidget::SetParentWidget(CBaseWidget* parent)
{
    CWidget::SetParentWidget(parent);
    SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
}

void CToolTipHelperWidget::ResetParentWidget()
{
    CWidget::ResetParentWidget();
    if (m_Shown) {
        if (CWindow* window = dynamic_cast<CWindow*>(TopWindow()))
            window->HideToolTip();
        m_Shown = false;
    }
    m_HoverStart = 0;
}

bool CToolTipHelperWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned, bool broadcast)
{
    const bool inside = pos.x >= 0 && pos.y >= 0 && pos.x < GetSize().x && pos.y < GetSize().y;
    // A move delivered to this widget itself starts the hover. Broadcast moves, which also arrive
    // when the pointer is elsewhere, only serve to notice leaving.
    if (!broadcast) {
        if (inside) {
            // Time 0 marks "no hover", so a hover starting at time 0 counts from 1.
            if (m_HoverStart == 0)
                m_HoverStart = Now() != 0 ? Now() : 1;
            m_LastPosition = pos;
        }
        return false;
    }
    if (!inside) {
        if (m_Shown) {
            if (CWindow* window = dynamic_cast<CWindow*>(TopWindow()))
                window->HideToolTip();
            m_Shown = false;
        }
        m_HoverStart = 0;
    }
    return false;
}

void CToolTipHelperWidget::DoUpdate()
{
    // The tip waits strictly longer than the delay: a hover starting at 1000 shows at 1501 or
    // later, not at 1500.
    if (m_HoverStart == 0 || m_Shown || Now() - m_HoverStart <= kDelayMs)
        return;
    CBaseWidget* ancestor = GetParentWidget();
    CBaseWindow* window = nullptr;
    // Climbs the parent chain until a window is found; an ancestor that is neither a window nor a
    // widget ends the climb with no window.
    while (ancestor && !(window = dynamic_cast<CBaseWindow*>(ancestor))) {
        CWidget* widget = dynamic_cast<CWidget*>(ancestor);
        ancestor = widget ? widget->GetParentWidget() : nullptr;
    }
    if (window && window == TopWindow()) {
        if (CWindow* shown = dynamic_cast<CWindow*>(window)) {
            const misc::Vector<float> abs = GetAbsPos(false);
            const misc::Vector<int> point(static_cast<int>(static_cast<float>(m_LastPosition.x) + abs.x),
                                          static_cast<int>(static_cast<float>(m_LastPosition.y) + abs.y) + 30);
            shown->ShowToolTip(point, m_Text.GetText());
        }
    }
    // Marked shown even when no window took the tip, so it is not tried again until the pointer
    // leaves.
    m_HoverStart = 0;
    m_Shown = true;
}

} // namespace zq::gui
