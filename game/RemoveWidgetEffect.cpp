/*
 * Counts the delay from the effect clock's value at InitWidget. Each UpdateWidget compares
 * EffectNow with that start, and once the delay is reached it flags the widget dead and ends the
 * effect.
 */
#include "game/RemoveWidgetEffect.h"

#include "game/GuiEffectSettings.h"

#include "engine/gui/BaseWidget.h"

namespace tavo {

CRemoveWidgetEffect::CRemoveWidgetEffect(float delay) : m_Delay(delay) {}

void CRemoveWidgetEffect::InitWidget(zq::gui::CBaseWidget&)
{
    m_StartTime = EffectNow();
}

void CRemoveWidgetEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    if (EffectNow() >= m_StartTime + m_Delay) {
        widget.AddFlags(zq::gui::CBaseWidget::FlagDead);
        SetDead(true);
    }
}

} // namespace tavo
