#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Effect.h"

namespace tavo {

// Fades the screen-wide shadow behind a window from one colour to another, after a delay; with
// attachShadow a lasting CWindowShadowEffect takes over at the end.
class CWindowChangeShadowEffect : public zq::gui::CEffect {
public:
    CWindowChangeShadowEffect(const zq::graphics::Color& from, const zq::graphics::Color& to, float duration,
                              float delay, bool attachShadow);

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;
    bool BeforeDrawWidget(zq::gui::CBaseWidget& widget, zq::graphics::CRenderer& renderer) override;

private:
    zq::graphics::Color m_From;
    zq::graphics::Color m_To;
    // The delay until started.
    float m_StartTime;
    float m_Duration;
    bool m_AttachShadow;
};

} // namespace tavo
