#pragma once

#include "game/WindowShowHideBaseEffect.h"

namespace tavo {

// A window's hide effect ("hide_window_effect" in the effect factory). The window is dropped right
// after its hide step, so a CDrawWindowWidget takes its place and carries the shrinking, the fading
// and the lifting of the shadow until it removes itself.
class CWindowHideEffect : public CWindowShowHideBaseEffect {
public:
    CWindowHideEffect();

    void InitWidget(zq::gui::CBaseWidget& widget) override;
    void UpdateWidget(zq::gui::CBaseWidget& widget) override;
};

} // namespace tavo
