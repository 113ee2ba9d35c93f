/*
 * Fades a widget's colour to a target on the effect timer. InitWidget records the starting colour
 * and turns the delay into an absolute start time. Each UpdateWidget blends the channels by the
 * elapsed fraction; once start plus duration has passed, it sets the exact target and marks the
 * effect dead.
 */
#include "engine/gui/ColorChangeEffect.h"

#include "engine/gui/BaseWidget.h"

namespace zq::gui {

namespace {

int Blend(int from, int to, float k)
{
    // Truncates toward zero: 10 to 255 at k 0.5 gives 132.
    return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * k);
}

} // namespace

CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    m_StartTime += m_Timer.Now();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float now = m_Timer.Now();
    if (now >= m_StartTime + m_Duration) {
        widget.SetColor(m_Target);
        SetDead(true);
    } else if (m_Duration != 0.0f && now >= m_StartTime) {
        const float k = (now - m_StartTime) / m_Duration;
        graphics::Color color(Blend(m_Start.a, m_Target.a, k), Blend(m_Start.r, m_Target.r, k),
                              Blend(m_Start.g, m_Target.g, k), Blend(m_Start.b, m_Target.b, k));
        color.Clamp();
        widget.SetColor(color);
    }
}

} // namespace zq::gui
