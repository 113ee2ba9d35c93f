// The sample's level played on where the player left it, through tavo's real start-up, headless:
// "house" left after each step of its solution, by the game window's Menu button or by closing the
// window (then a new run of the game on the same saves), played on and played to its end. The input
// reaches the game as SDL events through the platform's translation; where to click is read from the
// running game.

#include "tools/zqplaythrough/HeadlessGame.h"
#include "tools/zqplaythrough/InputSession.h"
#include "tools/zqplaythrough/SampleInput.h"
#include "tools/zqplaythrough/SamplePlaythrough.h"

#include "gui/GuiInput.h"
#include "support/TempDir.h"

#include "engine/gui/BaseWidget.h"
#include "engine/gui/BaseWindow.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "game/App.h"
#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/WindowShowHideBaseEffect.h"
#include "qe/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace levelplayedon {

namespace sample = zq::tools::sample;
using zq::tools::CHeadlessGame;
using zq::tools::CInputSession;
using Ready = CInputSession::Ready;

// The level as the player finds it and as its saved state keeps it: the scene shown and the close-up
// over it, the back arrow, the lights-out board, the items of the box, and the state of every scene
// and object.
std::string LevelView()
{
    qe::CLevel* level = sample::Level();
    if (!level)
        return "no level";
    zq::misc::CXmlWriter writer(false);
    {
        zq::misc::CXmlElement state(writer, "state");
        level->Save(state, true);
    }
    std::string text;
    writer.GetText(text);
    return "scene " + sample::SceneId() + ", close-up " + sample::SceneId("quest.closeup") +
           (sample::ArrowShown() ? ", back arrow" : "") + (sample::MiniGameShown() ? ", lights" : "") + ", box " +
           sample::BoxItems() + "\n" + text;
}

class TavoLevelPlayedOnTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetProfiles(); }
    void TearDown() override { ForgetProfiles(); }

    // The profiles live as long as the process; a new run of the game reads them from its saves.
    // Without saves folders, deleting the profiles leaves the player's files as they are.
    static void ForgetProfiles()
    {
        tavo::CProfileManager& profiles = tavo::CProfileManager::Instance();
        profiles.SetSavesFolder(std::wstring());
        tavo::CGameOptions::Instance().SetSavesFolder(std::wstring());
        while (profiles.EnumProfiles() > 0)
            profiles.DeleteProfile(profiles.GetProfile(0u)->GetName());
    }

    // A run of the game ends long before: a step the game is not ready for fails the session.
    static constexpr int kMaxFrames = 100000;

    // One run of the game through the session's steps; true when the game closed itself. The
    // player clicks the logos away.
    bool Run(CInputSession& session)
    {
        CHeadlessGame game(ZQ_GAME_DIR, m_Data.Path());
        const bool closed = game.Run(kMaxFrames, [&](tavo::CApp& app, int frame) {
            if (!m_Input)
                m_Input = std::make_unique<guitest::UserInput>(app.GetWidgetManager());
            if (!CHeadlessGame::IsGameRunning(app)) {
                if (frame % 10 == 0)
                    m_Input->Click(512, 384);
                return;
            }
            session.Frame(app);
            if (!session.GetFailure().empty())
                app.Stop();
        });
        m_Input.reset();
        EXPECT_EQ(session.GetFailure(), "");
        EXPECT_TRUE(session.IsFinished()) << "stopped at " << session.GetCurrentStep();
        m_Saves = game.GetSavesFolder();
        const std::string log = zqtest::ReadFile(game.GetLogPath());
        EXPECT_EQ(log.find("][3]:"), std::string::npos) << log;
        return closed;
    }

    // A click at a point of the game, as mouse events.
    void Click(const zq::misc::Vector<int>& point, const char* what)
    {
        ASSERT_NE(point, sample::kNowhere) << what;
        m_Input->Click(point.x, point.y);
    }
    void ClickWidget(tavo::CApp& app, const char* id)
    {
        zq::gui::CBaseWidget* widget = sample::Find(app, id);
        ASSERT_NE(widget, nullptr) << id;
        Click(sample::At(app, *widget), id);
    }

    // Steps: the game ready for them, then the player's input (and what the test checks meanwhile).
    static Ready Top(const char* id)
    {
        return [id](tavo::CApp& app) { return sample::TopId(app) == id; };
    }
    // A window in front, grown in: its buttons take clicks.
    static Ready Shown(const char* id)
    {
        return [id](tavo::CApp& app) {
            const zq::gui::CBaseWindow::Ptr top = app.GetTopWindow();
            if (!top || sample::TopId(app) != id)
                return false;
            for (auto effect = top->GetEffects(); !effect.IsEnd(); effect.Next()) {
                if (dynamic_cast<const tavo::CWindowShowHideBaseEffect*>(effect.Get().get()) && !effect.Get()->IsDead())
                    return false;
            }
            return true;
        };
    }
    void AddClickWidget(CInputSession& s, const std::string& what, Ready ready, const char* id)
    {
        s.Add(what, std::move(ready), [this, id](tavo::CApp& app) { ClickWidget(app, id); }, kSettle);
    }
    // A player made in the profiles window from the main menu, the window closed again.
    void AddNewPlayer(CInputSession& s, const char* name)
    {
        AddClickWidget(s, "menu: profiles", Top("main_menu"), "profiles");
        s.Add("profiles: a new player", Shown("profiles"), [this, name](tavo::CApp& app) {
            ClickWidget(app, "name_edit");
            m_Input->Type(name);
            ClickWidget(app, "create");
        });
        AddClickWidget(s, "profiles: closed", Top("profiles"), "close");
    }
    // Play from the main menu, then what the game window shows checked once it has grown in.
    void AddPlay(CInputSession& s, const std::string& what, CInputSession::Act check)
    {
        AddClickWidget(s, what, Shown("main_menu"), "play");
        s.Add(what + ", shown", Shown("game"), std::move(check), kSettle);
    }
    // The steps [from, to) of the level's solution, clicked with the mouse. Each first takes the view
    // of the level it finds into m_Played, or, played again, expects the view taken there.
    void AddSolution(CInputSession& s, size_t from, size_t to, bool again)
    {
        for (size_t i = from; i < to; ++i) {
            s.Add(std::string(again ? "again, " : "") + m_Solution[i].what, m_Solution[i].ready,
                  [this, i, again](tavo::CApp& app) {
                      if (again)
                          EXPECT_EQ(LevelView(), m_Played[i]) << "before " << m_Solution[i].what;
                      else
                          m_Played[i] = LevelView();
                      Click(m_Solution[i].where(app), m_Solution[i].what);
                  },
                  kSettle);
        }
    }
    // The win told, the records it shows by itself closed.
    void AddWon(CInputSession& s)
    {
        AddClickWidget(s, "records: closed", Shown("records"), "close");
    }

    // The frames after a step's clicks: the next step waits for what it needs itself.
    static constexpr int kSettle = 2;

    const std::vector<sample::LevelStep> m_Solution = sample::LevelSolution();
    // The level before each step of the solution, played straight through.
    std::vector<std::string> m_Played = std::vector<std::string>(m_Solution.size());
    zqtest::TempDir m_Data;
    std::unique_ptr<guitest::UserInput> m_Input;
    std::string m_Saves;
};

