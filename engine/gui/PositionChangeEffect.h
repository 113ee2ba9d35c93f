#pragma once

#include "engine/gui/Effect.h"
#include "engine/gui/EffectTimer.h"
#include "engine/misc/Vector.h"

namespace zq::gui {

// Moves the widget from where it is when the effect is added to the target, in a straight line
// over duration milliseconds starting delay milliseconds after it was added; then the effect ends.
class CPositionChangeEffect : public CEffect {
public:
    CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                          core::CGroupTimer* group = nullptr);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;
    // The widget has reached the target; ends the effect.
    virtual void OnFinished(CBaseWidget& widget);

private:
    misc::Vector<float> m_Target;
    misc::Vector<float> m_Start;
    // The delay until InitWidget makes it the absolute start time.
    float m_StartTime;
    float m_Duration;
    CEffectTimer m_Timer;
};

} // namespace zq::gui
