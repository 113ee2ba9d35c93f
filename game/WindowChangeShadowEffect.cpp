/*
 * Fades a full-screen fill from one colour to another after a delay. The constructor keeps the
 * delay in m_StartTime, and InitWidget turns it into an absolute time. BeforeDrawWidget paints the
 * blend each frame once the delay is over. UpdateWidget ends the effect when the fade is done and,
 * with attachShadow, hands over to a CWindowShadowEffect.
 */
#include "game/WindowChangeShadowEffect.h"

#include "game/GuiEffectSettings.h"
#include "game/WindowShadowEffect.h"

#include "engine/gui/BaseWidget.h"

#include <algorithm>

namespace tavo {

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const zq::graphics::Color& from, const zq::graphics::Color& to,
                                                     float duration, float delay, bool attachShadow)
    : m_From(from), m_To(to), m_StartTime(delay), m_Duration(duration), m_AttachShadow(attachShadow)
{
}

void CWindowChangeShadowEffect::InitWidget(zq::gui::CBaseWidget&)
{
    m_StartTime += EffectNow();
}

void CWindowChangeShadowEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    if (IsDead() || EffectNow() < m_StartTime + m_Duration)
        return;
    SetDead(true);
    if (m_AttachShadow)
        widget.AddEffect(new CWindowShadowEffect());
}

bool CWindowChangeShadowEffect::BeforeDrawWidget(zq::gui::CBaseWidget&, zq::graphics::CRenderer& renderer)
{
    const float now = EffectNow();
    // Before the delay, or with a zero duration, nothing is drawn; true is returned only once the
    // effect is dead.
    if (IsDead() || m_Duration == 0.0f || now < m_StartTime)
        return IsDead();
    // Clamping keeps the blend factor at 1 on frames drawn after the end time but before
    // UpdateWidget marks the effect dead.
    const float t = std::min(now, m_StartTime + m_Duration);
    CWindowShadowEffect::FillScreen(renderer, BlendColor(m_From, m_To, (t - m_StartTime) / m_Duration));
    return false;
}

} // namespace tavo