// The level played through once; then played again and left after each step of its solution in
// turn, played on, and played to its end. Every leave comes back to the level as the straight play
// had it after that step (the item on the cursor back in the box, the lights-out game afresh), and
// the steps after it go as they went. Most leaves are by the game window's Menu button; a few close
// the window, and the next run of the game plays on.
TEST_F(TavoLevelPlayedOnTest, LeftAfterAnyStepOfTheSolutionTheLevelIsPlayedOnToItsEnd)
{
    const size_t steps = m_Solution.size();
    const std::set<std::string> closedAfter = {"garden: dig the flowerbed", "hall: open the chest",
                                               "hall: the gem on the pedestal"};
    for (const std::string& step : closedAfter) {
        ASSERT_TRUE(std::any_of(m_Solution.begin(), m_Solution.end(),
                                [&](const sample::LevelStep& s) { return s.what == step; }))
            << step;
    }
    std::vector<std::unique_ptr<CInputSession>> runs;
    runs.push_back(std::make_unique<CInputSession>());
    CInputSession* s = runs.back().get();
    AddNewPlayer(*s, "Wren");

    AddPlay(*s, "menu: play", [](tavo::CApp&) {});
    AddSolution(*s, 0, steps, false);
    AddWon(*s);

    AddPlay(*s, "menu: play again", [](tavo::CApp&) {});
    size_t next = 0;
    for (size_t done = 1; done < steps; ++done) {
        const std::string after = m_Solution[done - 1].what;
        AddSolution(*s, next, done, true);
        const bool close = closedAfter.count(after) > 0;
        // The level as the player leaves it, ready for the next step.
        auto left = std::make_shared<std::string>();
        s->Add("leave after \"" + after + "\"", m_Solution[done].ready,
               [this, left, close](tavo::CApp& app) {
                   *left = LevelView();
                   if (close)
                       CHeadlessGame::CloseWindow(app);
                   else
                       ClickWidget(app, "menu");
               },
               kSettle);
        if (close) {
            runs.push_back(std::make_unique<CInputSession>());
            s = runs.back().get();
            s->Add("menu: the same player", Top("main_menu"), [](tavo::CApp& app) {
                EXPECT_EQ(sample::Text(app, "player_name"), L"Player: Wren");
            });
        }
        AddPlay(*s, "menu: play on after \"" + after + "\"", [left, after](tavo::CApp&) {
            EXPECT_EQ(LevelView(), *left) << "left after " << after;
            EXPECT_EQ(sample::Carried(), "") << "left after " << after;
        });
        next = done;
        while (next > 0 && !m_Solution[next - 1].kept)
            --next;
    }
    AddSolution(*s, next, steps, true);
    AddWon(*s);
    AddClickWidget(*s, "menu: quit", Top("main_menu"), "quit");

    for (const auto& run : runs) {
        ForgetProfiles();
        EXPECT_TRUE(Run(*run)) << "the game did not close";
    }
    const std::string profiles = zqtest::ReadFile(m_Saves + "/saves.xml");
    EXPECT_NE(profiles.find("level_state=\"2\""), std::string::npos) << profiles;
}

