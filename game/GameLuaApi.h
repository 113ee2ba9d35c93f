#pragma once

#include "engine/misc/Vector.h"

#include <string>

namespace zq::graphics {
class CRenderer;
struct Color;
}
namespace zq::gui {
class CBaseWidget;
}
namespace zq::lua {
class CLua;
}
namespace zq::misc::anim {
class CClip;
}

namespace tavo {

// The game's Lua API in the host "main": profiles, options, records, the font viewer.
void BindGame(zq::lua::CLua& lua);
// Profiles only; inside a registration that the caller opens and closes.
void BindGameProfiles(zq::lua::CLua& lua);
// The smaller set a level's host gets through the global "__QEBindGame".
void BindGameForLevel(zq::lua::CLua& lua);

// The character as a signed value, -128..127.
int CharToInt(char c);
// A name holds at least one character that is not a blank.
bool IsValidProfileName(const std::wstring& name);
int GetDificultyLevel();
void SetDificultyLevel(int level);
// The volumes truncated toward zero.
int GetSoundVolume();
int GetMusicVolume();
void AddEffectToWidget(zq::gui::CBaseWidget* widget, float duration, const zq::misc::Vector<float>& target,
                       const zq::misc::Vector<float>& beginScale, const zq::misc::Vector<float>& endScale);
void AddRemoveEffectToWidget(zq::gui::CBaseWidget* widget, float delay);
std::wstring GetString(int id);
// The clip inside its box; the rest of the design area covered with the colour.
void RenderBorderedClip(zq::graphics::CRenderer* renderer, const zq::misc::anim::CClip* clip, float x, float y,
                        const zq::graphics::Color& color);

} // namespace tavo
