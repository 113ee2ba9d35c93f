#pragma once

#include "engine/graphics/Color.h"
#include "engine/gui/Effect.h"
#include "engine/gui/EffectTimer.h"

namespace zq::gui {

// Fades the widget's colour from what it is when the effect is added to the target, over duration
// milliseconds starting delay milliseconds after it was added; then the effect ends.
class CColorChangeEffect : public CEffect {
public:
    CColorChangeEffect(const graphics::Color& target, float duration, float delay, core::CGroupTimer* group = nullptr);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

private:
    graphics::Color m_Target;
    graphics::Color m_Start;
    float m_StartTime;
    float m_Duration;
    CEffectTimer m_Timer;
};

} // namespace zq::gui
