#pragma once

#include "engine/gui/Effect.h"

namespace tavo {

// Marks the widget dead once delay ms have passed, so its parent drops it.
class CRemoveWidgetEffect : public zq::gui::CEffect {
public:
    explicit CRemoveWidgetEffect(float delay);

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;

private:
    float m_StartTime = 0.0f;
    float m_Delay;
};

} // namespace tavo
