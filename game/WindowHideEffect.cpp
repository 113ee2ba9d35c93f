#include "game/WindowHideEffect.h"

#include "game/ColorChangeEffect.h"
#include "game/DrawWindowWidget.h"
#include "game/GuiEffectSettings.h"
#include "game/RemoveWidgetEffect.h"
#include "game/WindowChangeShadowEffect.h"
#include "game/WindowShadowEffect.h"

#include "engine/gui/BaseWindow.h"

namespace tavo {

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect("hide_window_effect") {}

void CWindowHideEffect::InitWidget(zq::gui::CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    for (zq::gui::CBaseWidget::EffectIterator it = widget.GetEffects(); !it.IsEnd(); it.Next()) {
        if (dynamic_cast<CWindowShadowEffect*>(it.Get().get()))
            it.Get()->SetDead(true);
    }
    widget.RemFlags(zq::gui::CBaseWidget::FlagDead);

    zq::gui::CBaseWindow* window = dynamic_cast<zq::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    const boost::intrusive_ptr<CDrawWindowWidget> stand(new CDrawWindowWidget(zq::gui::CBaseWindow::Ptr(window)));
    const zq::core::CSettingsGroup* shadow = FindGuiEffect("shadow_window_effect");
    const zq::core::CSettingsGroup* hide = FindGuiEffect("hide_window_effect");
    if (!shadow || !hide) {
        // Without its parameters there is nothing to animate, but the stand-in must still go, or it
        // would cover its parent for ever.
        stand->AddEffect(new CRemoveWidgetEffect(0.0f));
        return;
    }
    // The four effects below share the same time and shift, so shadow, scaling and colour finish
    // together.
    const float time = hide->GetValueAs<float>("time");
    const float shift = hide->GetValueAs<float>("shift_time");
    stand->AddEffect(new CWindowChangeShadowEffect(shadow->GetValueAs<zq::graphics::Color>("shadow_color"),
                                                   shadow->GetValueAs<zq::graphics::Color>("no_shadow_color"),
                                                   time, shift, false));
    stand->AddEffect(new CWindowShowHideBaseEffect("hide_window_effect"));
    stand->AddEffect(new CRemoveWidgetEffect(time + shift));
    stand->AddEffect(new CColorChangeEffect(hide->GetValueAs<zq::graphics::Color>("end_color"), time, shift));
}

void CWindowHideEffect::UpdateWidget(zq::gui::CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::UpdateWidget(widget);
    SetDead(true);
}

} // namespace tavo
