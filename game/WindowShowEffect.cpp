/*
 * Runs a window's show: the base scaling read from "show_window_effect". When both settings groups
 * are found, it adds a shadow fading in from "no_shadow_color" to "shadow_color" that leaves a
 * lasting shadow. It also adds a colour change from "begin_color" back to the window's own colour,
 * all on the same time and shift.
 */
#include "game/WindowShowEffect.h"

#include "game/ColorChangeEffect.h"
#include "game/GuiEffectSettings.h"
#include "game/WindowChangeShadowEffect.h"

#include "engine/gui/BaseWidget.h"

namespace tavo {

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect("show_window_effect") {}

void CWindowShowEffect::InitWidget(zq::gui::CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    const zq::core::CSettingsGroup* shadow = FindGuiEffect("shadow_window_effect");
    const zq::core::CSettingsGroup* show = FindGuiEffect("show_window_effect");
    // Without either group only the base scaling runs, with no shadow and no colour change.
    if (!shadow || !show)
        return;
    const float time = show->GetValueAs<float>("time");
    const float shift = show->GetValueAs<float>("shift_time");
    widget.AddEffect(new CWindowChangeShadowEffect(shadow->GetValueAs<zq::graphics::Color>("no_shadow_color"),
                                                   shadow->GetValueAs<zq::graphics::Color>("shadow_color"), time,
                                                   shift, true));
    // The window's own colour is taken before it is overwritten, because it is the fade's target.
    const zq::graphics::Color own = widget.GetColor();
    widget.SetColor(show->GetValueAs<zq::graphics::Color>("begin_color"));
    widget.AddEffect(new CColorChangeEffect(own, time, shift));
}

} // namespace tavo
