/*
 * Sets or clears the mask once the delay has run out, then marks itself dead.
 */
#include "engine/gui/FlagsChangeEffect.h"

#include "engine/gui/BaseWidget.h"

namespace zq::gui {

CFlagsChangeEffect::CFlagsChangeEffect(unsigned mask, bool set, float delay, core::CGroupTimer* group)
    : m_Mask(mask), m_Set(set), m_StartTime(delay), m_Timer(group)
{
}

void CFlagsChangeEffect::InitWidget(CBaseWidget&)
{
    // Makes the delay absolute: a delay of 500 added at time 1200 fires once Now reaches 1700.
    m_StartTime += m_Timer.Now();
}

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    // Checking the dead flag stops a later update, before the widget drops the effect, from
    // applying the change again.
    if (IsDead() || m_Timer.Now() < m_StartTime)
        return;
    if (m_Set)
        widget.AddFlags(m_Mask);
    else
        widget.RemFlags(m_Mask);
    SetDead(true);
}

} // namespace zq::gui
