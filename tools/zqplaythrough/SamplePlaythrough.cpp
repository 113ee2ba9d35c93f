/*
 * Builds the sample game's play-through as steps queued on an input session in the order they are
 * added, each pairing a test of whether the running app is ready with the action to take then.
 * AddPlaythrough queues the profile, options and menu steps, then one step for each LevelStep of
 * LevelSolution, then the records and the quit. Every target (a widget by id, an object, slot,
 * lamp or the back arrow) is looked up through the SampleInput helpers only when its step acts, so
 * the points follow the live game. A widget or point that cannot be found fails the session
 * instead of clicking. The step lambdas keep a reference to the session, so it must outlive them.
 */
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
    // The lookup goes through the front window, so a step whose window is not on top fails here
    // and names the window that was.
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
    // kNowhere (-1, -1) is the helpers' sign that nothing was found, so it is checked before any
    // click is sent.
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
    // The ids are string literals, so the captured pointers stay valid for as long as the stored
    // steps.
    const auto top = [](const char* id) { return [id](tavo::CApp& app) { return TopId(app) == id; }; };
    const auto click = [&s](const char* id, float across = 0.5f) {
        return [&s, id, across](tavo::CApp& app) { ClickWidget(s, app, id, across); };
    };
    // Copied into a std::string so the lambdas below can capture it by value.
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
              // The name is widened byte by byte, which matches the label only while kPlayerName
              // is plain ASCII.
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
                // Keeps the child with the largest x offset; with equal offsets the first one
                // found stays.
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
    // The vector is a temporary that lives only for this loop, so each step's where and what are
    // copied into its lambda and not referenced.
    for (const LevelStep& step : LevelSolution()) {
        s.Add(step.what, step.ready,
              [&s, where = step.where, what = std::string(step.what)](tavo::CApp& app) { ClickPoint(s, where(app), what); });
    }

    // The win told over the level for a while, then the records it shows by itself, clicked once
    // they have grown in; then the end of the game.
    s.Add("lights: the win told", top("solved"), [](tavo::CApp&) {}, 0);
    // Each condition made here keeps its own frame count inside the lambda, reset to 0 on any
    // frame with another window on top. For example, with kSettle at 3 it becomes true on the
    // fourth frame in a row that shows the window.
    const auto shown = [](const char* id) {
        return [id, frames = 0](tavo::CApp& app) mutable {
            frames = TopId(app) == id ? frames + 1 : 0;
            return frames > CInputSession::kSettle;
        };
    };
    s.Add("records: closed", shown("records"), click("close"));
    s.Add("main menu: quit", menu, click("quit"));
}

std::vector<LevelStep> LevelSolution()
{
    using Object = qe::CBaseSceneObject;
    // Each factory returns a test or a point function that captures its argument by value. Each
    // step's ready test checks for the state the step before it leads to.
    const auto scene = [](const char* id) { return [id](tavo::CApp&) { return SceneId() == id; }; };
    const auto taken = [](const char* id) { return [id](tavo::CApp&) { return HasFlag(id, Object::ObjectFlagRemoved); }; };
    const auto carries = [](const char* id) { return [id](tavo::CApp&) { return Carried() == id; }; };
    const auto lights = [](tavo::CApp&) { return MiniGameShown(); };
    const auto object = [](const char* id) { return [id](tavo::CApp& app) { return AtObject(app, id); }; };
    const auto slot = [](int index) { return [index](tavo::CApp& app) { return AtSlot(app, index); }; };
    const auto lamp = [](int x, int y) { return [x, y](tavo::CApp& app) { return AtLamp(app, x, y); }; };
    const auto arrow = [](tavo::CApp& app) { return AtArrow(app); };
    // Box slots count from 0 in the box's order. The steps marked false are the box and lights-out
    // clicks whose effect is not kept when the level is left.
    return {
        {"hall: the door opens", [](tavo::CApp& app) { return TopId(app) == "game" && SceneId() == "hall"; },
         object("door"), true},
        {"hall: through the door", [](tavo::CApp&) { return IsCurrent("door", "door_open"); }, object("door"), true},
        {"garden: the key", scene("garden"), object("key"), true},
        {"garden: the shovel", taken("key"), object("shovel"), true},
        {"garden: the shovel from the box", taken("shovel"), slot(1), false},
        {"garden: dig the flowerbed", carries("shovel"), object("flowerbed"), true},
        {"garden: the gem", [](tavo::CApp&) { return !HasFlag("gem", Object::ObjectFlagHidden); }, object("gem"), true},
        {"garden: back to the hall", [](tavo::CApp&) { return HasFlag("gem", Object::ObjectFlagRemoved) && ArrowShown(); },
         arrow, true},
        {"hall: the key from the box", scene("hall"), slot(0), false},
        {"hall: open the chest", carries("key"), object("chest"), true},
        {"chest: back to the hall",
         [](tavo::CApp&) { return SceneId("quest.closeup") == "chest_closeup" && ArrowShown(); }, arrow, true},
        {"hall: the gem from the box", [](tavo::CApp&) { return !SceneWidget("quest.closeup") && !ArrowShown(); },
         slot(0), false},
        {"hall: the gem on the pedestal", carries("gem"), object("pedestal"), true},
        {"lights: one corner", lights, lamp(0, 0), false},
        {"lights: the other corner", lights, lamp(2, 2), false},
    };
}

} // namespace zq::tools::sample
