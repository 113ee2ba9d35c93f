/*
 * Moves a widget's offset in a straight line to a target. InitWidget records the starting offset
 * and turns the stored delay into an absolute start time. After that, each UpdateWidget places the
 * widget by the elapsed fraction until the end time, then snaps it to the target and ends the
 * effect.
 */
#include "engine/gui/PositionChangeEffect.h"

#include "engine/gui/BaseWidget.h"

namespace zq::gui {

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                                             core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CPositionChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetOffset();
    // Until now m_StartTime held only the delay.
    m_StartTime += m_Timer.Now();
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float now = m_Timer.Now();
    // Tested first, so a zero duration jumps straight to the target without reaching the division
    // below.
    if (now >= m_StartTime + m_Duration) {
        widget.SetOffset(m_Target.x, m_Target.y);
        OnFinished(widget);
    } else if (m_Duration != 0.0f && now >= m_StartTime) {
        // For example, start 0, target 100, duration 200 and now 50 after the start give k 0.25
        // and an offset of 25. Before the start time nothing moves.
        const float k = (now - m_StartTime) / m_Duration;
        widget.SetOffset(m_Start.x + (m_Target.x - m_Start.x) * k, m_Start.y + (m_Target.y - m_Start.y) * k);
    }
}

void CPositionChangeEffect::OnFinished(CBaseWidget&)
{
    SetDead(true);
}

} // namespace zq::gui
