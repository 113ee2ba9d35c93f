#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Effect.h"

namespace tavo {

// Fades the widget's colour from what it is at the start to the target over duration ms, starting
// delay ms later, on the time manager's clock.
class CColorChangeEffect : public zq::gui::CEffect {
public:
    CColorChangeEffect(const zq::graphics::Color& target, float duration, float delay);

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;

private:
    zq::graphics::Color m_Target;
    zq::graphics::Color m_Start;
    // The delay until started.
    float m_StartTime;
    float m_Duration;
};

} // namespace tavo
