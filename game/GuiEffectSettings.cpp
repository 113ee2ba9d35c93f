/*
 * Gives the window show and hide effects their shared helpers: looking up a gui_effect's settings
 * by id, the current time, and linear colour blending. It also registers both effects with the
 * effect factory during static initialisation.
 */
#include "game/GuiEffectSettings.h"

#include "game/WindowHideEffect.h"
#include "game/WindowShowEffect.h"

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/core/TimeManager.h"
#include "engine/gui/EffectFactory.h"

namespace tavo {

namespace {

// Set by SetGuiEffectSettingsRoot; while it is null, FindGuiEffect falls back to the application's
// settings.
const zq::core::CSettingsGroup* g_Root = nullptr;

// Window templates name these as their show and hide effects. They sit here rather than beside the
// effects because every window effect uses this file, so a static link always keeps them.
struct RegisterWindowShowEffect {
    RegisterWindowShowEffect()
    {
        zq::gui::EffectFactory::Instance().Register(L"show_window_effect", [] { return new CWindowShowEffect(); });
    }
} g_RegisterWindowShowEffect;

struct RegisterWindowHideEffect {
    RegisterWindowHideEffect()
    {
        zq::gui::EffectFactory::Instance().Register(L"hide_window_effect", [] { return new CWindowHideEffect(); });
    }
} g_RegisterWindowHideEffect;

// Linear interpolation truncated toward zero: from 0 to 255 with f 0.5 gives 127.5, which becomes
// 127.
int Blend(int from, int to, float f)
{
    return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * f);
}

} // namespace

const zq::core::CSettingsGroup* FindGuiEffect(const char* id)
{
    const zq::core::CSettingsGroup* root = g_Root;
    if (!root && zq::core::g_Application)
        root = &zq::core::g_Application->GetSettings();
    if (!root)
        return nullptr;
    const zq::core::CSettingsGroup* effects = root->GetChildRef("Effects");
    if (!effects)
        return nullptr;
    // Null when no gui_effect under Effects has a matching id attribute.
    return effects->GetChildByAttributeRef("gui_effect", "id", id, true);
}

void SetGuiEffectSettingsRoot(const zq::core::CSettingsGroup* root)
{
    g_Root = root;
}

float EffectNow()
{
    return static_cast<float>(zq::core::CTimeManager::Instance().GetTime());
}

zq::graphics::Color BlendColor(const zq::graphics::Color& from, const zq::graphics::Color& to, float f)
{
    // f is not limited, so values outside 0..1 go past the ends before Clamp is applied to the
    // result.
    zq::graphics::Color color(Blend(from.a, to.a, f), Blend(from.r, to.r, f), Blend(from.g, to.g, f),
                              Blend(from.b, to.b, f));
    color.Clamp();
    return color;
}

} // namespace tavo
