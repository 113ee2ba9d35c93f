// The sample's level played on where the player left it, through tavo's real start-up, headless:
// half of "house" played with the mouse, left by the game window's Menu button and played on, left
// again by closing the window, and after a restart of the game (a new run on the same saves)
// played to its end. The input reaches the game as SDL events through the platform's translation;
// where to click is read from the running game.

#include "tools/zqplaythrough/HeadlessGame.h"
#include "tools/zqplaythrough/InputSession.h"
#include "tools/zqplaythrough/SampleInput.h"

#include "gui/GuiInput.h"
#include "support/TempDir.h"

#include "engine/gui/BaseWidget.h"
#include "game/App.h"
#include "game/ProfileManager.h"
#include "qe/BaseSceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace levelplayedon {

namespace sample = zq::tools::sample;
using qe::CBaseSceneObject;
using zq::tools::CHeadlessGame;
using zq::tools::CInputSession;
using Ready = CInputSession::Ready;

class TavoLevelPlayedOnTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetProfiles(); }
    void TearDown() override { ForgetProfiles(); }

    // The profiles live as long as the process; a new run of the game reads them from its saves.
    static void ForgetProfiles()
    {
        tavo::CProfileManager& profiles = tavo::CProfileManager::Instance();
        while (profiles.EnumProfiles() > 0)
            profiles.DeleteProfile(profiles.GetProfile(0u)->GetName());
    }

    // One run of the game through the session's steps; true when the game closed itself.
    bool Run(CInputSession& session)
    {
        CHeadlessGame game(ZQ_GAME_DIR, m_Data.Path());
        const bool closed = game.Run(20000, [&](tavo::CApp& app, int) {
            if (!CHeadlessGame::IsGameRunning(app))
                return;
            if (!m_Input)
                m_Input = std::make_unique<guitest::UserInput>(app.GetWidgetManager());
            session.Frame(app);
            if (!session.GetFailure().empty())
                app.Stop();
        });
        m_Input.reset();
        EXPECT_EQ(session.GetFailure(), "");
        EXPECT_TRUE(session.IsFinished()) << "stopped at " << session.GetCurrentStep();
        m_Saves = game.GetSavesFolder();
        m_Log = zqtest::ReadFile(game.GetLogPath());
        EXPECT_EQ(m_Log.find("][3]:"), std::string::npos) << m_Log;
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
    void ClickObject(tavo::CApp& app, const char* id) { Click(sample::AtObject(app, id), id); }

    // Steps: the game ready for them, then the player's input (and what the test checks meanwhile).
    static Ready Top(const char* id)
    {
        return [id](tavo::CApp& app) { return sample::TopId(app) == id; };
    }
    // A window in front for a while: grown in, so that its buttons take clicks.
    static Ready Shown(const char* id)
    {
        return [id, frames = 0](tavo::CApp& app) mutable {
            frames = sample::TopId(app) == id ? frames + 1 : 0;
            return frames > CInputSession::kSettle;
        };
    }
    static Ready InScene(const char* id)
    {
        return [id](tavo::CApp& app) { return sample::TopId(app) == "game" && sample::SceneId() == id; };
    }
    void AddClickWidget(CInputSession& s, const char* what, Ready ready, const char* id)
    {
        s.Add(what, std::move(ready), [this, id](tavo::CApp& app) { ClickWidget(app, id); });
    }
    void AddClickObject(CInputSession& s, const char* what, Ready ready, const char* id)
    {
        s.Add(what, std::move(ready), [this, id](tavo::CApp& app) { ClickObject(app, id); });
    }
    void AddClickSlot(CInputSession& s, const char* what, Ready ready, int slot)
    {
        s.Add(what, std::move(ready), [this, slot](tavo::CApp& app) { Click(sample::AtSlot(app, slot), "slot"); });
    }

    zqtest::TempDir m_Data;
    std::unique_ptr<guitest::UserInput> m_Input;
    std::string m_Saves;
    std::string m_Log;
};

bool Removed(const char* id)
{
    return sample::HasFlag(id, CBaseSceneObject::ObjectFlagRemoved);
}
bool Hidden(const char* id)
{
    return sample::HasFlag(id, CBaseSceneObject::ObjectFlagHidden);
}

