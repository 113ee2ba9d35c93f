#include "tools/zqplaythrough/SamplePlaythrough.h"

#include "tools/zqplaythrough/InputSession.h"
#include "tools/zqplaythrough/SampleInput.h"

#include "game/App.h"

#include "engine/gui/BaseWidget.h"
#include "engine/gui/Widget.h"

namespace zq::tools::sample {

namespace {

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

// A click at a point worked out when the step acts; a point not found fails the session.
void ClickPoint(CInputSession& session, const misc::Vector<int>& point, const std::string& what)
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
    s.Add("lights: one corner", [](tavo::CApp&) { return MiniGameShown(); }, lamp(0, 0));
    s.Add("lights: the other corner", [](tavo::CApp&) { return MiniGameShown(); }, lamp(2, 2));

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
