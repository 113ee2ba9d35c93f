/*
 * Routes widget sound requests either to an observer set through SetWidgetSoundObserver or, when
 * none is set, to the audio manager.
 */
#include "engine/gui/WidgetSound.h"

#include "engine/sound/AudioManager.h"

namespace zq::gui {

namespace {

WidgetSoundObserver g_Observer = nullptr;

} // namespace

void PlayWidgetSound(const String<char, 88>& name)
{
    if (name.empty())
        return;
    // With an observer set, the audio manager is never called, so nothing is played.
    if (g_Observer) {
        g_Observer(name.c_str());
        return;
    }
    core::CAudioManager::Instance().Play(name, -2, -2, -2, -2, -2);
}

void SetWidgetSoundObserver(WidgetSoundObserver observer)
{
    g_Observer = observer;
}

} // namespace zq::gui
