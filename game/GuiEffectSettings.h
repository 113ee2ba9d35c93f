#pragma once

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Color.h"

namespace tavo {

// The parameters of the game's window effects: the first "gui_effect" of that id anywhere under the
// "Effects" element of the settings root. The root is the application's settings unless another was
// set (tests, tools). Null when there is no such element.
const zq::core::CSettingsGroup* FindGuiEffect(const char* id);
// Null goes back to the application's settings.
void SetGuiEffectSettingsRoot(const zq::core::CSettingsGroup* root);

// The time manager's current time in milliseconds, the clock of every window effect.
float EffectNow();

// Per component from + (to - from) * f, each cut toward zero, then clamped to 0..255.
zq::graphics::Color BlendColor(const zq::graphics::Color& from, const zq::graphics::Color& to, float f);

} // namespace tavo