TEST_F(TavoLevelPlayedOnTest, ProgressSurvivesMenuClosingAndRestart)
{
    CInputSession first;
    AddClickWidget(first, "menu: profiles", Top("main_menu"), "profiles");
    first.Add("profiles: a new player", Top("profiles"), [this](tavo::CApp& app) {
        ClickWidget(app, "name_edit");
        m_Input->Type("Wren");
        ClickWidget(app, "create");
    });
    AddClickWidget(first, "profiles: closed", Top("profiles"), "close");
    AddClickWidget(first, "menu: play", Top("main_menu"), "play");
    // Half the level: the door opened, the key and the shovel taken in the garden.
    AddClickObject(first, "hall: the door opens", InScene("hall"), "door");
    AddClickObject(first, "hall: through the door", [](tavo::CApp&) { return sample::IsCurrent("door", "door_open"); },
                   "door");
    AddClickObject(first, "garden: the key", InScene("garden"), "key");
    AddClickObject(first, "garden: the shovel", [](tavo::CApp&) { return Removed("key"); }, "shovel");
    AddClickWidget(first, "game: back to the menu", [](tavo::CApp&) { return Removed("shovel"); }, "menu");
    AddClickWidget(first, "menu: play on", Top("main_menu"), "play");
    first.Add("hall: played on", InScene("hall"), [this](tavo::CApp& app) {
        EXPECT_EQ(sample::BoxItems(), "key,shovel");
        EXPECT_TRUE(sample::IsCurrent("door", "door_open"));
        EXPECT_TRUE(Removed("key") && Removed("shovel"));
        EXPECT_TRUE(sample::IsCurrent("flowerbed", "flowerbed_plain"));
        ClickObject(app, "door");
    });
    // The flowerbed dug with the shovel from the box; the window closed.
    AddClickSlot(first, "garden: the shovel from the box", InScene("garden"), 1);
    AddClickObject(first, "garden: dig the flowerbed", [](tavo::CApp&) { return sample::Carried() == "shovel"; },
                   "flowerbed");
    first.Add("garden: the window closed", [](tavo::CApp&) { return !Hidden("gem"); },
              [](tavo::CApp& app) { CHeadlessGame::CloseWindow(app); });
    EXPECT_TRUE(Run(first)) << "the game did not close with its window";

    // A new run of the game: the player and the level as they were left.
    ForgetProfiles();
    CInputSession second;
    second.Add("menu: the same player", Top("main_menu"), [this](tavo::CApp& app) {
        EXPECT_EQ(sample::Text(app, "player_name"), L"Player: Wren");
        ClickWidget(app, "play");
    });
    second.Add("hall: played on after the restart", InScene("hall"), [this](tavo::CApp& app) {
        EXPECT_EQ(sample::BoxItems(), "key");
        EXPECT_TRUE(sample::IsCurrent("door", "door_open"));
        EXPECT_TRUE(sample::IsCurrent("flowerbed", "flowerbed_dug"));
        EXPECT_TRUE(Removed("shovel"));
        EXPECT_FALSE(Hidden("gem"));
        ClickObject(app, "door");
    });
    // The rest of the level to its end.
    AddClickObject(second, "garden: the gem", InScene("garden"), "gem");
    second.Add("garden: back to the hall", [](tavo::CApp&) { return Removed("gem") && sample::ArrowShown(); },
               [this](tavo::CApp& app) { Click(sample::AtArrow(app), "back arrow"); });
    AddClickSlot(second, "hall: the key from the box", InScene("hall"), 0);
    AddClickObject(second, "hall: open the chest", [](tavo::CApp&) { return sample::Carried() == "key"; }, "chest");
    second.Add("chest: back to the hall",
               [](tavo::CApp&) { return sample::SceneId("quest.closeup") == "chest_closeup" && sample::ArrowShown(); },
               [this](tavo::CApp& app) { Click(sample::AtArrow(app), "back arrow"); });
    AddClickSlot(second, "hall: the gem from the box",
                 [](tavo::CApp&) { return !sample::SceneWidget("quest.closeup") && !sample::ArrowShown(); }, 0);
    AddClickObject(second, "hall: the gem on the pedestal", [](tavo::CApp&) { return sample::Carried() == "gem"; },
                   "pedestal");
    const Ready lights = [](tavo::CApp&) { return sample::MiniGameShown(); };
    second.Add("lights: one corner", lights, [this](tavo::CApp& app) { Click(sample::AtLamp(app, 0, 0), "lamp"); });
    second.Add("lights: the other corner", lights, [this](tavo::CApp& app) { Click(sample::AtLamp(app, 2, 2), "lamp"); });
    // The win is told over the level for a while; then the records open by themselves.
    second.Add("records: the player's", Shown("records"), [this](tavo::CApp& app) {
        EXPECT_EQ(sample::Text(app, "name_1"), L"Wren");
        ClickWidget(app, "close");
    });
    AddClickWidget(second, "menu: quit", Top("main_menu"), "quit");
    EXPECT_TRUE(Run(second));

    const std::string profiles = zqtest::ReadFile(m_Saves + "/saves.xml");
    EXPECT_NE(profiles.find("level_state=\"2\""), std::string::npos) << profiles;
}

} // namespace levelplayedon
