#pragma once

#include "engine/gui/Effect.h"
#include "engine/gui/EffectTimer.h"

namespace zq::gui {

// Adds (set) or removes the flag bits of the mask delay milliseconds after it was added; then the
// effect ends.
class CFlagsChangeEffect : public CEffect {
public:
    CFlagsChangeEffect(unsigned mask, bool set, float delay, core::CGroupTimer* group = nullptr);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

private:
    unsigned m_Mask;
    bool m_Set;
    float m_StartTime;
    CEffectTimer m_Timer;
};

} // namespace zq::gui
