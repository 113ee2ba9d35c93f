/*
 * InitWidget turns the stored delay into an absolute start time on the effect clock and records
 * the widget's current colour. Each update then blends from that colour toward the target. Once
 * start plus duration has passed, the update sets the exact target and marks the effect dead.
 */
#include "game/ColorChangeEffect.h"

#include "game/GuiEffectSettings.h"

#include "engine/gui/BaseWidget.h"

namespace tavo {

CColorChangeEffect::CColorChangeEffect(const zq::graphics::Color& target, float duration, float delay)
    : m_Target(target), m_StartTime(delay), m_Duration(duration)
{
}

void CColorChangeEffect::InitWidget(zq::gui::CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    m_StartTime += EffectNow();
}

void CColorChangeEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    const float now = EffectNow();
    if (now >= m_StartTime + m_Duration) {
        widget.SetColor(m_Target);
        SetDead(true);
    } else if (m_Duration != 0.0f && now >= m_StartTime) {
        widget.SetColor(BlendColor(m_Start, m_Target, (now - m_StartTime) / m_Duration));
    }
}

} // namespace tavo