// The way the player walked stays theirs when the level is left: the hall reached again by the
// garden's path has the back arrow, which leads to the garden, as the level plays on after Menu;
// and with the lights-out board up the arrow shows as it did, after Menu and after a close and a new
// run of the game.
TEST_F(TavoLevelPlayedOnTest, TheWayBackWalkedIsKeptWhenTheLevelIsLeft)
{
    const auto gem = std::find_if(m_Solution.begin(), m_Solution.end(),
                                  [](const sample::LevelStep& s) { return std::string(s.what) == "garden: the gem"; });
    ASSERT_NE(gem, m_Solution.end());
    const auto scene = [](const char* id) { return [id](tavo::CApp&) { return sample::SceneId() == id; }; };
    const auto path = [this](tavo::CApp& app) { Click(sample::AtObject(app, "garden_path"), "the garden's path"); };

    CInputSession first;
    CInputSession* s = &first;
    AddNewPlayer(*s, "Wren");
    AddPlay(*s, "menu: play", [](tavo::CApp&) {});
    AddSolution(*s, 0, static_cast<size_t>(gem - m_Solution.begin()) + 1, false);
    s->Add("garden: the path to the hall", [](tavo::CApp&) { return sample::HasFlag("gem", qe::CBaseSceneObject::ObjectFlagRemoved); },
           path, kSettle);
    auto walked = std::make_shared<std::string>();
    s->Add("hall: left by Menu", scene("hall"), [this, walked](tavo::CApp& app) {
        EXPECT_TRUE(sample::ArrowShown()) << "no way back to the garden";
        *walked = LevelView();
        ClickWidget(app, "menu");
    });
    AddPlay(*s, "menu: play on", [walked](tavo::CApp&) { EXPECT_EQ(LevelView(), *walked); });
    s->Add("hall: the back arrow", scene("hall"), [this](tavo::CApp& app) { Click(sample::AtArrow(app), "the back arrow"); },
           kSettle);
    s->Add("garden: the path again", scene("garden"), path, kSettle);
    s->Add("hall: the gem from the box", scene("hall"), [this](tavo::CApp& app) { Click(sample::AtSlot(app, 1), "slot 1"); },
           kSettle);
    s->Add("hall: the gem on the pedestal", [](tavo::CApp&) { return sample::Carried() == "gem"; },
           [this](tavo::CApp& app) { Click(sample::AtObject(app, "pedestal"), "the pedestal"); }, kSettle);
    auto board = std::make_shared<std::string>();
    s->Add("lights: left by Menu", [](tavo::CApp&) { return sample::MiniGameShown(); },
           [this, board](tavo::CApp& app) {
               EXPECT_TRUE(sample::ArrowShown()) << "no back arrow beside the board";
               *board = LevelView();
               ClickWidget(app, "menu");
           });
    AddPlay(*s, "menu: play on at the board", [board](tavo::CApp& app) {
        EXPECT_EQ(LevelView(), *board);
        CHeadlessGame::CloseWindow(app);
    });

    CInputSession second;
    s = &second;
    AddPlay(*s, "next run: play on at the board", [this, board](tavo::CApp& app) {
        EXPECT_EQ(LevelView(), *board);
        ClickWidget(app, "menu");
    });
    AddClickWidget(*s, "menu: quit", Top("main_menu"), "quit");

    for (CInputSession* run : {&first, &second}) {
        ForgetProfiles();
        EXPECT_TRUE(Run(*run)) << "the game did not close";
    }
}

} // namespace levelplayedon
