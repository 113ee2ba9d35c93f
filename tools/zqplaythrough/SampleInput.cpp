/*
 * Gives a playthrough's steps their view of the running game and the points to aim at. Window and
 * widget lookups go through the application's top window. Level state is read from globals of the
 * "qe_level" Lua host, either as held engine objects or as numbers. Every point is built in design
 * coordinates and passed through Input, which maps it with the main window's AdaptPos. A locating
 * function returns kNowhere when its target or its measure is missing.
 */
#include "tools/zqplaythrough/SampleInput.h"

#include "game/App.h"

#include "engine/gui/BaseWindow.h"
#include "engine/gui/LabelWidget.h"
#include "engine/lua/Host.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "qe/AlphaImageWidget.h"
#include "qe/Area.h"
#include "qe/Cursor.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"

#include <lua.hpp>

#include <cstdlib>

namespace zq::tools::sample {

namespace {

using misc::Vector;
using Window = gui::CBaseWindow::Ptr;

// A point of the design area as the widget manager's input takes it.
Vector<int> Input(tavo::CApp& app, const Vector<float>& design)
{
    // The coordinates are truncated toward zero, so 12.7 becomes 12. Without a main window, the
    // point is used unchanged.
    const Vector<int> point(static_cast<int>(design.x), static_cast<int>(design.y));
    const Window main = app.GetMainWindow();
    return main ? main->AdaptPos(point) : point;
}

// The level's Lua host, null while no level was started.
lua::CLua* LevelHost()
{
    return lua::CLua::GetLua("qe_level");
}

// The engine object a global of the level host (a dotted path) holds; null when it holds none.
template <typename T>
T* LevelObject(const char* path)
{
    lua::CLua* host = LevelHost();
    return host ? mluabind::GlobalHeld<T>(*host, path) : nullptr;
}

float LevelNumber(const char* path)
{
    lua::CLua* host = LevelHost();
    if (!host)
        return 0.0f;
    lua_State* L = host->GetLuaState();
    // Both a missing host and a path that cannot be pushed give 0. AtSlot and AtLamp treat 0 as
    // unknown.
    if (!mluabind::CHost::PushGlobalByPath(L, path))
        return 0.0f;
    // lua_tonumber gives 0 for a value that is not a number. The pop leaves the Lua stack as it
    // was.
    const float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

} // namespace

std::string TopId(tavo::CApp& app)
{
    const Window top = app.GetTopWindow();
    return top ? top->GetId().c_str() : "";
}

gui::CBaseWidget* Find(tavo::CApp& app, const char* id)
{
    const Window top = app.GetTopWindow();
    return top ? top->GetWidget(id, true).get() : nullptr;
}

Vector<int> At(tavo::CApp& app, const gui::CBaseWidget& widget, float across, float down)
{
    const Vector<float> pos = widget.GetAbsPos(true);
    // across and down are fractions of the widget's size. For a widget at (100, 40) of size
    // 200×60, the values 0.5 and 0.5 give the design point (200, 70).
    return Input(app, Vector<float>(pos.x + widget.GetSize().x * across, pos.y + widget.GetSize().y * down));
}

std::wstring Text(tavo::CApp& app, const char* id)
{
    auto* label = dynamic_cast<gui::CLabelWidget*>(Find(app, id));
    // Empty when the widget is missing or is not a label.
    return label ? label->GetText() : std::wstring();
}

qe::CSceneWidget* SceneWidget(const char* path)
{
    return LevelObject<qe::CSceneWidget>(path);
}

std::string SceneId(const char* path)
{
    qe::CSceneWidget* widget = SceneWidget(path);
    return widget ? widget->GetSceneId() : "";
}

qe::CLevel* Level()
{
    qe::CSceneWidget* widget = SceneWidget();
    // Null when there is no scene widget or it shows no scene.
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

// Item ids joined by commas in the box's order. A slot without an item adds an empty id, as in
// "key,,coin".
std::string BoxItems()
{
    const qe::CObjectsBox* box = LevelObject<qe::CObjectsBox>("quest.box");
    std::string ids;
    if (!box)
        return ids;
    for (const qe::BoxItem& item : box->GetObjects()) {
        if (!ids.empty())
            ids += ",";
        ids += item.Item ? item.Item->GetId() : "";
    }
    return ids;
}

std::string Carried()
{
    const qe::CBaseSceneObject* object = qe::CCursor::Instance().GetCursorObject();
    return object ? object->GetId() : "";
}

bool ArrowShown()
{
    const auto* arrow = LevelObject<qe::CAlphaImageWidget>("quest.back_arrow");
    return arrow && !(arrow->GetFlags() & gui::CBaseWidget::FlagHidden);
}

bool MiniGameShown()
{
    return LevelObject<vminigames::CMiniGameWidget>("quest.minigame") != nullptr;
}

Vector<int> AtObject(tavo::CApp& app, const char* id, const char* widgetPath)
{
    qe::CSceneWidget* widget = SceneWidget(widgetPath);
    if (!widget || !widget->GetScene())
        return kNowhere;
    qe::CScene* scene = widget->GetScene();
    Vector<float> pos;
    // A content area's own position is used directly. Otherwise, for a scene group, the position
    // of its first child state that is not hidden is used.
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
    // A point counts only when the widget's hit test returns the object with exactly this id.
    const auto hits = [&](const Vector<float>& p) {
        const qe::CBaseSceneObject* hit = widget->HitTest(p);
        return hit && hit->GetId() == id;
    };
    Vector<float> best = pos;
    if (!hits(pos)) {
        // Rings around the position, nearest first.
        bool found = false;
        // The search tests square rings around the position, with r from 4 to 200 in steps of 4,
        // and only the points on each ring's border. For r = 4 that is 8 points. The first hit
        // wins; if nothing hits, the original position is kept.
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
    // Scene coordinates become design coordinates by adding the widget's absolute position and its
    // scene origin.
    const Vector<float> abs = widget->GetAbsPos(true) + widget->GetSceneOrigin();
    return Input(app, Vector<float>(abs.x + best.x, abs.y + best.y));
}

Vector<int> AtSlot(tavo::CApp& app, int index)
{
    const auto* box = LevelObject<qe::CObjectsBoxWidget>("quest.inventory");
    const float slot = LevelNumber("inventory_box.slot");
    if (!box || slot <= 0.0f)
        return kNowhere;
    const Vector<float> pos = box->GetAbsPos(true);
    // This aims at the centre of the slot along the box and at the box's vertical middle. With
    // slot 80, index 2 lands 200 to the right of the box's left edge.
    return Input(app, Vector<float>(pos.x + (static_cast<float>(index) + 0.5f) * slot, pos.y + box->GetSize().y / 2));
}

Vector<int> AtLamp(tavo::CApp& app, int x, int y)
{
    const auto* game = LevelObject<vminigames::CMiniGameWidget>("quest.minigame");
    const float cell = LevelNumber("lights.cell");
    if (!game || cell <= 0.0f)
        return kNowhere;
    const Vector<float> pos = game->GetAbsPos(true);
    // This aims at the centre of cell (x, y). With cell 50, cell (1, 0) lands at an offset of (75,
    // 25).
    return Input(app, Vector<float>(pos.x + (static_cast<float>(x) + 0.5f) * cell,
                                    pos.y + (static_cast<float>(y) + 0.5f) * cell));
}

Vector<int> AtArrow(tavo::CApp& app)
{
    const auto* arrow = LevelObject<qe::CAlphaImageWidget>("quest.back_arrow");
    if (!arrow || (arrow->GetFlags() & gui::CBaseWidget::FlagHidden))
        return kNowhere;
    const int y = static_cast<int>(arrow->GetSize().y / 2);
    int first = -1;
    int last = -1;
    // The scan runs along the middle row for the first and last opaque columns. A row that is
    // fully transparent gives kNowhere.
    for (int x = 0; x < static_cast<int>(arrow->GetSize().x); ++x) {
        if (arrow->IsOpaqueAt(Vector<int>(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    if (first < 0)
        return kNowhere;
    const Vector<float> pos = arrow->GetAbsPos(true);
    // The aim is the midpoint of the opaque span, using integer division. First 10 and last 31
    // give x = 20.
    return Input(app, Vector<float>(pos.x + static_cast<float>((first + last) / 2), pos.y + static_cast<float>(y)));
}

} // namespace zq::tools::sample
