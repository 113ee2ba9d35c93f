/*
 * Draws a lasting shadow over the whole design screen. The colour is read once from
 * "shadow_window_effect" at construction. It is painted before the widget on every frame until the
 * effect is dead. FillScreen is shared with the fading shadow effect.
 */
#include "game/WindowShadowEffect.h"

#include "game/GuiEffectSettings.h"

#include "engine/graphics/Renderer.h"

namespace tavo {

CWindowShadowEffect::CWindowShadowEffect() : m_ShadowColor(0, 0, 0, 0)
{
    // Without the settings group the colour stays (0, 0, 0, 0), with zero alpha.
    if (const zq::core::CSettingsGroup* params = FindGuiEffect("shadow_window_effect"))
        m_ShadowColor = params->GetValueAs<zq::graphics::Color>("shadow_color");
}

bool CWindowShadowEffect::BeforeDrawWidget(zq::gui::CBaseWidget&, zq::graphics::CRenderer& renderer)
{
    if (!IsDead())
        FillScreen(renderer, m_ShadowColor);
    return IsDead();
}

void CWindowShadowEffect::FillScreen(zq::graphics::CRenderer& renderer, const zq::graphics::Color& color)
{
    renderer.PushState();
    // Applying the inverse of the current matrix cancels the widget's transform, so the rectangle
    // below is in design coordinates. PopState then restores the widget's own transform.
    renderer.ApplyMatrix(zq::misc::MatrixInvert(renderer.GetMatrix()));
    // The source resolution is the design size, so the rectangle covers the whole design screen.
    const zq::misc::Vector<int> design = renderer.GetSourceResolution();
    renderer.RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(
                                   0.0f, 0.0f, static_cast<float>(design.x), static_cast<float>(design.y))),
                               color);
    renderer.PopState();
}

} // namespace tavo
