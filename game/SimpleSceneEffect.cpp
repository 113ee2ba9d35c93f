/*
 * Scales a widget over time while its centre slides toward a target point. InitWidget records the
 * widget's rotation, size, offset and the start time, turns the target into offset space, disables
 * input and applies the first frame. Each UpdateWidget then interpolates the scale and places the
 * widget from those recorded values. The frame past the duration applies the end scale, gives
 * input back and marks the effect dead.
 */
#include "game/SimpleSceneEffect.h"

#include "game/GuiEffectSettings.h"

#include "engine/gui/BaseWidget.h"

namespace tavo {

CSimpleSceneEffect::CSimpleSceneEffect(float duration, const zq::misc::Vector<float>& target,
                                       const zq::misc::Vector<float>& beginScale,
                                       const zq::misc::Vector<float>& endScale)
    : m_BeginScale(beginScale), m_EndScale(endScale), m_Duration(duration), m_Target(target)
{
}

void CSimpleSceneEffect::InitWidget(zq::gui::CBaseWidget& widget)
{
    m_StartMatrix = widget.GetRotation();
    m_StartTime = EffectNow();
    m_StartSize = widget.GetSize();
    m_StartOffset = widget.GetOffset();
    // The sentinel needs both coordinates below -500, so (-600, -600) becomes the widget's size,
    // while (-600, 10) is kept as given.
    if (m_Target.x < -500.0f && m_Target.y < -500.0f)
        m_Target = m_StartSize;
    // At scale 0 the offset below works out to target + size / 2, so subtracting half the size
    // here makes the collapsed widget land on the target given.
    m_Target -= m_StartSize / 2.0f;
    widget.AddFlags(zq::gui::CBaseWidget::FlagDisabled);
    UpdateWidget(widget);
}

void CSimpleSceneEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    const float now = EffectNow();
    zq::misc::Vector<float> s;
    if (now >= m_StartTime + m_Duration) {
        s = m_EndScale;
        widget.RemFlags(zq::gui::CBaseWidget::FlagDisabled);
        SetDead(true);
    } else if (m_Duration != 0.0f && now >= m_StartTime) {
        // Linear in time: begin 0, end 1, duration 400 and 100 ms elapsed give a scale of 0.25.
        s = m_BeginScale + (m_EndScale - m_BeginScale) * ((now - m_StartTime) / m_Duration);
    } else {
        return;
    }
    const zq::misc::Vector<float>& p = m_Target;
    const zq::misc::Vector<float>& o = m_StartOffset;
    const zq::misc::Vector<float>& z = m_StartSize;
    // At scale 1 the offset is the start offset. At scale 0 it is target + size / 2, the original
    // target point.
    widget.SetOffset(p.x + (o.x - p.x) * s.x + (1.0f - s.x) * z.x / 2.0f,
                     p.y + (o.y - p.y) * s.y + (1.0f - s.y) * z.y / 2.0f);
    widget.SetRotation(m_StartMatrix * zq::misc::MatrixScale(s.x, s.y));
}

} // namespace tavo
