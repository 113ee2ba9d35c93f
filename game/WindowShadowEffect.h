#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Effect.h"

namespace tavo {

// Dims the whole design screen behind a window with the "shadow_color" of "shadow_window_effect",
// until something finishes it.
class CWindowShadowEffect : public zq::gui::CEffect {
public:
    CWindowShadowEffect();

    bool BeforeDrawWidget(zq::gui::CBaseWidget& widget, zq::graphics::CRenderer& renderer) override;

    // Fills the design screen with the colour, whatever transform the widget is drawn with.
    static void FillScreen(zq::graphics::CRenderer& renderer, const zq::graphics::Color& color);

private:
    zq::graphics::Color m_ShadowColor;
};

} // namespace tavo
