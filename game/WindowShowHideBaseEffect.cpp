/*
 * Scales a window about its centre. The constructor reads the scales, the duration and the shift
 * from the named settings group. InitWidget records the rotation, size and offset, turns the shift
 * into an absolute start time and disables input. UpdateWidget interpolates once the shift has
 * passed. At the end it applies the end scale, re-enables input and marks the effect dead.
 */
#include "game/WindowShowHideBaseEffect.h"

#include "game/GuiEffectSettings.h"

#include "engine/gui/BaseWidget.h"

namespace tavo {

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const char* effectId)
{
    // Without the group both scales stay 1 and time and shift stay 0, so the first update ends the
    // effect at scale 1.
    if (const zq::core::CSettingsGroup* params = FindGuiEffect(effectId)) {
        params->ReadValue("begin_scale", m_BeginScale);
        params->ReadValue("end_scale", m_EndScale);
        params->ReadValue("time", m_Duration);
        params->ReadValue("shift_time", m_StartTime);
    }
}

void CWindowShowHideBaseEffect::InitWidget(zq::gui::CBaseWidget& widget)
{
    m_StartMatrix = widget.GetRotation();
    // The shift becomes the absolute start time, so InitWidget must run exactly once, before any
    // UpdateWidget.
    m_StartTime += EffectNow();
    m_StartSize = widget.GetSize();
    m_StartOffset = widget.GetOffset();
    widget.AddFlags(zq::gui::CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    const float now = EffectNow();
    if (now >= m_StartTime + m_Duration) {
        ApplyScale(widget, m_EndScale);
        widget.RemFlags(zq::gui::CBaseWidget::FlagDisabled);
        SetDead(true);
    } else if (m_Duration != 0.0f && now >= m_StartTime) {
        // With a duration of 200 and 50 ms past the start, k is 0.25.
        const float k = (now - m_StartTime) / m_Duration;
        ApplyScale(widget, m_BeginScale + (m_EndScale - m_BeginScale) * k);
    }
}

void CWindowShowHideBaseEffect::ApplyScale(zq::gui::CBaseWidget& widget, const zq::misc::Vector<float>& s) const
{
    widget.SetRotation(m_StartMatrix * zq::misc::MatrixScale(s.x, s.y));
    // Moving by half of the lost size keeps the centre still: width 200 at scale 0.5 shifts the
    // offset right by 50.
    widget.SetOffset((1.0f - s.x) * m_StartSize.x / 2.0f + m_StartOffset.x,
                     (1.0f - s.y) * m_StartSize.y / 2.0f + m_StartOffset.y);
}

} // namespace tavo
