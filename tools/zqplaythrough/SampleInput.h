#pragma once

#include "engine/misc/Vector.h"
#include "qe/BaseSceneObject.h"

#include <string>

namespace tavo {
class CApp;
}
namespace zq::gui {
class CBaseWidget;
}
namespace qe {
class CLevel;
class CSceneWidget;
} // namespace qe

namespace zq::tools::sample {

// Where a player of the running sample game clicks, and what the game shows, read from the game
// itself: windows and widgets by id, the level's widgets and objects from the globals its
// scripts/game_engine/quest.lua keeps in the level host "qe_level", the scripts' own layout (slots,
// lamp cells) and the back arrow's opaque pixels. Points are in the coordinates of the widget
// manager's input (the main window's); kNowhere when there is nothing to click.
const misc::Vector<int> kNowhere(-1, -1);

// The window the player sees in front: the main window or the last of its child windows.
std::string TopId(tavo::CApp& app);
gui::CBaseWidget* Find(tavo::CApp& app, const char* id);
// A point across and down a widget, as shares of its size.
misc::Vector<int> At(tavo::CApp& app, const gui::CBaseWidget& widget, float across = 0.5f, float down = 0.5f);
// The text of the front window's label of that id; empty without one.
std::wstring Text(tavo::CApp& app, const char* id);

qe::CSceneWidget* SceneWidget(const char* path = "quest.scene_widget");
// The id of the scene a scene widget shows; empty without one.
std::string SceneId(const char* path = "quest.scene_widget");
// The level the scene widget shows a scene of.
qe::CLevel* Level();
bool IsCurrent(const char* group, const char* state);
bool HasFlag(const char* id, qe::CBaseSceneObject::SceneObjectFlags flag);
// The ids of the items in the inventory box, in its order, separated by commas.
std::string BoxItems();
// The id of the object the game cursor carries; empty for none.
std::string Carried();
bool ArrowShown();
// Whether the lights-out board is up.
bool MiniGameShown();

// An object of the scene a scene widget shows: an area's middle, or the position of an object (of
// a group, of its state shown), moved to the nearest point that the scene widget's own hit test
// gives to that object (pictures have transparent parts).
misc::Vector<int> AtObject(tavo::CApp& app, const char* id, const char* widgetPath = "quest.scene_widget");
// The middle of an inventory slot, from the box's slot width.
misc::Vector<int> AtSlot(tavo::CApp& app, int index);
// The middle of a lamp of the lights-out board, from the script's cell size.
misc::Vector<int> AtLamp(tavo::CApp& app, int x, int y);
// The middle of the opaque run of the back arrow's middle row.
misc::Vector<int> AtArrow(tavo::CApp& app);

} // namespace zq::tools::sample
