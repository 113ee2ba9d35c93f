#pragma once

#include "engine/misc/String.h"

namespace zq::gui {

// Plays a widget's sound as declared (every optional parameter -2). An empty name plays nothing and
// does not wake the audio manager, so widgets without sounds never load the audio library.
void PlayWidgetSound(const String<char, 88>& name);

// Tests watch which sounds the widgets ask for; null stops watching.
using WidgetSoundObserver = void (*)(const char* name);
void SetWidgetSoundObserver(WidgetSoundObserver observer);

} // namespace zq::gui
