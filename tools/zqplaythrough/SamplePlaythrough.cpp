#include "tools/zqplaythrough/SamplePlaythrough.h"

#include "tools/zqplaythrough/InputSession.h"

#include "game/App.h"

#include "engine/gui/BaseWindow.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetManager.h"
#include "engine/lua/Host.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "qe/AlphaImageWidget.h"
#include "qe/Cursor.h"
#include "qe/Area.h"
#include "qe/Level.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"

#include <lua.hpp>

namespace zq::tools::sample {

namespace {

using misc::Vector;
using Window = gui::CBaseWindow::Ptr;

const Vector<int> kNowhere(-1, -1);

std::string WindowId(const Window& window)
{
    return window ? window->GetId().c_str() : "";
}

// The window the player sees in front: the main window or the last of its child windows.
std::string TopId(tavo::CApp& app)
{
    return WindowId(app.GetTopWindow());
}

gui::CBaseWidget* Find(tavo::CApp& app, const char* id)
{
    const Window top = app.GetTopWindow();
    return top ? top->GetWidget(id, true).get() : nullptr;
}

// A point of the design area as the widget manager's input takes it.
Vector<int> Input(tavo::CApp& app, const Vector<float>& design)
{
    const Vector<int> point(static_cast<int>(design.x), static_cast<int>(design.y));
    const Window main = app.GetMainWindow();
    return main ? main->AdaptPos(point) : point;
}

// A point across and down a widget, as shares of its size.
Vector<int> At(tavo::CApp& app, const gui::CBaseWidget& widget, float across = 0.5f, float down = 0.5f)
{
    const Vector<float> pos = widget.GetAbsPos(true);
    return Input(app, Vector<float>(pos.x + widget.GetSize().x * across, pos.y + widget.GetSize().y * down));
}

std::wstring Text(tavo::CApp& app, const char* id)
{
    auto* label = dynamic_cast<gui::CLabelWidget*>(Find(app, id));
    return label ? label->GetText() : std::wstring();
}

// Clicks the middle of the front window's widget of that id, or fails the session.
void ClickWidget(CInputSession& session, tavo::CApp& app, const char* id, float across = 0.5f)
{
    gui::CBaseWidget* widget = Find(app, id);
    if (!widget) {
        session.Fail(std::string("no widget ") + id + " in window " + TopId(app));
        return;
    }
    session.Click(At(app, *widget, across));
}

// The level's Lua host, where quest.lua keeps the level's widgets in globals.
lua::CLua* LevelHost()
{
    return lua::CLua::GetLua("qe_level");
}

template <typename T>
T* LevelObject(const char* path)
{
    lua::CLua* host = LevelHost();
    if (!host)
        return nullptr;
    lua_State* L = host->GetLuaState();
    if (!mluabind::CHost::PushGlobalByPath(L, path))
        return nullptr;
    mluabind::UserdataHolder* holder = mluabind::ToHolder(L, -1);
    T* object = holder ? static_cast<T*>(holder->object) : nullptr;
    lua_pop(L, 1);
    return object;
}

float LevelNumber(const char* path)
{
    lua::CLua* host = LevelHost();
    if (!host)
        return 0.0f;
    lua_State* L = host->GetLuaState();
    if (!mluabind::CHost::PushGlobalByPath(L, path))
        return 0.0f;
    const float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

qe::CSceneWidget* SceneWidget(const char* path = "quest.scene_widget")
{
    return LevelObject<qe::CSceneWidget>(path);
}

std::string SceneId(const char* path = "quest.scene_widget")
{
    qe::CSceneWidget* widget = SceneWidget(path);
    return widget ? widget->GetSceneId() : "";
}

qe::CLevel* Level()
{
    qe::CSceneWidget* widget = SceneWidget();
    return widget && widget->GetScene() ? widget->GetScene()->GetParentLevel() : nullptr;
}

bool IsCurrent(const char* group, const char* state)
{
    qe::CLevel* level = Level();
    auto* g = level ? dynamic_cast<qe::CSceneGroup*>(level->FindObjectById(group, false, true)) : nullptr;
    return g && g->IsCurrent(state);
}

bool HasFlag(const char* id, qe::CBaseSceneObject::SceneObjectFlags flag)
{
    qe::CLevel* level = Level();
    qe::CBaseSceneObject* object = level ? level->FindObjectById(id, true, true) : nullptr;
    return object && object->ReadObjectFlag(flag);
}

// Where an object of the scene a scene widget shows lies on the screen: an area's middle, or the
// position of an object (of a group, of its state shown), moved to the nearest point that the scene
// widget's own hit test gives to that object (pictures have transparent parts).
Vector<int> AtObject(tavo::CApp& app, const char* id, const char* widgetPath = "quest.scene_widget")
{
    qe::CSceneWidget* widget = SceneWidget(widgetPath);
    if (!widget || !widget->GetScene())
        return kNowhere;
    qe::CScene* scene = widget->GetScene();
    Vector<float> pos;
    if (qe::CBaseSceneObject* area = scene->IsContentArea(id)) {
        pos = area->GetPos();
    } else {
        qe::CLevel* level = scene->GetParentLevel();
        qe::CBaseSceneObject* object = level ? level->FindObjectById(id, true, false) : nullptr;
        if (!object)
            return kNowhere;
        if (auto* group = dynamic_cast<qe::CSceneGroup*>(object)) {
            for (const auto& state : group->GetChilds()) {
                if (!state->ReadObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden)) {
                    object = state.get();
                    break;
                }
            }
        }
        pos = object->GetPos();
    }
    const auto hits = [&](const Vector<float>& p) {
        const qe::CBaseSceneObject* hit = widget->HitTest(p);
        return hit && hit->GetId() == id;
    };
    Vector<float> best = pos;
    if (!hits(pos)) {
        // Rings around the position, nearest first.
        bool found = false;
        for (int r = 4; r <= 200 && !found; r += 4) {
            for (int dy = -r; dy <= r && !found; dy += 4) {
                for (int dx = -r; dx <= r && !found; dx += 4) {
                    if (std::abs(dx) != r && std::abs(dy) != r)
                        continue;
                    const Vector<float> p(pos.x + static_cast<float>(dx), pos.y + static_cast<float>(dy));
                    if (hits(p)) {
                        best = p;
                        found = true;
                    }
                }
            }
        }
    }
    const Vector<float> abs = widget->GetAbsPos(true) + widget->GetSceneOrigin();
    return Input(app, Vector<float>(abs.x + best.x, abs.y + best.y));
}

// The middle of an inventory slot, from the box's slot width.
Vector<int> AtSlot(tavo::CApp& app, int index)
{
    const auto* box = LevelObject<qe::CObjectsBoxWidget>("quest.inventory");
    const float slot = LevelNumber("inventory_box.slot");
    if (!box || slot <= 0.0f)
        return kNowhere;
    const Vector<float> pos = box->GetAbsPos(true);
    return Input(app, Vector<float>(pos.x + (static_cast<float>(index) + 0.5f) * slot, pos.y + box->GetSize().y / 2));
}

// The middle of a lamp of the lights-out board, from the script's cell size.
Vector<int> AtLamp(tavo::CApp& app, int x, int y)
{
    const auto* game = LevelObject<vminigames::CMiniGameWidget>("quest.minigame");
    const float cell = LevelNumber("lights.cell");
    if (!game || cell <= 0.0f)
        return kNowhere;
    const Vector<float> pos = game->GetAbsPos(true);
    return Input(app, Vector<float>(pos.x + (static_cast<float>(x) + 0.5f) * cell,
                                    pos.y + (static_cast<float>(y) + 0.5f) * cell));
}

// The middle of the opaque run of the back arrow's middle row.
Vector<int> AtArrow(tavo::CApp& app)
{
    const auto* arrow = LevelObject<qe::CAlphaImageWidget>("quest.back_arrow");
    if (!arrow || (arrow->GetFlags() & gui::CBaseWidget::FlagHidden))
        return kNowhere;
    const int y = static_cast<int>(arrow->GetSize().y / 2);
    int first = -1;
    int last = -1;
    for (int x = 0; x < static_cast<int>(arrow->GetSize().x); ++x) {
        if (arrow->IsOpaqueAt(Vector<int>(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    if (first < 0)
        return kNowhere;
    const Vector<float> pos = arrow->GetAbsPos(true);
    return Input(app, Vector<float>(pos.x + static_cast<float>((first + last) / 2), pos.y + static_cast<float>(y)));
}

bool ArrowShown()
{
    const auto* arrow = LevelObject<qe::CAlphaImageWidget>("quest.back_arrow");
    return arrow && !(arrow->GetFlags() & gui::CBaseWidget::FlagHidden);
}

std::string Carried()
{
    const qe::CBaseSceneObject* object = qe::CCursor::Instance().GetCursorObject();
    return object ? object->GetId() : "";
}

// A click at a point worked out when the step acts; a point not found fails the session.
void ClickPoint(CInputSession& session, const Vector<int>& point, const std::string& what)
{
    if (point == kNowhere) {
        session.Fail("nowhere to click for " + what);
        return;
    }
    session.Click(point);
}

} // namespace

void AddPlaythrough(CInputSession& s)
{
    const auto menu = [](tavo::CApp& app) { return TopId(app) == "main_menu"; };
    const auto top = [](const char* id) { return [id](tavo::CApp& app) { return TopId(app) == id; }; };
    const auto click = [&s](const char* id, float across = 0.5f) {
        return [&s, id, across](tavo::CApp& app) { ClickWidget(s, app, id, across); };
    };
    const std::string player = kPlayerName;

    // A new player.
    s.Add("main menu: profiles", menu, click("profiles"));
    s.Add("profiles: a new name", top("profiles"), [&s, player](tavo::CApp& app) {
        ClickWidget(s, app, "name_edit");
        s.Type(player);
        ClickWidget(s, app, "create");
    });
    s.Add("profiles: welcomed, closed",
          [player](tavo::CApp& app) {
              return TopId(app) == "profiles" && Text(app, "message") == L"Welcome, " + std::wstring(player.begin(), player.end());
          },
          click("close"));

    // The options: the music quieter, the difficulty hard.
    s.Add("main menu: options", menu, click("options"));
    s.Add("options: music slider", top("options"), click("music_slider", kMusicSliderAt));
    s.Add("options: hard", top("options"), [&s](tavo::CApp& app) {
        gui::CBaseWidget* group = Find(app, "difficulty_radio");
        gui::CBaseWidget* hard = nullptr;
        if (group) {
            // "Hard" is the right one of the group's buttons.
            for (const gui::CBaseWidget::WidgetPtr& button : group->GetWidgetList()) {
                if (!hard || button->GetOffset().x > hard->GetOffset().x)
                    hard = button.get();
            }
        }
        if (!hard) {
            s.Fail("no difficulty buttons");
            return;
        }
        s.Click(At(app, *hard, 0.2f));
    });
    s.Add("options: ok", top("options"), click("ok"));

    // The level.
    s.Add("main menu: play", menu, click("play"));
    const auto inHall = [top](tavo::CApp& app) { return top("game")(app) && SceneId() == "hall"; };
    const auto object = [&s](const char* id, const char* widget = "quest.scene_widget") {
        return [&s, id, widget](tavo::CApp& app) { ClickPoint(s, AtObject(app, id, widget), id); };
    };
    const auto slot = [&s](int index) {
        return [&s, index](tavo::CApp& app) { ClickPoint(s, AtSlot(app, index), "inventory slot"); };
    };
    s.Add("hall: the door opens", inHall, object("door"));
    s.Add("hall: through the door", [](tavo::CApp&) { return IsCurrent("door", "door_open"); }, object("door"));
    const auto inGarden = [](tavo::CApp&) { return SceneId() == "garden"; };
    s.Add("garden: the key", inGarden, object("key"));
    s.Add("garden: the shovel", [](tavo::CApp&) { return HasFlag("key", qe::CBaseSceneObject::ObjectFlagRemoved); },
          object("shovel"));
    s.Add("garden: the shovel from the box",
          [](tavo::CApp&) { return HasFlag("shovel", qe::CBaseSceneObject::ObjectFlagRemoved); }, slot(1));
    s.Add("garden: dig the flowerbed", [](tavo::CApp&) { return Carried() == "shovel"; }, object("flowerbed"));
    s.Add("garden: the gem", [](tavo::CApp&) { return !HasFlag("gem", qe::CBaseSceneObject::ObjectFlagHidden); },
          object("gem"));
    s.Add("garden: back to the hall",
          [](tavo::CApp&) { return HasFlag("gem", qe::CBaseSceneObject::ObjectFlagRemoved) && ArrowShown(); },
          [&s](tavo::CApp& app) { ClickPoint(s, AtArrow(app), "back arrow"); });
    s.Add("hall: the key from the box", [](tavo::CApp&) { return SceneId() == "hall"; }, slot(0));
    s.Add("hall: open the chest", [](tavo::CApp&) { return Carried() == "key"; }, object("chest"));
    s.Add("chest: back to the hall", [](tavo::CApp&) { return SceneId("quest.closeup") == "chest_closeup" && ArrowShown(); },
          [&s](tavo::CApp& app) { ClickPoint(s, AtArrow(app), "back arrow"); });
    s.Add("hall: the gem from the box", [](tavo::CApp&) { return !SceneWidget("quest.closeup") && !ArrowShown(); },
          slot(0));
    s.Add("hall: the gem on the pedestal", [](tavo::CApp&) { return Carried() == "gem"; }, object("pedestal"));
    const auto lamp = [&s](int x, int y) {
        return [&s, x, y](tavo::CApp& app) { ClickPoint(s, AtLamp(app, x, y), "lamp"); };
    };
    s.Add("lights: one corner", [](tavo::CApp&) { return LevelObject<vminigames::CMiniGameWidget>("quest.minigame") != nullptr; },
          lamp(0, 0));
    s.Add("lights: the other corner", [](tavo::CApp&) { return LevelObject<vminigames::CMiniGameWidget>("quest.minigame") != nullptr; },
          lamp(2, 2));

    // The win told over the level for a while, then the records it shows by itself, clicked once
    // they have grown in; then the end of the game.
    s.Add("lights: the win told", top("solved"), [](tavo::CApp&) {}, 0);
    const auto shown = [](const char* id) {
        return [id, frames = 0](tavo::CApp& app) mutable {
            frames = TopId(app) == id ? frames + 1 : 0;
            return frames > CInputSession::kSettle;
        };
    };
    s.Add("records: closed", shown("records"), click("close"));
    s.Add("main menu: quit", menu, click("quit"));
}

} // namespace zq::tools::sample
