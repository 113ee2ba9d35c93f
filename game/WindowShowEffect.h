#pragma once

#include "game/WindowShowHideBaseEffect.h"

namespace tavo {

// A window's show effect ("show_window_effect" in the effect factory): it grows into place while
// its colour fades from "begin_color" back to its own and a shadow darkens the screen behind it.
class CWindowShowEffect : public CWindowShowHideBaseEffect {
public:
    CWindowShowEffect();

    void InitWidget(zq::gui::CBaseWidget& widget) override;
};

} // namespace tavo
