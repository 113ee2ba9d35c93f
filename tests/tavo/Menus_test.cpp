// The sample game played through its menus, headless: the real start-up of tavo on the sample's game
// folder, then mouse and keyboard input on the main menu, the options, the profiles, the records and
// the game window, checked against the files the game writes and the windows it shows.

#include "game/App.h"
#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/ProgramEntry.h"
#include "game/SavesFile.h"

#include "core/ScopedEnv.h"
#include "gui/GuiInput.h"
#include "support/AsPlayer.h"
#include "support/ScopedDiskCalls.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"

#include "engine/core/Clipboard.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/WidgetManager.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/gui/extra/TableWidget.h"
#include "engine/sound/AudioManager.h"
#include "engine/lua/Lua.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/audio/Module.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"
#include "qe/Cursor.h"
#include "qe/QuestData.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using zq::gui::CBaseWidget;
using zq::gui::CBaseWindow;

// The game's steps, without the frame limiter: the frames run as fast as they can on a fake clock.
class UnlimitedMenuSteps : public tavo::CAppSteps {
public:
    void LimitFPS(zq::core::CApplication&, unsigned) override {}
};

// A user's session: the steps run one after the other, each some frames (20 ms of the fake clock
// each) after the one before, once the main menu is there. The game ends after the last step.
class Session {
public:
    using Step = std::function<void()>;
    void Add(int framesBefore, Step step) { m_Steps.push_back({framesBefore, std::move(step)}); }

    // One frame of the game: true while the session goes on.
    bool Frame(tavo::CApp& app)
    {
        if (++m_Frames > kMaxFrames)
            return false;
        const CBaseWindow::Ptr main = app.GetMainWindow();
        if (!main || main->GetId() != "main_menu")
            return m_Next == 0;
        if (m_Next >= m_Steps.size())
            return false;
        if (++m_Waited < m_Steps[m_Next].framesBefore)
            return true;
        m_Waited = 0;
        m_Steps[m_Next++].step();
        return true;
    }
    bool Finished() const { return m_Next == m_Steps.size(); }

private:
    static constexpr int kMaxFrames = 5000;
    struct Entry {
        int framesBefore;
        Step step;
    };
    std::vector<Entry> m_Steps;
    std::size_t m_Next = 0;
    int m_Waited = 0;
    int m_Frames = 0;
};

class SessionApp : public tavo::CApp {
public:
    SessionApp(zq::platform::FakeClock& clock, Session& session)
        : CApp(std::make_unique<UnlimitedMenuSteps>()), m_Clock(clock), m_Session(session)
    {
    }
    void Update() override
    {
        CApp::Update();
        m_Clock.Advance(20);
        if (!m_Session.Frame(*this))
            Stop();
    }

private:
    zq::platform::FakeClock& m_Clock;
    Session& m_Session;
};

class SessionEntry : public tavo::CEntrySteps {
public:
    SessionEntry(zq::platform::FakeClock& clock, Session& session, std::string folder)
        : m_Clock(clock), m_Session(session), m_Folder(std::move(folder))
    {
    }
    void EnterExecutableFolder() override { zq::platform::SetWorkingFolder(m_Folder); }
    std::unique_ptr<tavo::CApp> CreateApp() override
    {
        auto app = std::make_unique<SessionApp>(m_Clock, m_Session);
        m_App = app.get();
        return app;
    }
    void Shutdown(tavo::CApp& app) override
    {
        CEntrySteps::Shutdown(app);
        m_App = nullptr;
    }
    tavo::CApp* m_App = nullptr;

private:
    zq::platform::FakeClock& m_Clock;
    Session& m_Session;
    std::string m_Folder;
};

// Frames that let a window's show or hide effect finish.
constexpr int kSettle = 25;

// The failures of a test in words, for a process that hands them to another.
struct FailureText : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            text += std::string(result.file_name() ? result.file_name() : "") + ":" +
                    std::to_string(result.line_number()) + ": " + result.summary() + "\n";
    }
    std::string text;
};

class TavoMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_GL_LoadLibrary(nullptr);
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        // A single-instance guard of its own: another copy of the game on the machine must not stop it.
        const std::string runtime = m_Data.File("runtime");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        m_Env.Set("XDG_RUNTIME_DIR", runtime.c_str());
        zq::platform::GetWorkingFolder(m_Previous);
        // Fonts read in place from the pack an earlier test opened let go of it before it closes.
        zq::core::CFontManager::DestroyInstance();
        zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
        ForgetPlayers();
    }
    // The profiles live as long as the process: none is left from another test (or game). Without a
    // saves folder (that of the test before is gone) they leave the memory alone. Nor is a failed
    // save of another left to tell.
    static void ForgetPlayers()
    {
        tavo::CProfileManager& profiles = tavo::CProfileManager::Instance();
        profiles.SetSavesFolder(std::wstring());
        while (profiles.EnumProfiles() > 0)
            profiles.DeleteProfile(profiles.GetProfile(0u)->GetName());
        tavo::CSavesFile::TakeFailure();
    }
    void TearDown() override
    {
        zq::diag::CLog::Instance().Close();
        zq::platform::SetWorkingFolder(m_Previous);
        // A copy of the game folder goes with the test's data folder: the pack is the build's again.
        if (m_GameFolder != ZQ_GAME_DIR) {
            zq::core::CFontManager::DestroyInstance();
            zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
        }
    }

    // Runs the game from its entry through the session; to its last step, unless the game is to end
    // before.
    void Play(bool toTheLastStep = true)
    {
        zq::platform::FakeClock clock(1000.0);
        SessionEntry entry(clock, m_Session, m_GameFolder);
        m_Entry = &entry;
        m_Clock = &clock;
        EXPECT_EQ(tavo::WinMain("", entry), 0);
        m_Entry = nullptr;
        m_Clock = nullptr;
        m_Input.reset();
        EXPECT_EQ(m_Session.Finished(), toTheLastStep);
    }
    // The session played anew, in a data folder of its own below the test's (as a player who never
    // played before).
    void NewSession(const std::string& folder)
    {
        m_Session = Session();
        m_Home = m_Data.File(folder);
        m_Env.Set("XDG_DATA_HOME", m_Home.c_str());
        ForgetPlayers();
    }
    // The game is played by a player (see zqtest::AsPlayer): the data folder and a copy of the game
    // folder are theirs, since the build may lie in a folder only its owner enters, and the audio
    // library is loaded before the player's process starts, which finds it so. The session then runs
    // in the player's process (PlayAsPlayer).
    void GiveToPlayer()
    {
        ASSERT_TRUE(zqtest::AsPlayer::Give(m_Data.Path()));
        ASSERT_TRUE(zqtest::AsPlayer::Give(m_Data.File("runtime")));
        m_GameFolder = m_Data.File("game");
        std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
        zq::core::CGamePack::Reopen(m_GameFolder);
        m_Audio = zq::platform::CModule::Load("bass.dll");
        ASSERT_NE(m_Audio, nullptr) << zq::platform::CModule::LastError();
    }
    // Plays the session in another process: the player's (after GiveToPlayer), else a child of the
    // test's. What went wrong comes back, the check's findings after the session among it.
    std::string PlayElsewhere(const std::function<std::string()>& check, bool toTheLastStep = true)
    {
        const auto steps = [&]() -> std::string {
            // The failures come back in the answer: the process's own output may be lost (a size
            // limit on files takes its standard output too).
            auto* failures = new FailureText;
            ::testing::UnitTest::GetInstance()->listeners().Append(failures);
            Play(toTheLastStep);
            const std::string wrong = check();
            return !wrong.empty() ? wrong : HasFailure() ? "the session failed:\n" + failures->text : "";
        };
        const std::string failure = m_Audio ? zqtest::AsPlayer::Run(steps) : zqtest::InChildProcess(steps);
        if (m_Audio)
            zq::platform::CModule::Unload(m_Audio);
        m_Audio = nullptr;
        return failure;
    }

    tavo::CApp& App() { return *m_Entry->m_App; }
    guitest::UserInput& Input()
    {
        if (!m_Input)
            m_Input = std::make_unique<guitest::UserInput>(App().GetWidgetManager());
        return *m_Input;
    }
    // The window over the main menu, or null.
    CBaseWindow::Ptr Top() { return App().GetMainWindow()->GetChildWindow(); }
    std::string TopId()
    {
        const CBaseWindow::Ptr top = Top();
        return top ? top->GetId().c_str() : "";
    }
    CBaseWidget* Find(const CBaseWindow::Ptr& window, const char* id)
    {
        if (!window)
            return nullptr;
        return window->GetWidget(id, true).get();
    }
    // A click in the middle of the widget of that id in the window.
    void Click(const CBaseWindow::Ptr& window, const char* id)
    {
        CBaseWidget* widget = Find(window, id);
        ASSERT_NE(widget, nullptr) << id;
        ClickAt(*widget, 0.5f);
    }
    // A click across the widget at a share of its width (0 its left edge), half-way down.
    void ClickAt(const CBaseWidget& widget, float across)
    {
        const zq::misc::Vector<float> at = widget.GetAbsPos(true);
        Input().Click(static_cast<int>(at.x + widget.GetSize().x * across), static_cast<int>(at.y + widget.GetSize().y / 2));
    }
    // The profiles window: a name typed into the edit field, then "create".
    void CreatePlayer(const std::string& name)
    {
        Click(Top(), "name_edit");
        Input().Type(name);
        Click(Top(), "create");
    }
    // From the menu: a new player made in the profiles window, which is closed, and Play pressed.
    void AddNewPlayerPlays(const char* name)
    {
        m_Session.Add(1, [this] { Click(App().GetMainWindow(), "profiles"); });
        m_Session.Add(kSettle, [this, name] {
            CreatePlayer(name);
            Click(Top(), "close");
        });
        m_Session.Add(kSettle, [this] { Click(App().GetMainWindow(), "play"); });
    }
    void ClickLine(const char* listId, unsigned line)
    {
        auto* list = List(listId);
        ASSERT_NE(list, nullptr);
        ASSERT_LT(line, list->EnumLines());
        // The lines lie in the list's coordinates, across moved right by its left inset.
        const zq::gui::CLabelWidget& label = *list->GetLineLabel(line);
        const zq::misc::Vector<float> at = list->GetAbsPos(true) + label.GetOffset() + label.GetSize() / 2.0f;
        Input().Click(static_cast<int>(at.x + list->GetInsets().left), static_cast<int>(at.y));
    }
    zq::gui::CSliderWidget* Slider(const char* id) { return dynamic_cast<zq::gui::CSliderWidget*>(Find(Top(), id)); }
    zq::gui::CListWidget* List(const char* id) { return dynamic_cast<zq::gui::CListWidget*>(Find(Top(), id)); }
    float MusicGroup() { return App().GetAudioManager().GetGroupVolume("music"); }
    std::wstring Text(const CBaseWindow::Ptr& window, const char* id)
    {
        auto* label = dynamic_cast<zq::gui::CLabelWidget*>(Find(window, id));
        return label ? label->GetText() : L"<none>";
    }
    std::string Saves() { return m_Home + "/Vorlane Kestrin/Tavo Demo/saves/"; }
    std::string File(const char* name) { return zqtest::ReadFile(Saves() + name); }
    // The player's level save: the file named after the profile's identity.
    std::string LevelSavePath(const char* player)
    {
        const tavo::CProfile* profile = tavo::CProfileManager::Instance().GetProfile(zq::misc::Utf8ToWide(player));
        return profile ? Saves() + profile->GetGUID() + ".sav" : "";
    }
    std::string LevelSave(const char* player) { return zqtest::ReadFile(LevelSavePath(player)); }
    // The identity of the player's run of the level (the records know a run by it).
    std::string RunGuid(const char* player)
    {
        const tavo::CProfile* profile = tavo::CProfileManager::Instance().GetProfile(zq::misc::Utf8ToWide(player));
        return profile ? profile->GetGameGUID() : "";
    }
    std::string Log() { return zqtest::ReadFile(m_Home + "/Vorlane Kestrin/Tavo Demo/log.zqlog"); }
    // Runs a chunk in the level's host: false when it fails (an assert in it).
    static bool InLevel(const std::string& chunk)
    {
        zq::lua::CLua* level = zq::lua::CLua::GetLua("qe_level");
        return level && level->Run(chunk);
    }
    // In the game window, what the test does there (if anything), then Menu pressed, which leaves
    // the level and saves it, on a disk that answers with the calls given.
    void AddMenuPressedInGame(int framesBefore = kSettle, std::function<void()> inGame = {},
                              const zq::platform::AtomicFile::Calls& disk = zq::platform::AtomicFile::SystemCalls())
    {
        m_Session.Add(framesBefore, [this, inGame, disk] {
            ASSERT_EQ(TopId(), "game");
            if (inGame)
                inGame();
            zqtest::ScopedDiskCalls calls(disk);
            Click(Top(), "menu");
        });
    }
    // In the game window: the door opened and the key taken, then Menu.
    void AddDoorOpenedKeyTakenAndLeft()
    {
        AddMenuPressedInGame(kSettle, [] {
            EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"
                                " take_item(quest.level.FindObjectById('key', false, true))"));
        });
    }

    // In the game window: the lights-out game started (as the gem on the pedestal starts it; the rest
    // of the level is played elsewhere), then won by two presses.
    void AddLightsWon()
    {
        m_Session.Add(kSettle, [this] {
            ASSERT_EQ(TopId(), "game");
            EXPECT_TRUE(InLevel("quest.StartLights()"));
        });
        m_Session.Add(5, [this] {
            CBaseWidget* lights = Find(Top(), "lights");
            ASSERT_NE(lights, nullptr);
            const zq::misc::Vector<float> at = lights->GetAbsPos(true);
            Input().Click(static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 40);
            Input().Click(static_cast<int>(at.x) + 200, static_cast<int>(at.y) + 200);
        });
    }

    zqtest::TempDir m_Data;
    std::string m_Home = m_Data.Path();
    std::string m_GameFolder = ZQ_GAME_DIR;
    void* m_Audio = nullptr;
    zqtest::ScopedEnv m_Env;
    std::string m_Previous;
    Session m_Session;
    SessionEntry* m_Entry = nullptr;
    // The game's clock while the session plays: a step may move it on at once.
    zq::platform::FakeClock* m_Clock = nullptr;
    std::unique_ptr<guitest::UserInput> m_Input;
};

TEST_F(TavoMenusTest, PlayWithoutAPlayerAsksForOneThenStartsTheLevelInTheGameWindow)
{
    m_Session.Add(1, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"No player yet");
        Click(App().GetMainWindow(), "play");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "profiles");
        Click(Top(), "name_edit");
        Input().Type("Ann");
        Click(Top(), "create");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(Top(), "message"), L"Welcome, Ann");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Ann");
        Click(App().GetMainWindow(), "play");
    });
    AddMenuPressedInGame(kSettle, [] { EXPECT_TRUE(InLevel("assert(quest.scene_widget.GetSceneId().c_str() == 'hall')")); });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(TopId(), ""); });
    Play();

    const std::string saves = zqtest::ReadFile(Saves() + "saves.xml");
    EXPECT_NE(saves.find("current_profile_name=\"Ann\""), std::string::npos) << saves;
    EXPECT_NE(saves.find("step=\"house\""), std::string::npos) << saves;
    // Leaving the level saved the state of its objects.
    const std::string level = LevelSave("Ann");
    EXPECT_NE(level.find("<Save level_state=\"1\""), std::string::npos) << level;
    EXPECT_NE(level.find("<level id=\"house\""), std::string::npos) << level;
    EXPECT_NE(level.find("<scene id=\"garden\""), std::string::npos) << level;
    const std::string log = Log();
    EXPECT_EQ(log.find("][3]:"), std::string::npos) << log;
}

TEST_F(TavoMenusTest, OptionsOkSavesTheSlidersAndTheDifficultyCancelBringsTheSavedValuesBack)
{
    std::string saved;
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Bea");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "options"); });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "options");
        // The new player's options are the defaults of properties/constants.xml.
        ASSERT_NE(Slider("music_slider"), nullptr);
        EXPECT_FLOAT_EQ(Slider("music_slider")->GetValue(), 0.7f);
        EXPECT_FLOAT_EQ(MusicGroup(), 70.0f);
        // The music heard at once while the slider moves.
        ClickAt(*Slider("music_slider"), 0.02f);
        EXPECT_FLOAT_EQ(tavo::CGameOptions::Instance().GetMusicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(MusicGroup(), 0.0f);
        // "Hard", the right one of the group's two buttons.
        CBaseWidget* group = Find(Top(), "difficulty_radio");
        ASSERT_NE(group, nullptr);
        CBaseWidget* hard = nullptr;
        for (const CBaseWidget::WidgetPtr& button : group->GetWidgetList()) {
            if (!hard || button->GetOffset().x > hard->GetOffset().x)
                hard = button.get();
        }
        ASSERT_NE(hard, nullptr);
        ClickAt(*hard, 0.2f);
    });
    m_Session.Add(kSettle, [&] { Click(Top(), "ok"); });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        EXPECT_EQ(tavo::CGameOptions::Instance().GetDificultyLevel(), 1);
        saved = File("options.xml");
        EXPECT_NE(saved.find("<option id=\"music_volume\" value=\"0\" />"), std::string::npos) << saved;
        EXPECT_NE(saved.find("<option id=\"dificulty_level\" value=\"1\" />"), std::string::npos) << saved;
        EXPECT_NE(saved.find("<option id=\"sound_volume\" value=\"80\" />"), std::string::npos) << saved;
        Click(App().GetMainWindow(), "options");
    });
    m_Session.Add(kSettle, [&] {
        // The window shows what was saved; a change is heard, then cancelled.
        ASSERT_NE(Slider("music_slider"), nullptr);
        EXPECT_FLOAT_EQ(Slider("music_slider")->GetValue(), 0.0f);
        ClickAt(*Slider("music_slider"), 0.98f);
        EXPECT_FLOAT_EQ(MusicGroup(), 100.0f);
        Click(Top(), "cancel");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        EXPECT_FLOAT_EQ(tavo::CGameOptions::Instance().GetMusicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(MusicGroup(), 0.0f);
        EXPECT_EQ(File("options.xml"), saved);
    });
    Play();
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

TEST_F(TavoMenusTest, ProfilesRefuseBlankNamesSelectAndDelete)
{
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        Click(Top(), "create");
        EXPECT_EQ(Text(Top(), "message"), L"Type a name first");
        CreatePlayer("   ");
        EXPECT_EQ(Text(Top(), "message"), L"Type a name first");
        EXPECT_EQ(tavo::CProfileManager::Instance().EnumProfiles(), 0u);
        CreatePlayer("Cid");
        // Blanks around a name are no part of it.
        CreatePlayer("  Dee ");
        EXPECT_EQ(Text(Top(), "message"), L"Welcome, Dee");
        // The same name again is refused, also with a blank after it.
        CreatePlayer("Cid ");
        EXPECT_EQ(Text(Top(), "message"), L"That player exists already");
        EXPECT_EQ(tavo::CProfileManager::Instance().EnumProfiles(), 2u);
    });
    m_Session.Add(2, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->EnumLines(), 2u);
        EXPECT_EQ(list->GetSelectedLine(), 1);
        ClickLine("profile_list", 0);
        Click(Top(), "select");
        EXPECT_EQ(Text(Top(), "message"), L"Playing as Cid");
    });
    m_Session.Add(2, [&] {
        const std::string saves = File("saves.xml");
        EXPECT_NE(saves.find("current_profile_name=\"Cid\""), std::string::npos) << saves;
        EXPECT_NE(saves.find("name=\"Dee\""), std::string::npos) << saves;
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetLine(1), L"Dee");
        ClickLine("profile_list", 1);
        Click(Top(), "delete");
    });
    m_Session.Add(2, [&] {
        const std::string saves = File("saves.xml");
        EXPECT_EQ(saves.find("Dee"), std::string::npos) << saves;
        EXPECT_NE(saves.find("current_profile_name=\"Cid\""), std::string::npos) << saves;
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Cid"); });
    Play();
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// A player whose deletion the saves refuse (a full disk for the list of players) stays in the window,
// with the level save, and the window says so; deleted once the disk takes it, the player's level
// save goes too. A player that a script deleted while the window showed it leaves the list at Delete
// without that message: the saves took that deletion.
TEST_F(TavoMenusTest, APlayerTheSavesCannotLetGoOfStaysInTheWindowWhichSaysSo)
{
    std::string path;
    std::string level;
    AddNewPlayerPlays("Ann");
    AddMenuPressedInGame();
    m_Session.Add(kSettle, [&] {
        path = LevelSavePath("Ann");
        level = LevelSave("Ann");
        ASSERT_NE(level, "");
        Click(App().GetMainWindow(), "profiles");
    });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Bo");
        ASSERT_TRUE(tavo::CProfileManager::Instance().DeleteProfile(L"Bo"));
        Click(Top(), "delete");
        EXPECT_EQ(Text(Top(), "message"), L"");
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 1u);
        EXPECT_EQ(list->GetLine(0), L"Ann");
    });
    m_Session.Add(2, [&] {
        ClickLine("profile_list", 0);
        zqtest::ScopedDiskCalls disk(zqtest::FullDiskCalls());
        Click(Top(), "delete");
    });
    m_Session.Add(2, [&] {
        EXPECT_EQ(Text(Top(), "message"),
                  L"Cannot delete Ann: the saves cannot be written (No space left on device)");
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 1u);
        EXPECT_EQ(list->GetLine(0), L"Ann");
        EXPECT_NE(File("saves.xml").find("name=\"Ann\""), std::string::npos) << File("saves.xml");
        EXPECT_EQ(zqtest::ReadFile(path), level);
        Click(Top(), "delete");
    });
    m_Session.Add(2, [&] {
        EXPECT_EQ(Text(Top(), "message"), L"");
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->EnumLines(), 0u);
        EXPECT_EQ(File("saves.xml").find("Ann"), std::string::npos) << File("saves.xml");
        EXPECT_FALSE(std::filesystem::exists(path));
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"No player yet"); });
    Play();
    EXPECT_NE(Log().find("[game][3]: the profile Ann is not deleted: " + Saves() + "saves.xml cannot be written"),
              std::string::npos)
        << Log();
}

// A player deleted whose options the saves cannot let go of yet (options.xml cannot be written) is gone
// from the list, and the window says that the rest goes at the next start, and why.
TEST_F(TavoMenusTest, APlayerDeletedWhoseOptionsCannotBeWrittenYetIsToldTheRestGoesAtTheNextStart)
{
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Ann");
        CreatePlayer("Bo");
        ClickLine("profile_list", 0);
        zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
        calls.Open = [](const char* path, int flags, mode_t mode) {
            if (std::strstr(path, "options.xml"))
                return errno = EACCES, -1;
            return zq::platform::AtomicFile::SystemCalls().Open(path, flags, mode);
        };
        zqtest::ScopedDiskCalls disk(calls);
        Click(Top(), "delete");
        EXPECT_EQ(Text(Top(), "message"),
                  L"Ann is deleted; the rest of their data goes at the next start: the saves "
                  L"cannot be written (Permission denied)");
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 1u);
        EXPECT_EQ(list->GetLine(0), L"Bo");
    });
    Play();
    EXPECT_EQ(File("saves.xml").find("\"Ann\""), std::string::npos) << File("saves.xml");
}

// A player the saves cannot keep (a full disk, a read-only saves folder) is not made, by Create or by
// Enter: the window says so, nobody is greeted, the list and the current player stay as they were,
// and saves.xml too.
TEST_F(TavoMenusTest, APlayerTheSavesCannotKeepIsNotMadeAndTheWindowSaysSo)
{
    std::string saved;
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Ann");
        saved = File("saves.xml");
        ASSERT_NE(saved.find("name=\"Ann\""), std::string::npos) << saved;
        zqtest::ScopedDiskCalls disk(zqtest::FullDiskCalls());
        CreatePlayer("Bo");
        EXPECT_EQ(Text(Top(), "message"),
                  L"Cannot create Bo: the saves cannot be written (No space left on device)");
        auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
        ASSERT_NE(edit, nullptr);
        edit->SetText(L"");
        Input().Type("Cy");
        Input().Key(SDLK_RETURN);
        EXPECT_EQ(Text(Top(), "message"),
                  L"Cannot create Cy: the saves cannot be written (No space left on device)");
    });
    m_Session.Add(2, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 1u);
        EXPECT_EQ(list->GetLine(0), L"Ann");
        EXPECT_EQ(list->GetSelectedLine(), 0);
        EXPECT_EQ(tavo::CProfileManager::Instance().EnumProfiles(), 1u);
        EXPECT_EQ(File("saves.xml"), saved);
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Ann"); });
    Play();
    for (const char* name : {"Bo", "Cy"})
        EXPECT_NE(Log().find(std::string("[game][3]: the profile ") + name + " is not created: " + Saves() +
                             "saves.xml cannot be written"),
                  std::string::npos)
            << Log();
}

// A list of players the start cannot read is kept aside as damaged, and the main menu says so once,
// with where it is kept, beside "No player yet"; the first window opened over the menu ends it.
TEST_F(TavoMenusTest, AListOfPlayersTheStartCannotReadIsToldOnceWithWhereItIsKept)
{
    const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles><profile name=\"Ann\"";
    std::filesystem::create_directories(Saves());
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "saves.xml", damaged));
    m_Session.Add(1, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"No player yet");
        EXPECT_EQ(Text(App().GetMainWindow(), "notice"),
                  zq::misc::Utf8ToWide("The list of players could not be read; it is kept in " + Saves() +
                                       "saves.xml.damaged"));
        Click(App().GetMainWindow(), "profiles");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "notice"), L"");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "notice"), L""); });
    Play();
    EXPECT_EQ(File("saves.xml.damaged"), damaged);
}

// An edited list of players that gives two of them one name: "Ada" (aaa, current) and "Ada" (bbb).
void WriteTwoPlayersOfOneName(const std::string& saves)
{
    std::filesystem::create_directories(saves);
    ASSERT_TRUE(zqtest::WriteFile(saves + "saves.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"Ada\">"
                                  "<profile name=\"Ada\" guid=\"aaa\"/><profile name=\"Ada\" guid=\"bbb\"/></Profiles>"));
    for (const char* save : {"aaa.sav", "bbb.sav"})
        ASSERT_TRUE(zqtest::WriteFile(saves + save, "<Save level_state=\"1\"/>"));
}

// Select takes the player of the line selected, and the window shows that very player selected when
// it opens again.
TEST_F(TavoMenusTest, SelectTakesTheSelectedPlayerOfTwoOfOneName)
{
    WriteTwoPlayersOfOneName(Saves());
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelectedLine(), 0);
        ClickLine("profile_list", 1);
        Click(Top(), "select");
    });
    m_Session.Add(2, [&] {
        const tavo::CProfile* current = tavo::CProfileManager::Instance().GetCurrentProfile();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->GetGUID(), "bbb");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelectedLine(), 1);
    });
    Play();
}

// Two players of one name (an edited list of players) are two lines: Delete takes the one selected,
// with its level save, and leaves the other and its save alone.
TEST_F(TavoMenusTest, DeleteTakesTheSelectedPlayerOfTwoOfOneName)
{
    WriteTwoPlayersOfOneName(Saves());
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 2u);
        ClickLine("profile_list", 1);
        Click(Top(), "delete");
    });
    m_Session.Add(2, [&] {
        EXPECT_EQ(Text(Top(), "message"), L"");
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->EnumLines(), 1u);
    });
    Play();
    EXPECT_EQ(zqtest::ReadFile(Saves() + "aaa.sav"), "<Save level_state=\"1\"/>");
    EXPECT_FALSE(std::filesystem::exists(Saves() + "bbb.sav"));
    const std::string saves = File("saves.xml");
    EXPECT_NE(saves.find("guid=\"aaa\""), std::string::npos) << saves;
    EXPECT_EQ(saves.find("bbb"), std::string::npos) << saves;
    EXPECT_NE(Log().find("[game][1]: removed " + Saves() + "bbb.sav"), std::string::npos) << Log();
}

// Enter in the "New player" field (either Enter key) creates the player as the Create button does,
// with the same refusals; Enter with the field not focused creates nobody.
TEST_F(TavoMenusTest, EnterInTheNewPlayerFieldCreatesThePlayerAsCreateDoes)
{
    const struct {
        const char* what;
        const char* typed;
        SDL_Keycode key;
        bool inField;
        const wchar_t* message;
        unsigned players;
    } cases[] = {
        {"a name in the field, never clicked", "Hal", SDLK_RETURN, false, L"", 0},
        {"a name", "Fay", SDLK_RETURN, true, L"Welcome, Fay", 1},
        {"a name, the keypad's Enter", " Gus", SDLK_KP_ENTER, true, L"Welcome, Gus", 2},
        {"a name taken", "Fay ", SDLK_RETURN, true, L"That player exists already", 2},
        {"blanks", "   ", SDLK_RETURN, true, L"Type a name first", 2},
    };
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    for (const auto& c : cases) {
        m_Session.Add(&c == cases ? kSettle : 2, [&] {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(TopId(), "profiles");
            auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
            ASSERT_NE(edit, nullptr);
            if (c.inField) {
                edit->SetText(L"");
                Click(Top(), "name_edit");
                Input().Type(c.typed);
            } else {
                edit->SetText(zq::misc::Utf8ToWide(c.typed));
                ASSERT_FALSE(edit->IsFocused());
            }
            Input().Key(c.key);
            EXPECT_EQ(Text(Top(), "message"), c.message);
            EXPECT_EQ(tavo::CProfileManager::Instance().EnumProfiles(), c.players);
        });
    }
    Play();
    // The players made are saved at once, as by Create.
    const std::string saves = File("saves.xml");
    EXPECT_NE(saves.find("name=\"Fay\""), std::string::npos) << saves;
    EXPECT_NE(saves.find("name=\"Gus\""), std::string::npos) << saves;
    EXPECT_EQ(saves.find("Hal"), std::string::npos) << saves;
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// Create again on the field the player just made emptied (the second click of a double click, Enter
// twice, a click later on) leaves the welcome as it is. Once the window has said something else, or
// the user typed into the field since, an empty or blank field asks for a name again.
TEST_F(TavoMenusTest, CreateAgainAfterAWelcomeLeavesTheWelcome)
{
    const auto create = [this] { Click(Top(), "create"); };
    const auto doubleClick = [this] {
        CBaseWidget* button = Find(Top(), "create");
        ASSERT_NE(button, nullptr);
        const zq::misc::Vector<float> at = button->GetAbsPos(true) + button->GetSize() / 2.0f;
        Input().DoubleClick(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const auto enterTwice = [this] {
        Input().Key(SDLK_RETURN);
        Input().Key(SDLK_RETURN);
    };
    const struct {
        const char* what;
        const char* typed; // into the field first (nullptr: the field left as it is)
        std::function<void()> act;
        const wchar_t* message;
        unsigned players;
    } cases[] = {
        {"a double click on Create", "Bo", doubleClick, L"Welcome, Bo", 1},
        {"Enter twice", "Cy", enterTwice, L"Welcome, Cy", 2},
        {"Create a while later, nothing typed", nullptr, create, L"Welcome, Cy", 2},
        {"blanks typed since", "  ", create, L"Type a name first", 2},
        {"Create again on the field the refusal emptied", nullptr, create, L"Type a name first", 2},
        {"a double click with a name taken", "Bo", doubleClick, L"That player exists already", 2},
        {"a player made again", "Di", create, L"Welcome, Di", 3},
        {"another player selected since", nullptr,
         [this, create] {
             ClickLine("profile_list", 0);
             Click(Top(), "select");
             ASSERT_EQ(Text(Top(), "message"), L"Playing as Bo");
             create();
         },
         L"Type a name first", 3},
    };
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    for (const auto& c : cases) {
        // 120 ms apart: each its own click, not a double click with the one before.
        m_Session.Add(&c == cases ? kSettle : 6, [&] {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(TopId(), "profiles");
            if (c.typed) {
                auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
                ASSERT_NE(edit, nullptr);
                edit->SetText(L"");
                Click(Top(), "name_edit");
                Input().Type(c.typed);
            }
            c.act();
            EXPECT_EQ(Text(Top(), "message"), c.message);
            EXPECT_EQ(tavo::CProfileManager::Instance().EnumProfiles(), c.players);
        });
    }
    Play();
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// The level's end: the mini-game won by two presses enters the player's score into the records and
// plays the win; a message over the level tells it for a moment, then the records open over the menu
// with the new record highlighted.
TEST_F(TavoMenusTest, TheMiniGameWonEntersARecordAndShowsItHighlighted)
{
    int score = 0;
    AddNewPlayerPlays("Eve");
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "game");
        // The gem on the pedestal starts the lights; the rest of the level is played elsewhere.
        zq::lua::CLua* level = zq::lua::CLua::GetLua("qe_level");
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->Run("quest.StartLights()"));
        // The sounds the menus play, noted with the handle the audio gives them (0: none played).
        EXPECT_TRUE(zq::lua::CLua::GetLua("main")->Run(
            "local play = Menu.Play\n"
            "function Menu.Play(id, ...) local handle = play(id, ...) played = (played or '') .. id .. ':' .. "
            "tostring(handle) .. ' ' return handle end"));
    });
    m_Session.Add(5, [&] {
        CBaseWidget* lights = Find(Top(), "lights");
        ASSERT_NE(lights, nullptr);
        const zq::misc::Vector<float> at = lights->GetAbsPos(true);
        Input().Click(static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 40);
        Input().Click(static_cast<int>(at.x) + 200, static_cast<int>(at.y) + 200);
    });
    m_Session.Add(3, [&] {
        ASSERT_EQ(TopId(), "game");
        const CBaseWindow::Ptr message = Top()->GetChildWindow();
        ASSERT_NE(message, nullptr) << "no message over the level";
        EXPECT_EQ(message->GetId(), "solved");
        EXPECT_EQ(Text(message, "title"), L"Solved!");
        EXPECT_TRUE(zq::lua::CLua::GetLua("main")->Run(
            "assert(string.find(played or '', 'minigame_win:[1-9]'), 'the win was not played: ' .. tostring(played))"));
    });
    // The records follow the message by themselves.
    m_Session.Add(100, [&] { EXPECT_EQ(TopId(), "game"); });
    m_Session.Add(30 + kSettle, [&] {
        ASSERT_EQ(TopId(), "records");
        auto* table = dynamic_cast<zq::gui::CTableWidget*>(Find(Top(), "records_table"));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetSelectedRow(), 1);
        EXPECT_EQ(Text(Top(), "name_1"), L"Eve");
        // A thousand less two a second: the level took a few seconds.
        score = std::stoi(Text(Top(), "score_1"));
        EXPECT_GT(score, 980);
        EXPECT_LE(score, 1000);
        EXPECT_EQ(Text(Top(), "name_2"), L"Nobody");
        EXPECT_EQ(Text(Top(), "score_2"), L"0");
        // The cells keep their text clear of the grid lines on their edges (4 wide, 2 into a cell).
        for (const char* id : {"name_1", "score_1"}) {
            CBaseWidget* label = Find(Top(), id);
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->GetOffset().x, 6.0f) << id;
        }
        Click(Top(), "close");
    });
    std::string finished;
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        finished = RunGuid("Eve");
        EXPECT_NE(LevelSave("Eve").find("<Save level_state=\"2\""), std::string::npos);
        Click(App().GetMainWindow(), "play");
    });
    // The finished level is not played on: Play starts a new run of it.
    AddMenuPressedInGame(kSettle, [&] { EXPECT_NE(RunGuid("Eve"), finished); });
    Play();

    const std::string records = File("records.xml");
    EXPECT_NE(records.find("last_record_num=\"0\""), std::string::npos) << records;
    EXPECT_NE(records.find("<record name=\"Eve\" score=\"" + std::to_string(score) + "\""), std::string::npos)
        << records;
    const std::string saves = File("saves.xml");
    EXPECT_NE(saves.find("level_state=\"1\""), std::string::npos) << saves;
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// The score counts the time the player's run has been played across every Play: leaving keeps the
// time played in the level save, and the time away from the level (in the menu) is not counted.
TEST_F(TavoMenusTest, TheScoreCountsTheTimePlayedAcrossEveryPlay)
{
    double before = 0;
    AddNewPlayerPlays("Ivy");
    // 5 s in the level, 5 s in the menu, then the level played on and won at once.
    AddMenuPressedInGame(250);
    m_Session.Add(250, [&] {
        const std::string save = LevelSave("Ivy");
        const size_t at = save.find(" played_time=\"");
        ASSERT_NE(at, std::string::npos) << save;
        before = std::stod(save.substr(at + 14));
        EXPECT_GE(before, 5000);
        EXPECT_LT(before, 6000);
        Click(App().GetMainWindow(), "play");
    });
    AddLightsWon();
    m_Session.Add(200, [&] { EXPECT_EQ(TopId(), "records"); });
    Play();

    const std::string records = File("records.xml");
    const std::string record = "<record name=\"Ivy\" score=\"";
    const size_t at = records.find(record);
    ASSERT_NE(at, std::string::npos) << records;
    const int score = std::stoi(records.substr(at + record.size()));
    // Two a second off: the 5 s played before, and the second Play's second or so.
    EXPECT_LE(score, 1000 - 2 * static_cast<int>(before / 1000));
    EXPECT_GE(score, 1000 - 2 * static_cast<int>(before / 1000) - 4);
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// A level save that cannot be read (cut short, as by a crash while it was written) is logged and the
// level starts afresh as a new run, whose leaving saves over it. The player is told so over the level
// for a while, with where the save is kept.
TEST_F(TavoMenusTest, AnUnreadableLevelSaveIsLoggedAndTheLevelStartsAfresh)
{
    const std::string broken = "<Save level_state=\"1\"><level id=\"house\"><scene id=\"hall\" fl";
    std::string path;
    std::string run;
    AddNewPlayerPlays("Lee");
    AddMenuPressedInGame(kSettle, [&] {
        EXPECT_EQ(Text(Top(), "notice"), L"");
        EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"));
    });
    m_Session.Add(kSettle, [&] {
        path = LevelSavePath("Lee");
        ASSERT_NE(zqtest::ReadFile(path).find("object_flags=\"2\" id=\"door_closed\""), std::string::npos)
            << zqtest::ReadFile(path);
        run = RunGuid("Lee");
        ASSERT_TRUE(zqtest::WriteFile(path, broken));
        Click(App().GetMainWindow(), "play");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(Top(), "notice"),
                  zq::misc::Utf8ToWide("The saved level could not be read; it is kept in " + path +
                                       ".damaged. The level starts afresh."));
    });
    // Eight seconds later it is gone.
    m_Session.Add(1, [&] { m_Clock->Advance(8000); });
    AddMenuPressedInGame(2, [&] {
        EXPECT_EQ(Text(Top(), "notice"), L"");
        EXPECT_NE(RunGuid("Lee"), run) << "a new run";
        EXPECT_TRUE(InLevel("assert(__cast(quest.level.FindObjectById('door', false, true), 'qe.CSceneGroup')"
                            ".IsCurrent('door_closed'))"));
    });
    Play();

    const std::string saved = LevelSave("Lee");
    EXPECT_NE(saved.find("<Save level_state=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("object_flags=\"0\" id=\"door_closed\""), std::string::npos) << saved;
    EXPECT_EQ(zqtest::ReadFile(path + ".damaged"), broken);
    const std::string log = Log();
    EXPECT_NE(log.find(path + " is damaged, defaults are used; its content is kept in " + path + ".damaged"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[lua][3]"), std::string::npos) << log;
}

// A level save is put back only with what a run of the level gives it: the flags its scripts set
// (the items of the box among them), for ids the level has. A save edited by hand to hold anything
// else, or one made for ids the level lacks (as a player has after an update renamed them), is
// refused with a log line and kept aside as damaged, and the level starts afresh; an edit that gives
// only what a run gives is played on.
TEST_F(TavoMenusTest, ALevelSaveHoldingWhatNoRunGivesIsKeptAsideAndTheLevelStartsAfresh)
{
    const std::string unusable = "a state the level \"house\" cannot use whole: ids it lacks, or none of its scenes";
    const struct {
        const char* what;
        const char* sed;
        std::string refused;
        // The line of the quest's log before the refusal that names what the level lacks.
        const char* lacks = nullptr;
    } cases[] = {
        {"every scene a close-up", "s/ flags=\"[0-9]*\"/ flags=\"-1\"/g", "flags -1 of scene \"chest_closeup\""},
        {"every object taken", "s/object_flags=\"[0-9]*\"/object_flags=\"4\"/g", "flags 4 of \"chest_gleam\""},
        {"the scenery taken", "s/object_flags=\"1\" id=\"garden_bg\"/object_flags=\"5\" id=\"garden_bg\"/",
         "flags 5 of \"garden_bg\""},
        {"the key used up in the garden", "s/object_flags=\"4\" id=\"key\"/object_flags=\"8\" id=\"key\"/",
         "flags 8 of \"key\""},
        {"the gem used up, the pedestal empty", "s/object_flags=\"2\" id=\"gem\"/object_flags=\"12\" id=\"gem\"/",
         "\"gem\" flags 12 without \"pedestal\" showing \"pedestal_gem\""},
        {"the chest unlocked, the key kept", "s/object_flags=\"0\" id=\"chest\"/object_flags=\"8\" id=\"chest\"/",
         "\"chest\" flags 8 without \"key\" flags 12"},
        {"both doors shown", "s/object_flags=\"2\" id=\"door_closed\"/object_flags=\"0\" id=\"door_closed\"/",
         "2 states of \"door\" shown"},
        {"no door shown", "s/object_flags=\"0\" id=\"door_open\"/object_flags=\"2\" id=\"door_open\"/",
         "0 states of \"door\" shown"},
        {"a hint", "s/An old chest/A new chest/", "the hint of \"chest\""},
        {"a colour", "s/id=\"chest\" hint=\"An old chest\"/& color=\"-65536\"/", "the colour of \"chest\""},
        {"a value the game never writes", "s/<Save /<Save cheat=\"1\" /", "the value cheat"},
        {"a level state that is none", "s/level_state=\"1\"/level_state=\"x\"/", "the value level_state"},
        {"no level state", "s/ level_state=\"1\"//", "the value level_state"},
        {"the state of another level", "s/<level id=\"house\"/<level id=\"cellar\"/", "no state of the level \"house\""},
        {"a negative time played", "s/played_time=\"[0-9]*\"/played_time=\"-5\"/", "the value played_time"},
        {"a time played that is no number", "s/played_time=\"[0-9]*\"/played_time=\"soon\"/", "the value played_time"},
        {"a time played in parts of a ms", "s/played_time=\"[0-9]*\"/played_time=\"12.5\"/", "the value played_time"},
        {"a time played past any run", "s/played_time=\"[0-9]*\"/played_time=\"1000000000000000\"/",
         "the value played_time"},
        {"a way back through a close-up", "s/<Save /<Save way_back=\"hall chest_closeup\" /",
         "a way back through \"chest_closeup\""},
        {"a way back through a scene the level lacks", "s/<Save /<Save way_back=\"cellar\" /",
         "a way back through \"cellar\""},
        {"a way back through a scene twice in a row", "s/<Save /<Save way_back=\"hall garden garden\" /",
         "a way back through \"garden\""},
        {"a way back the game never writes", "s/<Save /<Save way_back=\" hall\" /", "the value way_back"},
        {"every scene renamed", "s/<scene id=\"/<scene id=\"old_/", unusable,
         "level \"house\": no scene \"old_chest_closeup\" to put its saved state back into; skipped"},
        {"an item renamed", "s/ id=\"key\"/ id=\"brass_key\"/", unusable,
         "level \"house\", scene \"garden\": no object \"brass_key\" to put its saved state back into; skipped"},
        {"a door state renamed", "s/ id=\"door_open\"/ id=\"door_ajar\"/", unusable,
         "level \"house\", scene \"hall\", group \"door\": no state \"door_ajar\" to put its saved state back into; "
         "skipped"},
        {"no scene", "/<scene /,/<\\/scene>/d", unusable, "level \"house\": the saved state puts back none of its scenes"},
        {"the shovel taken too", "s/object_flags=\"0\" id=\"shovel\"/object_flags=\"4\" id=\"shovel\"/", ""},
        {"the whole save on one line", ":a;N;$!ba;s/\\n/ /g;s/ >/>/g", ""},
        {"no time played (a save from before it was kept)", "s/ played_time=\"[0-9]*\"//", ""},
    };
    std::string good;
    std::string path;
    std::string edited;
    // The log from the case's Play on.
    size_t logFrom = 0;
    AddNewPlayerPlays("Ada");
    AddDoorOpenedKeyTakenAndLeft();
    for (const auto& c : cases) {
        m_Session.Add(kSettle, [&] {
            if (good.empty()) {
                path = LevelSavePath("Ada");
                good = LevelSave("Ada");
            }
            ASSERT_TRUE(zqtest::WriteFile(path, good));
            ASSERT_EQ(std::system(("sed -i -e '" + std::string(c.sed) + "' '" + path + "'").c_str()), 0);
            edited = LevelSave("Ada");
            ASSERT_NE(edited, good) << c.what;
            logFrom = Log().size();
            Click(App().GetMainWindow(), "play");
        });
        AddMenuPressedInGame(kSettle, [&] {
            SCOPED_TRACE(c.what);
            const std::string damaged = path + ".damaged";
            const std::string log = Log().substr(logFrom);
            EXPECT_EQ(Text(Top(), "notice"),
                      c.refused.empty()
                          ? L""
                          : zq::misc::Utf8ToWide("The saved level could not be read; it is kept in " +
                                                 damaged + ". The level starts afresh."));
            if (!c.refused.empty()) {
                EXPECT_TRUE(InLevel("local door = __cast(quest.level.FindObjectById('door', false, true), 'qe.CSceneGroup')"
                                    " assert(door.IsCurrent('door_closed') and not door.IsCurrent('door_open'))"
                                    " assert(quest.box.EnumObjects() == 0)"));
                EXPECT_NE(log.find("[game][3]: " + path + " is refused (" + c.refused +
                                   "), defaults are used; its content is kept in " + damaged),
                          std::string::npos)
                    << log;
                if (c.lacks) {
                    EXPECT_NE(log.find(std::string("[quest][2]: ") + c.lacks), std::string::npos) << log;
                }
            } else {
                EXPECT_TRUE(InLevel("assert(__cast(quest.level.FindObjectById('door', false, true), 'qe.CSceneGroup')"
                                    ".IsCurrent('door_open'))"
                                    " assert(quest.box.GetObject(0).Item.GetId().c_str() == 'key')"));
            }
            EXPECT_EQ(zqtest::ReadFile(damaged), c.refused.empty() ? "" : edited);
            std::remove(damaged.c_str());
        });
    }
    Play();
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

// A level save the player cannot read (0000; a save left by a run under another user alike) is not
// lost: the level starts afresh, the reason logged, and the next leave keeps the save aside as
// damaged before it saves. Permission bits do not stop root: the game runs as a player.
TEST_F(TavoMenusTest, ALevelSaveThePlayerCannotReadIsKeptAsideAtTheNextLeave)
{
    GiveToPlayer();
    std::string path;
    std::string first;
    AddNewPlayerPlays("Ash");
    AddDoorOpenedKeyTakenAndLeft();
    m_Session.Add(kSettle, [&] {
        path = LevelSavePath("Ash");
        first = LevelSave("Ash");
        ASSERT_NE(first.find("object_flags=\"4\" id=\"key\""), std::string::npos) << first;
        ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
        Click(App().GetMainWindow(), "play");
    });
    // Kept where it is until the leave keeps it aside.
    AddMenuPressedInGame(kSettle, [&] {
        EXPECT_TRUE(InLevel("assert(quest.box.EnumObjects() == 0)"));
        EXPECT_EQ(Text(Top(), "notice"),
                  zq::misc::Utf8ToWide("The saved level could not be read; it is kept in " + path +
                                       ". The level starts afresh."));
    });
    EXPECT_EQ(PlayElsewhere([&]() -> std::string {
                  const std::string damaged = path + ".damaged";
                  if (::chmod(damaged.c_str(), 0600) != 0 || zqtest::ReadFile(damaged) != first)
                      return "the save that could not be read is not kept";
                  if (LevelSave("Ash").find("object_flags=\"0\" id=\"key\"") == std::string::npos)
                      return "the fresh level is not saved";
                  const std::string log = Log();
                  if (log.find("[game][3]: cannot read " + path + ": Permission denied; defaults are used") ==
                          std::string::npos ||
                      log.find(path + " cannot be read; it is kept as " + damaged) == std::string::npos)
                      return "not logged with the reason:\n" + log;
                  return "";
              }),
              "");
}

// The level's state is saved for the player alone, and a save the disk refuses is logged by the
// sample's script while the player's last save stays as it was.
TEST_F(TavoMenusTest, TheLevelSaveIsThePlayersAloneAndAFailedOneIsLogged)
{
    std::string first;
    AddNewPlayerPlays("Kim");
    AddMenuPressedInGame();
    m_Session.Add(kSettle, [&] {
        first = LevelSave("Kim");
        EXPECT_NE(first.find("<Save level_state="), std::string::npos) << first;
        struct stat st {};
        ASSERT_EQ(stat(LevelSavePath("Kim").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
        Click(App().GetMainWindow(), "play");
    });
    AddMenuPressedInGame(kSettle, {}, zqtest::FullDiskCalls());
    m_Session.Add(kSettle, [&] { EXPECT_EQ(TopId(), ""); });
    const mode_t umask = ::umask(022);
    Play();
    ::umask(umask);

    EXPECT_EQ(LevelSave("Kim"), first);
    EXPECT_NE(Log().find("[game][3]: the level's state is not saved; the player's last save is kept"), std::string::npos)
        << Log();
}

// A new run of the level whose start the saves cannot keep (a full disk as Play is pressed) is told over
// the level at once, not at the next save: a leave that the disk takes again says nothing more.
TEST_F(TavoMenusTest, ANewRunTheSavesCannotKeepIsToldAsTheLevelStarts)
{
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Ann");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] {
        zqtest::ScopedDiskCalls disk(zqtest::FullDiskCalls());
        Click(App().GetMainWindow(), "play");
    });
    AddMenuPressedInGame(kSettle, [&] {
        EXPECT_EQ(
            Text(Top(), "notice"),
            L"The level is kept for this run only: the saves cannot be written (No space left on device)");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "notice"), L""); });
    Play();
    EXPECT_NE(LevelSave("Ann").find("<Save level_state=\"1\""), std::string::npos);
}

// A level save whose folder cannot be synced afterwards (a saves folder the player may write to but
// not read) has taken the old save's place: the log says it is saved but not synced, and the sample's
// script does not call it lost.
TEST_F(TavoMenusTest, ALevelSaveThatIsNotSyncedIsLoggedAsSavedNotSynced)
{
    AddNewPlayerPlays("Ann");
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.SyncFolder = [](int) { return errno = EACCES, -1; };
    AddMenuPressedInGame(kSettle, {}, calls);
    m_Session.Add(kSettle, [&] { EXPECT_EQ(TopId(), ""); });
    Play();

    EXPECT_NE(LevelSave("Ann").find("<Save level_state=\"1\""), std::string::npos) << LevelSave("Ann");
    const std::string log = Log();
    EXPECT_NE(log.find("[xmlwriter][2]: Saved file (\"" + LevelSavePath("Ann") +
                       "\"), but not synced: Permission denied; a power cut may still undo the save"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("is not saved"), std::string::npos) << log;
}

// F12 opens the developer's font viewer over the menu, listing the declared fonts with the first one's
// sample shown at once; the fonts' list opens over the edit field and takes the choice there; Escape
// closes the viewer, and the Play button the pointer rested on when it opened is not left hovered.
TEST_F(TavoMenusTest, F12OpensTheFontViewerAndEscapeClosesIt)
{
    zq::gui::CButtonWidget* play = nullptr;
    m_Session.Add(1, [&] {
        play = dynamic_cast<zq::gui::CButtonWidget*>(Find(App().GetMainWindow(), "play"));
        ASSERT_NE(play, nullptr);
        // Not a click: the pointer only rests on the button.
        const zq::misc::Vector<float> at = play->GetAbsPos(true) + play->GetSize() / 2.0f;
        Input().Move(static_cast<int>(at.x), static_cast<int>(at.y));
        Input().Key(SDLK_F12);
    });
    m_Session.Add(kSettle, [&] {
        const CBaseWindow::Ptr viewer = Top();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(play->GetButtonState(), zq::gui::CButtonWidget::StateOver);
        auto* fonts = dynamic_cast<zq::gui::CComboBoxWidget*>(Find(viewer, "combobox_fonts"));
        ASSERT_NE(fonts, nullptr);
        ASSERT_EQ(fonts->EnumLines(), 4u);
        auto* sample = dynamic_cast<zq::gui::CLabelWidget*>(Find(viewer, "label_text"));
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(zq::misc::Utf8ToWide(sample->GetFont()->GetName().c_str()), fonts->GetLine(0));
        EXPECT_EQ(sample->GetText(), L"The quick brown fox");

        // The third font's line lies over the edit field once the list is open.
        ClickAt(*fonts->GetLabel(), 0.5f);
        ASSERT_TRUE(fonts->IsListShown());
        const zq::gui::CListWidget& list = *fonts->GetList();
        const zq::gui::CLabelWidget& line = *list.GetLineLabel(2);
        const zq::misc::Vector<float> at = list.GetAbsPos(true) + line.GetOffset() + line.GetSize() / 2.0f;
        const zq::misc::Vector<int> click(static_cast<int>(at.x + list.GetInsets().left), static_cast<int>(at.y));
        CBaseWidget* edit = Find(viewer, "edit_text");
        ASSERT_NE(edit, nullptr);
        const zq::misc::Vector<float> editAt = edit->GetAbsPos(true);
        ASSERT_TRUE(click.x >= editAt.x && click.y >= editAt.y && click.x < editAt.x + edit->GetSize().x &&
                    click.y < editAt.y + edit->GetSize().y);
        Input().Click(click.x, click.y);
        EXPECT_EQ(fonts->GetSelectedLine(), 2);
        EXPECT_FALSE(dynamic_cast<zq::gui::CWidget*>(edit)->IsFocused());
        sample = dynamic_cast<zq::gui::CLabelWidget*>(Find(viewer, "label_text"));
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(zq::misc::Utf8ToWide(sample->GetFont()->GetName().c_str()), fonts->GetLine(2));

        // The pointer leaves for a place where the menu has nothing; then Escape.
        Input().Move(200, 700);
        Input().Key(SDLK_ESCAPE);
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        EXPECT_EQ(play->GetButtonState(), zq::gui::CButtonWidget::StateNormal);
    });
    Play();
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// F12 in a level opens the font viewer over the game window, which stays under it with the level as
// the player left it: Escape is back in the level, nothing lost, and the time in the viewer is not
// played time. The level's save then holds what was done.
TEST_F(TavoMenusTest, F12InALevelOpensTheFontViewerOverItAndEscapeIsBackInTheLevelAsLeft)
{
    AddNewPlayerPlays("Ann");
    AddMenuPressedInGame();
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "play"); });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "game");
        EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"
                            " take_item(quest.level.FindObjectById('key', false, true))"));
        Input().Key(SDLK_F12);
    });
    // Two seconds with the viewer open.
    m_Session.Add(100, [&] {
        ASSERT_EQ(TopId(), "game");
        const CBaseWindow::Ptr viewer = Top()->GetChildWindow();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->GetId(), "font_viewer");
        // A second F12 opens no second viewer.
        Input().Key(SDLK_F12);
        EXPECT_EQ(Top()->GetChildWindow(), viewer);
        Input().Key(SDLK_ESCAPE);
    });
    AddMenuPressedInGame(kSettle, [&] {
        EXPECT_EQ(Top()->GetChildWindow(), nullptr);
        EXPECT_TRUE(InLevel("assert(__cast(quest.level.FindObjectById('door', false, true), 'qe.CSceneGroup')"
                            ".IsCurrent('door_open'))"
                            " assert(quest.box.GetObject(0).Item.GetId().c_str() == 'key')"));
    });
    Play();

    const std::string save = LevelSave("Ann");
    EXPECT_NE(save.find("object_flags=\"4\" id=\"key\""), std::string::npos) << save;
    const size_t at = save.find(" played_time=\"");
    ASSERT_NE(at, std::string::npos) << save;
    // The level was played for about 1.5 s.
    EXPECT_LT(std::stod(save.substr(at + 14)), 2500) << "the viewer's time was counted as played";
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// Delete takes the player picked, and then nothing is picked until the user picks again: a double
// click on Delete deletes one player, not the current one after them.
TEST_F(TavoMenusTest, ADoubleClickOnDeleteDeletesOnlyThePlayerPicked)
{
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        for (const char* name : {"Ana", "Max", "Zed"})
            CreatePlayer(name);
        ClickLine("profile_list", 1);
        Click(Top(), "select");
        ClickLine("profile_list", 0);
        Click(Top(), "delete");
    });
    // 120 ms later.
    m_Session.Add(6, [&] { Click(Top(), "delete"); });
    m_Session.Add(2, [&] {
        auto* list = List("profile_list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->EnumLines(), 2u);
        EXPECT_EQ(list->GetLine(0), L"Max");
        EXPECT_EQ(list->GetLine(1), L"Zed");
        EXPECT_EQ(list->GetSelectedLine(), -1);
        // Select with nothing picked changes nothing either.
        Click(Top(), "select");
        EXPECT_EQ(Text(Top(), "message"), L"");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Max"); });
    Play();
    const std::string saves = File("saves.xml");
    EXPECT_EQ(saves.find("\"Ana\""), std::string::npos) << saves;
    EXPECT_NE(saves.find("current_profile_name=\"Max\""), std::string::npos) << saves;
    EXPECT_NE(saves.find("name=\"Zed\""), std::string::npos) << saves;
}

// What the saves could not keep, after the player's first saves went well: the disk refuses from then
// on (refuse, in the game's process), and every save is told on screen once, in the saves' words with
// why, while the running game keeps what the player did: a level left is played on from memory in the
// same run, the options, the player selected and the record hold for the run. The files on the disk
// stay those of the last save that went well.
class TavoMenusRefusingDiskTest : public TavoMenusTest {
protected:
    void Check(const std::function<void()>& refuse, const std::string& why)
    {
        const std::wstring unwritten = zq::misc::Utf8ToWide("the saves cannot be written (" + why + ")");
        std::map<std::string, std::string> before;
        const auto files = [this] {
            std::map<std::string, std::string> now;
            for (const auto& entry : std::filesystem::directory_iterator(Saves()))
                now[entry.path().filename().string()] = zqtest::ReadFile(entry.path().string());
            return now;
        };
        const auto notice = [this] { return Text(App().GetMainWindow(), "notice"); };
        m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
        m_Session.Add(kSettle, [&] {
            CreatePlayer("Ann");
            CreatePlayer("Bo");
            Click(Top(), "close");
        });
        m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "play"); });
        AddMenuPressedInGame(kSettle, [] {
            EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"));
        });
        m_Session.Add(kSettle, [&] {
            EXPECT_EQ(notice(), L"");
            before = files();
            refuse();
            Click(App().GetMainWindow(), "play");
        });
        AddMenuPressedInGame(kSettle, [] {
            EXPECT_TRUE(InLevel("take_item(quest.level.FindObjectById('key', false, true))"));
        });
        m_Session.Add(kSettle, [&] {
            EXPECT_EQ(notice(), L"The level is kept for this run only: " + unwritten);
            Click(App().GetMainWindow(), "play");
        });
        AddMenuPressedInGame(kSettle, [] {
            EXPECT_TRUE(
                InLevel("assert(__cast(quest.level.FindObjectById('door', false, true), 'qe.CSceneGroup')"
                        ".IsCurrent('door_open'))"
                        " assert(quest.box.GetObject(0).Item.GetId().c_str() == 'key')"));
        });
        m_Session.Add(kSettle, [&] {
            EXPECT_EQ(notice(), L"The level is kept for this run only: " + unwritten);
            Click(App().GetMainWindow(), "options");
        });
        m_Session.Add(kSettle, [&] { Click(Top(), "ok"); });
        m_Session.Add(kSettle, [&] {
            EXPECT_EQ(notice(), L"The options are kept for this run only: " + unwritten);
            Click(App().GetMainWindow(), "profiles");
        });
        m_Session.Add(kSettle, [&] {
            ClickLine("profile_list", 0);
            Click(Top(), "select");
            EXPECT_EQ(Text(Top(), "message"), L"Playing as Ann for this run only: " + unwritten);
            Click(Top(), "close");
        });
        m_Session.Add(kSettle, [&] {
            // Told once: nothing is left to tell.
            EXPECT_EQ(notice(), L"");
            EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Ann");
            Click(App().GetMainWindow(), "play");
        });
        AddLightsWon();
        m_Session.Add(200, [&] {
            ASSERT_EQ(TopId(), "records");
            EXPECT_EQ(Text(Top(), "name_1"), L"Ann");
            EXPECT_EQ(Text(Top(), "message"), L"The record is kept for this run only: " + unwritten);
        });
        EXPECT_EQ(PlayElsewhere([&]() -> std::string {
                      // A folder left read-only would outlive the test where the player is the test's user.
                      std::filesystem::permissions(Saves(), std::filesystem::perms::owner_all,
                                                   std::filesystem::perm_options::add);
                      const auto after = files();
                      for (const auto& [name, text] : before) {
                          const auto now = after.find(name);
                          if (now == after.end() || now->second != text)
                              return name + " is not the last one saved:\n" +
                                     (now == after.end() ? "" : now->second);
                      }
                      return "";
                  }),
                  "");
    }
};

// A saves folder the player may not write to (permission bits stop a player, not root: see AsPlayer).
TEST_F(TavoMenusRefusingDiskTest, AReadOnlySavesFolder)
{
    GiveToPlayer();
    Check([this] { ASSERT_EQ(::chmod(Saves().c_str(), 0500), 0); }, "Permission denied");
}

// A full disk, as a limit on the size of files (ulimit -f) makes it: the game takes the SIGXFSZ that
// would end it in the write, and the writes fail.
TEST_F(TavoMenusRefusingDiskTest, AFullDisk)
{
    Check(
        [] {
            const rlimit fsize = {64, 64};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &fsize), 0);
        },
        "File too large");
}

// What the start finds in the saves folder and cannot use is told under the menu's buttons once, as a
// damaged list of players is: a damaged records.xml or options.xml, with where each is kept; a file
// where the saves folder should be, a folder named saves.xml or lang, each with what is in the way,
// and Create says the same where it cannot save. Once the file in the way is moved, Create works
// without a restart.
TEST_F(TavoMenusTest, WhatTheStartCannotUseInTheSavesFolderIsToldWithWhatIsInTheWay)
{
    const struct {
        const char* what;
        std::function<void(const std::string& saves)> make;
        // The notice, with "%s" for the saves folder's path (ending in '/').
        std::string notice;
        // What Create "Ann" says then, with "%s" for the path (empty: she is made).
        std::string create;
        // Taking away what is in the way, if anything.
        std::function<void(const std::string& saves)> mend;
    } cases[] = {
        {"a damaged records.xml",
         [](const std::string& saves) { zqtest::WriteFile(saves + "records.xml", "<Records"); },
         "The records could not be read; they are kept in %srecords.xml.damaged",
         "",
         {}},
        {"a damaged options.xml",
         [](const std::string& saves) { zqtest::WriteFile(saves + "options.xml", "<Opt"); },
         "The options could not be read; they are kept in %soptions.xml.damaged",
         "",
         {}},
        {"a file where the saves folder should be",
         [](const std::string& saves) {
             std::filesystem::remove(saves);
             zqtest::WriteFile(saves.substr(0, saves.size() - 1), "not a folder");
         },
         "Nothing is saved now: the saves cannot be written (a file is where the saves folder %s should be)",
         "Cannot create Ann: the saves cannot be written (a file is where the saves folder %s should be)",
         [](const std::string& saves) { std::filesystem::remove(saves.substr(0, saves.size() - 1)); }},
        {"a folder named saves.xml",
         [](const std::string& saves) { std::filesystem::create_directory(saves + "saves.xml"); },
         "Nothing is saved now: the saves cannot be written (a folder is where %ssaves.xml should be)",
         "Cannot create Ann: the saves cannot be written (a folder is where %ssaves.xml should be)",
         {}},
        {"a folder named lang (the language file)",
         [](const std::string& saves) { std::filesystem::create_directory(saves + "lang"); },
         "Nothing is saved now: the saves cannot be written (a folder is where %slang should be)",
         "",
         {}},
    };
    const auto with = [](std::string text, const std::string& path) {
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, path);
        return zq::misc::Utf8ToWide(text);
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession("home" + std::to_string(++number));
        const std::string saves = Saves();
        std::filesystem::create_directories(saves);
        c.make(saves);
        // The folder's own path, as the game writes it: without the '/' at its end.
        const std::string folder = saves.substr(0, saves.size() - 1);
        const std::string path = c.notice.find("saves folder") != std::string::npos ? folder : saves;
        m_Session.Add(1, [&] {
            EXPECT_EQ(Text(App().GetMainWindow(), "notice"), with(c.notice, path));
            Click(App().GetMainWindow(), "profiles");
        });
        m_Session.Add(kSettle, [&] {
            CreatePlayer("Ann");
            EXPECT_EQ(Text(Top(), "message"), c.create.empty() ? L"Welcome, Ann" : with(c.create, path));
            if (!c.mend)
                return;
            c.mend(saves);
            auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
            ASSERT_NE(edit, nullptr);
            edit->SetText(L"");
            CreatePlayer("Ann");
            EXPECT_EQ(Text(Top(), "message"), L"Welcome, Ann");
        });
        m_Session.Add(kSettle, [&] { Click(Top(), "close"); });
        m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(App().GetMainWindow(), "notice"), L""); });
        Play();
    }
}

// The window on top of all: the main menu's child, its child, and so on.
CBaseWindow::Ptr Innermost(const CBaseWindow::Ptr& main)
{
    CBaseWindow::Ptr window = main;
    while (window && window->GetChildWindow())
        window = window->GetChildWindow();
    return window;
}

// A reason longer than the message label it is told in (a saves folder in the way, under a long
// data folder) is shown whole: the label grows to the text, the Close button below it moves down,
// and the dialog grows for it and stays on the screen. In the profiles window (Create) and the
// records (a record the saves cannot keep). A name wider than its column of the records, which
// cannot grow, ends with "…" where the column ends.
TEST_F(TavoMenusTest, AReasonLongerThanItsLabelIsShownWholeAndTheDialogLaysOutForIt)
{
    const auto inTheWay = [this] {
        const std::string saves = Saves();
        std::filesystem::remove_all(saves);
        zqtest::WriteFile(saves.substr(0, saves.size() - 1), "not a folder");
    };
    const auto shownWhole = [this](const char* dialog) {
        const CBaseWindow::Ptr window = Top();
        ASSERT_EQ(TopId(), dialog);
        auto* label = dynamic_cast<zq::gui::CLabelWidget*>(Find(window, "message"));
        CBaseWidget* close = Find(window, "close");
        ASSERT_TRUE(label && close);
        EXPECT_NE(label->GetText().find(L"saves should be)"), std::wstring::npos);
        EXPECT_LE(label->GetPreferredSize().y, label->GetSize().y) << "the text is taller than its label";
        EXPECT_GE(close->GetOffset().y, label->GetOffset().y + label->GetSize().y) << "Close lies over the text";
        EXPECT_LE(close->GetOffset().y + close->GetSize().y, window->GetSize().y) << "Close is off the dialog";
        const zq::misc::Vector<float> at = window->GetAbsPos(true);
        EXPECT_GE(at.y, 0.0f);
        EXPECT_LE(at.y + window->GetSize().y, static_cast<float>(tavo::CApp::kDesignHeight));
    };
    // A player's data folder with a long path: the reason takes five lines.
    NewSession("a-data-folder-with-a-rather-long-name/as some players have it");
    std::filesystem::create_directories(Saves());
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        CreatePlayer("WILHELMINA WOLKENMEISTER");
        inTheWay();
        CreatePlayer("Bo");
        shownWhole("profiles");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "play"); });
    AddLightsWon();
    m_Session.Add(200, [&] {
        shownWhole("records");
        auto* name = dynamic_cast<zq::gui::CLabelWidget*>(Find(Top(), "name_1"));
        ASSERT_NE(name, nullptr);
        const CBaseWidget* cell = name->GetParentWidget();
        ASSERT_NE(cell, nullptr);
        const std::wstring text = name->GetText();
        EXPECT_EQ(text.rfind(L"WILHELMINA WOLK", 0), 0u) << zq::misc::WideToUtf8(text);
        EXPECT_EQ(text.back(), L'\u2026') << zq::misc::WideToUtf8(text);
        EXPECT_LE(name->GetOffset().x + name->GetPreferredSize().x, cell->GetSize().x - cell->GetInsets().right)
            << "the name is wider than its column";
    });
    Play();
}

std::size_t Occurrences(const std::string& text, const std::string& what);
std::wstring PackChangedNotice(const std::string& pack, bool cutShort);

// The game in a window of 800 by 600, as on a small screen: what a widget covers there, in the
// window's pixels, and a click in its middle there.
class TavoSmallScreenTest : public TavoMenusTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // The first step: the window made small; the steps after it see it so.
    void AddSmallScreen()
    {
        m_Session.Add(1, [] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), kWidth, kHeight); });
        m_Session.Add(2, [this] {
            ASSERT_EQ(App().GetRenderer()->GetWidth(), kWidth);
            ASSERT_EQ(App().GetRenderer()->GetHeight(), kHeight);
        });
    }
    zq::misc::Rect<float> OnScreen(const CBaseWidget& widget)
    {
        const zq::graphics::CRenderer& renderer = *App().GetRenderer();
        const zq::misc::Rect<float> active = renderer.GetActiveRect();
        const zq::misc::Vector<float> scale = renderer.GetScale();
        const zq::misc::Vector<float> at = widget.GetAbsPos(true);
        return zq::misc::Rect<float>(active.x + at.x * scale.x, active.y + at.y * scale.y,
                                     widget.GetSize().x * scale.x, widget.GetSize().y * scale.y);
    }
    void ExpectOnScreen(const CBaseWidget& widget, const std::string& what)
    {
        const zq::misc::Rect<float> at = OnScreen(widget);
        EXPECT_GE(at.x, 0.0f) << what;
        EXPECT_GE(at.y, 0.0f) << what;
        EXPECT_LE(at.x + at.width, static_cast<float>(kWidth)) << what;
        EXPECT_LE(at.y + at.height, static_cast<float>(kHeight)) << what;
    }
    void ClickOnScreen(const CBaseWidget& widget)
    {
        const zq::misc::Rect<float> at = OnScreen(widget);
        Input().Click(static_cast<int>(at.x + at.width / 2), static_cast<int>(at.y + at.height / 2));
    }
};

// Some 10 kB of text, as a reason the saves give may be.
std::string ATextTallerThanTheScreen()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "the saves cannot be written " + std::to_string(i) + "; ";
    return text;
}

// A message taller than the screen in a dialog: what the player must read or press stays on an 800
// by 600 screen. The dialog grows to the screen's height at most, its message wraps and ends with "…"
// on the last line there is room for, and Close, below it, is there to press. The log has the whole
// text.
TEST_F(TavoSmallScreenTest, AMessageTallerThanTheScreenIsCutAndTheDialogsCloseStaysOnTheScreen)
{
    const std::string reason = ATextTallerThanTheScreen();
    const struct {
        const char* show;
        const char* dialog;
    } cases[] = {
        {"ProfilesWindow.Open", "profiles"},
        {"RecordsWindow.Open", "records"},
    };
    AddSmallScreen();
    for (const auto& c : cases) {
        m_Session.Add(kSettle, [&] {
            ASSERT_EQ(TopId(), "");
            ASSERT_TRUE(App().GetLua()->Run(std::string(c.show) + "('" + reason + "')"));
        });
        m_Session.Add(kSettle, [&] {
            SCOPED_TRACE(c.dialog);
            ASSERT_EQ(TopId(), c.dialog);
            const CBaseWindow::Ptr window = Top();
            auto* label = dynamic_cast<zq::gui::CLabelWidget*>(Find(window, "message"));
            CBaseWidget* close = Find(window, "close");
            ASSERT_TRUE(label && close);
            const std::wstring text = label->GetText();
            EXPECT_EQ(text.rfind(L"the saves cannot be written 0; ", 0), 0u);
            EXPECT_EQ(text.back(), L'\u2026');
            EXPECT_LE(label->GetPreferredSize().y, label->GetSize().y) << "the text is taller than its label";
            EXPECT_GE(close->GetOffset().y, label->GetOffset().y + label->GetSize().y) << "Close lies over the text";
            ExpectOnScreen(*window, "the dialog");
            ExpectOnScreen(*close, "Close");
            ClickOnScreen(*close);
        });
    }
    m_Session.Add(kSettle, [&] { EXPECT_EQ(TopId(), "") << "Close was not pressed"; });
    Play();
    EXPECT_EQ(Occurrences(Log(), reason), std::size(cases)) << "the log has not every text whole";
}

// Three damaged saves files under a long home folder: the menu's notice names the folder once, and
// every line of it is on an 800 by 600 screen, uncut. A notice taller than the room under the menu's
// buttons ends with "…" at the window's lower edge, and the log has it whole.
TEST_F(TavoSmallScreenTest, TheMenusNoticeFitsUnderTheButtons)
{
    NewSession(std::string("home-of-a-player-whose-data-folder-lies-deep/") + std::string(70, 'd'));
    ASSERT_GE(m_Home.size(), 130u);
    std::filesystem::create_directories(Saves());
    for (const char* file : {"saves.xml", "records.xml", "options.xml"})
        ASSERT_TRUE(zqtest::WriteFile(Saves() + file, "<damaged"));
    const std::string reason = ATextTallerThanTheScreen();
    AddSmallScreen();
    const auto notice = [this] { return dynamic_cast<zq::gui::CLabelWidget*>(Find(App().GetMainWindow(), "notice")); };
    m_Session.Add(1, [&] {
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->GetText(),
                  zq::misc::Utf8ToWide("The list of players, the records and the options could not be read; they "
                                       "are kept in " +
                                       Saves() + " as saves.xml.damaged, records.xml.damaged and options.xml.damaged"));
        EXPECT_LE(notice()->GetPreferredSize().y, notice()->GetSize().y) << "the text is taller than its label";
        ExpectOnScreen(*notice(), "the notice");
        ASSERT_TRUE(App().GetLua()->Run("Menu.Notice('" + reason + "')"));
        EXPECT_EQ(notice()->GetText().rfind(L"the saves cannot be written 0; ", 0), 0u);
        EXPECT_EQ(notice()->GetText().back(), L'\u2026');
        EXPECT_LE(notice()->GetPreferredSize().y, notice()->GetSize().y) << "the text is taller than its label";
        ExpectOnScreen(*notice(), "the notice cut");
    });
    Play();
    EXPECT_EQ(Occurrences(Log(), reason), 1u) << "the log has not the text whole";
}

// A name of any length or bytes in records.xml is shown cut to its column at once: 100 kB, 10 kB,
// and names ending in bytes that are no UTF-8. The session has a minute in a process of its own: a
// name the cut never ends on fails there instead of holding the tests.
TEST_F(TavoMenusTest, ARecordNameOfAnyLengthOrBytesIsCutToItsColumnAtOnce)
{
    const std::string names[] = {std::string(100000, 'W'), std::string(10000, 'm'), "Zed\xFF", "Kai\xC3",
                                 "Bo" + std::string(5000, '\x80')};
    std::string records = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records last_record_num=\"0\">\n";
    for (const std::string& name : names)
        records += "<record name=\"" + name + "\" score=\"100\" game_guid=\"\"/>\n";
    records += "</Records>\n";
    std::filesystem::create_directories(Saves());
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "records.xml", records));
    m_Session.Add(1, [&] {
        const auto start = std::chrono::steady_clock::now();
        Click(App().GetMainWindow(), "records");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "records");
        for (int row = 1; row <= static_cast<int>(std::size(names)); ++row) {
            SCOPED_TRACE(row);
            auto* name = dynamic_cast<zq::gui::CLabelWidget*>(Find(Top(), ("name_" + std::to_string(row)).c_str()));
            ASSERT_NE(name, nullptr);
            const CBaseWidget* cell = name->GetParentWidget();
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(name->GetText().empty());
            EXPECT_LE(name->GetOffset().x + name->GetPreferredSize().x, cell->GetSize().x - cell->GetInsets().right)
                << "the name is wider than its column";
        }
        EXPECT_EQ(Text(Top(), "name_1").rfind(L"WWW", 0), 0u);
        EXPECT_EQ(Text(Top(), "name_1").back(), L'\u2026');
        EXPECT_EQ(Text(Top(), "name_3").rfind(L"Zed", 0), 0u);
    });
    EXPECT_EQ(zqtest::InChildProcess(
                  [this] {
                      auto* failures = new FailureText;
                      ::testing::UnitTest::GetInstance()->listeners().Append(failures);
                      Play();
                      return HasFailure() ? "the session failed:\n" + failures->text : std::string();
                  },
                  [] { return ::alarm(60), true; }),
              "");
}

// What the level's start tells goes after its 8 s, also when game.pack changed meanwhile: the change,
// told under it, stays until the level is left.
TEST_F(TavoMenusTest, TheLevelsStartNoticeGoesAfterItsTimeWhileAChangeOfThePackStays)
{
    m_GameFolder = m_Data.File("game");
    std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
    zq::core::CGamePack::Reopen(m_GameFolder);
    const std::string pack = m_GameFolder + "/game.pack";
    // A player in the middle of the level, whose level save is cut short.
    std::filesystem::create_directories(Saves());
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "saves.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"Lee\">"
                                  "<profile name=\"Lee\" guid=\"aaa\" step=\"house\" level_state=\"1\"/></Profiles>"));
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "aaa.sav", "<Save level_state=\"1\"><level id="));
    const std::string unread = "The saved level could not be read; it is kept in " + Saves() +
                               "aaa.sav.damaged. The level starts afresh.";
    m_Session.Add(1, [&] { Click(App().GetMainWindow(), "play"); });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(Top(), "notice"), zq::misc::Utf8ToWide(unread));
        std::filesystem::last_write_time(pack, std::filesystem::last_write_time(pack) + std::chrono::seconds(1));
    });
    // Found within half a second of the clock; then the start's 8 s are over.
    m_Session.Add(26, [&] {
        EXPECT_EQ(Text(Top(), "notice"), zq::misc::Utf8ToWide(unread + "\n") + PackChangedNotice(pack, false));
        m_Clock->Advance(8000);
    });
    m_Session.Add(2, [&] { EXPECT_EQ(Text(Top(), "notice"), PackChangedNotice(pack, false)); });
    m_Session.Add(1, [&] { m_Clock->Advance(60000); });
    AddMenuPressedInGame(2, [&] { EXPECT_EQ(Text(Top(), "notice"), PackChangedNotice(pack, false)); });
    Play();
}

// Names: the name field tells its limit as it is reached and for each character it has no room for,
// typed or pasted; the profiles list ends a name wider than its line with "…", as the records do,
// and Select names the player whole; "Player: <name>" stands centred under the title, a name too wide
// for the screen ending in "…".
TEST_F(TavoMenusTest, ANameIsToldItsLimitEndedWithAnEllipsisWhereItIsTooWideAndCentredUnderTheTitle)
{
    const std::string wide(300, 'M');
    std::filesystem::create_directories(Saves());
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "saves.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles "
                                                         "current_profile_name=\"" + wide + "\"><profile name=\"" +
                                                             wide + "\" guid=\"aaa\"/></Profiles>"));
    const std::string limit = "A name has at most 24 characters";
    const auto centred = [this](const char* what) {
        SCOPED_TRACE(what);
        const CBaseWidget* title = Find(App().GetMainWindow(), "title");
        auto* player = dynamic_cast<zq::gui::CLabelWidget*>(Find(App().GetMainWindow(), "player_name"));
        ASSERT_TRUE(title && player);
        EXPECT_NEAR(player->GetOffset().x + player->GetSize().x / 2, title->GetOffset().x + title->GetSize().x / 2, 1);
        EXPECT_LE(player->GetPreferredSize().x, player->GetSize().x);
        EXPECT_GE(player->GetOffset().x, 0);
        EXPECT_LE(player->GetOffset().x + player->GetSize().x, tavo::CApp::kDesignWidth);
    };
    const auto line = [this](unsigned n) {
        auto* list = List("profile_list");
        return list && n < list->EnumLines() ? list->GetLineLabel(n) : zq::gui::CLabelWidget::Ptr();
    };
    m_Session.Add(1, [&] {
        const std::wstring shown = Text(App().GetMainWindow(), "player_name");
        EXPECT_EQ(shown.rfind(L"Player: MMM", 0), 0u);
        EXPECT_EQ(shown.back(), L'\u2026');
        centred("a name too wide for the screen");
        Click(App().GetMainWindow(), "profiles");
    });
    m_Session.Add(kSettle, [&] {
        const zq::gui::CLabelWidget::Ptr first = line(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetText().back(), L'\u2026');
        EXPECT_LE(first->GetPreferredSize().x, first->GetSize().x) << "the name is wider than its line";
        auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
        ASSERT_NE(edit, nullptr);
        Click(Top(), "name_edit");
        Input().Type("Wilhelmina Wolkenmeister");
        EXPECT_EQ(edit->GetText().size(), 24u);
        EXPECT_EQ(Text(Top(), "message"), zq::misc::Utf8ToWide(limit)) << "the limit is not told as it is reached";
        Click(Top(), "create");
        EXPECT_EQ(Text(Top(), "message"), L"Welcome, Wilhelmina Wolkenmeister");
        Click(Top(), "name_edit");
        Input().Type("Wilhelmina Wolkenmeisterin");
        EXPECT_EQ(edit->GetText(), L"Wilhelmina Wolkenmeister");
        EXPECT_EQ(Text(Top(), "message"), zq::misc::Utf8ToWide(limit)) << "a character without room is not told";
        edit->SetText(L"Abc");
        ASSERT_TRUE(App().GetLua()->Run("ProfilesWindow.Say('')"));
        ASSERT_TRUE(zq::core::WriteWindowsClipboardAsText(L"Wilhelmina Wolkenmeisterin"));
        Input().Key(SDLK_v, KMOD_CTRL);
        EXPECT_EQ(edit->GetText().size(), 24u);
        EXPECT_EQ(Text(Top(), "message"), zq::misc::Utf8ToWide(limit)) << "a cut paste is not told";
    });
    m_Session.Add(2, [&] {
        ClickLine("profile_list", 0);
        Click(Top(), "select");
        EXPECT_EQ(Text(Top(), "message"), zq::misc::Utf8ToWide("Playing as " + wide));
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name").rfind(L"Player: MMM", 0), 0u);
        centred("the wide name again");
        Click(App().GetMainWindow(), "profiles");
    });
    m_Session.Add(kSettle, [&] {
        ClickLine("profile_list", 1);
        Click(Top(), "select");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: Wilhelmina Wolkenmeister");
        centred("a name of 24 characters");
    });
    Play();
}

// A name is shown as the player typed it: a dollar sign in it names no string of the string table.
TEST_F(TavoMenusTest, ANameIsShownAsTypedDollarSignsAndAll)
{
    std::filesystem::create_directories(Saves());
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "saves.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles "
                                                         "current_profile_name=\"$1 $$x\"><profile name=\"$1 $$x\" "
                                                         "guid=\"aaa\"/></Profiles>"));
    ASSERT_TRUE(zqtest::WriteFile(Saves() + "records.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records last_record_num=\"0\">\n"
                                  "<record name=\"$2\" score=\"100\" game_guid=\"\"/>\n</Records>\n"));
    m_Session.Add(1, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "player_name"), L"Player: $1 $$x");
        Click(App().GetMainWindow(), "records");
    });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "records");
        EXPECT_EQ(Text(Top(), "name_1"), L"$2");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "profiles"); });
    m_Session.Add(kSettle, [&] {
        auto* list = List("profile_list");
        ASSERT_TRUE(list && list->EnumLines() == 1);
        EXPECT_EQ(list->GetLineLabel(0)->GetText(), L"$1 $$x");
        auto* edit = dynamic_cast<zq::gui::CEditWidget*>(Find(Top(), "name_edit"));
        ASSERT_NE(edit, nullptr);
        edit->SetText(L"$3$");
        Click(Top(), "create");
        EXPECT_EQ(Text(Top(), "message"), L"Welcome, $3$");
    });
    Play();
}

// F12 centres the font viewer on the screen over whatever window is on top: the menu, the profiles,
// the records, the level and the message of a level solved; a dialog under it does not move it.
TEST_F(TavoMenusTest, TheFontViewerOpensCentredOnTheScreenOverEveryWindow)
{
    const auto centredViewer = [this](const char* over) {
        m_Session.Add(kSettle, [this, over] {
            ASSERT_EQ(Innermost(App().GetMainWindow())->GetId(), over);
            Input().Key(SDLK_F12);
        });
        m_Session.Add(kSettle, [this, over] {
            SCOPED_TRACE(over);
            const CBaseWindow::Ptr viewer = Innermost(App().GetMainWindow());
            ASSERT_EQ(viewer->GetId(), "font_viewer");
            const zq::misc::Vector<float> at = viewer->GetAbsPos(true);
            EXPECT_EQ(at.x, (tavo::CApp::kDesignWidth - viewer->GetSize().x) / 2);
            EXPECT_EQ(at.y, (tavo::CApp::kDesignHeight - viewer->GetSize().y) / 2);
            Input().Key(SDLK_ESCAPE);
        });
    };
    centredViewer("main_menu");
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "records"); });
    centredViewer("records");
    m_Session.Add(kSettle, [&] {
        Click(Top(), "close");
        Click(App().GetMainWindow(), "profiles");
    });
    centredViewer("profiles");
    m_Session.Add(kSettle, [&] {
        CreatePlayer("Ann");
        Click(Top(), "close");
    });
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "play"); });
    centredViewer("game");
    AddLightsWon();
    // The message of the win shows for 2.5 s, and stays while the viewer is over it.
    m_Session.Add(3, [] {});
    centredViewer("solved");
    Play();
}

// A level's hint at the pointer is the level's alone: while the font viewer holds the level, no hint
// and no carried item are drawn at the pointer (not even under the viewer); back in the level, the
// hint shows again as the pointer moves over an object.
TEST_F(TavoMenusTest, TheLevelDrawsNothingAtThePointerWhileTheFontViewerHoldsIt)
{
    zq::misc::Vector<int> over(-1, -1);
    const auto layerDrawn = [this] {
        CBaseWidget* layer = Find(Top(), "game_cursor");
        return layer && !(layer->GetFlags() & CBaseWidget::FlagHidden);
    };
    AddNewPlayerPlays("Ann");
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "game");
        // The pointer goes over the hall until an object shows its hint.
        for (int y = 100; y < 700 && over.x < 0; y += 20)
            for (int x = 20; x < 1000 && over.x < 0; x += 20) {
                Input().Move(x, y);
                if (!qe::CCursor::Instance().GetHintText().empty())
                    over = zq::misc::Vector<int>(x, y);
            }
        ASSERT_GE(over.x, 0) << "no object of the hall shows a hint";
        ASSERT_TRUE(layerDrawn());
        Input().Key(SDLK_F12);
    });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(Innermost(App().GetMainWindow())->GetId(), "font_viewer");
        EXPECT_EQ(qe::CCursor::Instance().GetHintText(), L"");
        EXPECT_FALSE(layerDrawn());
        Input().Key(SDLK_ESCAPE);
    });
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(Innermost(App().GetMainWindow())->GetId(), "game");
        EXPECT_TRUE(layerDrawn());
        Input().Move(over.x + 1, over.y);
        EXPECT_NE(qe::CCursor::Instance().GetHintText(), L"");
    });
    Play();
    EXPECT_EQ(Log().find("][3]:"), std::string::npos) << Log();
}

// A closed terminal (SIGHUP) ends the game as a close does: the level is saved first, also when the
// signal comes while a save is under way, and nothing after it runs. With the font viewer open over
// the level, the level is saved as under it, and the time in the viewer is not played time. So does
// the terminal's quit key (SIGQUIT), SIGUSR1, SIGTERM and Ctrl-C (SIGINT); and the quit key and
// SIGTERM that come while the close saves do not cut the save short.
TEST_F(TavoMenusTest, AClosedTerminalEndsTheGameAsACloseDoesWithTheLevelSaved)
{
    enum When
    {
        InTheLevel,
        InTheLeave,
        InTheFontViewer,
        InTheLevelThenInTheClose
    };
    const struct {
        const char* what;
        When when;
        int signal;
    } cases[] = {
        {"in the level", InTheLevel, SIGHUP},
        {"while the level's leave saves", InTheLeave, SIGHUP},
        {"a second into the font viewer over the level", InTheFontViewer, SIGHUP},
        {"the quit key in the level", InTheLevel, SIGQUIT},
        {"the quit key while the level's leave saves", InTheLeave, SIGQUIT},
        {"SIGUSR1 in the level", InTheLevel, SIGUSR1},
        {"SIGTERM in the level", InTheLevel, SIGTERM},
        {"Ctrl-C in the level", InTheLevel, SIGINT},
        {"in the level, then the quit key and SIGTERM while the close saves", InTheLevelThenInTheClose,
         SIGHUP},
    };
    int session = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession("home" + std::to_string(session++));
        // The disk's calls below are plain functions: the signal reaches them here.
        static int signal;
        signal = c.signal;
        AddNewPlayerPlays("Hal");
        const auto doorOpened = [] {
            EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"));
        };
        if (c.when == InTheLeave) {
            zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
            calls.Write = [](int fd, const void* data, size_t size) {
                ::kill(::getpid(), signal);
                return zq::platform::AtomicFile::SystemCalls().Write(fd, data, size);
            };
            AddMenuPressedInGame(kSettle, doorOpened, calls);
        } else {
            m_Session.Add(kSettle, [&] {
                ASSERT_EQ(TopId(), "game");
                doorOpened();
                if (c.when == InTheLevelThenInTheClose) {
                    // For the rest of the session, which ends in the close.
                    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
                    calls.Write = [](int fd, const void* data, size_t size) {
                        ::kill(::getpid(), SIGQUIT);
                        ::kill(::getpid(), SIGTERM);
                        return zq::platform::AtomicFile::SystemCalls().Write(fd, data, size);
                    };
                    zq::platform::AtomicFile::SetCallsForTest(calls);
                }
                if (c.when == InTheFontViewer)
                    Input().Key(SDLK_F12);
                else
                    ::kill(::getpid(), signal);
            });
            if (c.when == InTheFontViewer)
                m_Session.Add(50, [&] { ::kill(::getpid(), signal); });
        }
        m_Session.Add(2, [] { ADD_FAILURE() << "the game went on after the signal"; });
        EXPECT_EQ(PlayElsewhere(
                      [&]() -> std::string {
                          const std::string save = LevelSave("Hal");
                          if (save.find("object_flags=\"2\" id=\"door_closed\"") == std::string::npos)
                              return "the level is not saved with the door open:\n" + save;
                          // Half a second in the level.
                          const size_t at = save.find(" played_time=\"");
                          if (at == std::string::npos || std::stod(save.substr(at + 14)) >= 1200)
                              return "the time played is not the level's alone:\n" + save;
                          return "";
                      },
                      false),
                  "");
    }
}

// The game's files rewritten in place while it runs (an update copied over them) cut its mappings
// of them short: a read of what was lost ended the game at once, the level unsaved. It goes on, logs
// the file, and the level is saved as it is left.
TEST_F(TavoMenusTest, AGamePackCutShortOnDiskWhileTheLevelPlaysEndsNothingAndTheLevelIsSaved)
{
    m_GameFolder = m_Data.File("game");
    std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
    zq::core::CGamePack::Reopen(m_GameFolder);
    const std::string pack = m_GameFolder + "/game.pack";
    AddNewPlayerPlays("Hal");
    m_Session.Add(kSettle, [&] {
        ASSERT_EQ(TopId(), "game");
        EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"));
        ASSERT_EQ(::truncate(pack.c_str(), 4096), 0);
    });
    AddMenuPressedInGame();
    m_Session.Add(kSettle, [&] { Click(App().GetMainWindow(), "records"); });
    EXPECT_EQ(PlayElsewhere([&]() -> std::string {
                  if (LevelSave("Hal").find("object_flags=\"2\" id=\"door_closed\"") == std::string::npos)
                      return "the level is not saved with the door open:\n" + LevelSave("Hal");
                  if (Log().find("game.pack was cut short on disk while the program read it") ==
                      std::string::npos)
                      return "the cut is not logged:\n" + Log();
                  return "";
              }),
              "");
}

// How often the text is in the other.
std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// What the game says of its pack changed on disk, for the pack at the path.
std::wstring PackChangedNotice(const std::string& pack, bool cutShort)
{
    return zq::misc::Utf8ToWide(
        "The game's file " + pack +
        (cutShort ? " was cut short while the game ran: what it lost is missing now. The level is saved as you "
                    "leave it; restart the game once the file is whole again."
                  : " was changed while the game ran. The level is saved as you leave it; restart the game to "
                    "play with the new file."));
}

// game.pack changed on disk under the level (an update written over it; cp cuts the file to nothing,
// then writes), or cut short: the game plays on, logs the change once with the file's name, tells the
// player once over the level what to do, which stays until the level is left (not again in the menu),
// and the level is saved as it is left.
TEST_F(TavoMenusTest, AGamePackChangedOnDiskUnderTheLevelIsToldOnceAndTheLevelIsSaved)
{
    enum Change
    {
        SameSizeInPlace,
        CopiedOver,
        CutToHalf
    };
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"cut to half", CutToHalf},
        {"other bytes of the same size, written in place", SameSizeInPlace},
        {"another pack copied over it", CopiedOver},
    };
    m_GameFolder = m_Data.File("game");
    std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
    const std::string pack = m_GameFolder + "/game.pack";
    zq::core::CGamePack::Reopen(m_GameFolder);
    const std::string update = zqtest::AnUpdatedPack();
    const std::string original = zqtest::ReadFile(pack);
    int session = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession("home" + std::to_string(session++));
        ASSERT_TRUE(zqtest::WriteFile(pack, original));
        zq::core::CFontManager::DestroyInstance();
        zq::core::CGamePack::Reopen(m_GameFolder);
        const std::wstring notice = PackChangedNotice(pack, c.change == CutToHalf);
        AddNewPlayerPlays("Hal");
        m_Session.Add(kSettle, [&] {
            ASSERT_EQ(TopId(), "game");
            EXPECT_TRUE(InLevel("use_door(quest.level.FindObjectById('door', false, true))"));
            switch (c.change) {
            case SameSizeInPlace: {
                std::fstream file(pack, std::ios::in | std::ios::out | std::ios::binary);
                file.write(update.data(), static_cast<std::streamsize>(std::min(update.size(), original.size())));
                ASSERT_TRUE(file.good());
                break;
            }
            case CopiedOver:
                ASSERT_TRUE(zqtest::WriteFile(pack, update));
                break;
            case CutToHalf:
                ASSERT_EQ(::truncate(pack.c_str(), static_cast<off_t>(original.size() / 2)), 0);
                break;
            }
        });
        // Found within half a second of the clock.
        m_Session.Add(26, [&] {
            EXPECT_EQ(Text(Top(), "notice"), notice);
            // Past the 8 s the other notices last over the level.
            m_Clock->Advance(8000);
        });
        // Over the level until it is left, told once.
        m_Session.Add(kSettle, [&] { EXPECT_EQ(Text(Top(), "notice"), notice); });
        AddMenuPressedInGame();
        m_Session.Add(kSettle, [&] {
            EXPECT_EQ(Text(App().GetMainWindow(), "notice"), L"");
            Click(App().GetMainWindow(), "records");
        });
        EXPECT_EQ(PlayElsewhere([&]() -> std::string {
                      if (LevelSave("Hal").find("object_flags=\"2\" id=\"door_closed\"") == std::string::npos)
                          return "the level is not saved with the door open:\n" + LevelSave("Hal");
                      if (Occurrences(Log(), pack + " changed on disk while the game runs") != 1)
                          return "the change is not logged once:\n" + Log();
                      return "";
                  }),
                  "");
    }
}

// A change found while a window is over the menu is told as it closes, not under the window (whose
// OK puts its own line there): here game.pack written anew with the same bytes, a second later.
TEST_F(TavoMenusTest, AGamePackChangedWhileAWindowIsOverTheMenuIsToldWhenItCloses)
{
    m_GameFolder = m_Data.File("game");
    std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
    zq::core::CGamePack::Reopen(m_GameFolder);
    const std::string pack = m_GameFolder + "/game.pack";
    m_Session.Add(1, [this] { Click(App().GetMainWindow(), "options"); });
    m_Session.Add(kSettle, [&] {
        std::filesystem::last_write_time(pack, std::filesystem::last_write_time(pack) + std::chrono::seconds(1));
    });
    m_Session.Add(26, [this] {
        EXPECT_EQ(TopId(), "options");
        Click(Top(), "ok");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(Text(App().GetMainWindow(), "notice"), PackChangedNotice(pack, false));
    });
    Play();
    EXPECT_EQ(Occurrences(Log(), pack + " changed on disk while the game runs"), 1u) << Log();
}

// game.pack cut to a third while the menu shows (a player made, the menu drawn a while): the game
// is played on. The check is called once the cut was found, then after Play, whose level can no
// longer be read.
class TavoCutPackTest : public TavoMenusTest {
protected:
    void PlayCutToAThirdAtTheMenu(const std::function<void()>& found, const std::function<void()>& played)
    {
        m_GameFolder = m_Data.File("game");
        std::filesystem::copy(ZQ_GAME_DIR, m_GameFolder, std::filesystem::copy_options::recursive);
        zq::core::CGamePack::Reopen(m_GameFolder);
        m_Pack = m_GameFolder + "/game.pack";
        m_Session.Add(1, [this] { Click(App().GetMainWindow(), "profiles"); });
        m_Session.Add(kSettle, [this] {
            CreatePlayer("Hal");
            Click(Top(), "close");
        });
        m_Session.Add(kSettle, [this] {
            m_Before = Widths();
            ASSERT_EQ(::truncate(m_Pack.c_str(), static_cast<off_t>(std::filesystem::file_size(m_Pack) / 3)), 0);
        });
        // Found within half a second of the clock.
        m_Session.Add(26, found);
        m_Session.Add(1, [this] { Click(App().GetMainWindow(), "play"); });
        m_Session.Add(kSettle, played);
        EXPECT_EQ(PlayElsewhere([&]() -> std::string {
                      if (Occurrences(Log(), m_Pack + " changed on disk while the game runs") != 1)
                          return "the cut is not logged once:\n" + Log();
                      return "";
                  }),
                  "");
    }
    // The width each label of the menu is drawn at (the title, the player's name, the notice); 0 for
    // a label whose glyphs are gone.
    std::vector<int> Widths()
    {
        std::vector<int> drawn;
        for (const char* id : {"title", "player_name", "notice"}) {
            auto* label = dynamic_cast<zq::gui::CLabelWidget*>(Find(App().GetMainWindow(), id));
            drawn.push_back(label && label->GetFont() ? label->GetFont()->GetStringWidth(label->GetText()) : -1);
        }
        return drawn;
    }

    std::string m_Pack;
    std::vector<int> m_Before;
};

// The menu says once what happened; Play, whose level can no longer be made, says so in its place,
// and the cut is not told again.
TEST_F(TavoCutPackTest, AGamePackCutToAThirdAtTheMenuIsToldOnceAndSoIsTheLevelRefused)
{
    PlayCutToAThirdAtTheMenu(
        [this] { EXPECT_EQ(Text(App().GetMainWindow(), "notice"), PackChangedNotice(m_Pack, true)); },
        [this] {
            EXPECT_EQ(TopId(), "");
            EXPECT_EQ(Text(App().GetMainWindow(), "notice"),
                      L"The level \"house\" cannot be played; the game's log says why");
        });
}

// What the menu drew before the cut is drawn after it: its labels keep their glyphs, and the notices
// are drawn in the same font.
TEST_F(TavoCutPackTest, AGamePackCutToAThirdAtTheMenuKeepsTheMenuDrawn)
{
    PlayCutToAThirdAtTheMenu(
        [this] {
            const std::vector<int> after = Widths();
            EXPECT_GT(m_Before[0], 0);
            EXPECT_GT(m_Before[1], 0);
            EXPECT_EQ(after[0], m_Before[0]);
            EXPECT_EQ(after[1], m_Before[1]);
            EXPECT_GT(after[2], 0);
        },
        [this] { EXPECT_GT(Widths()[2], 0); });
}

// A level the game now refuses (one the quest cannot make: here it has no quest at all) is not
// played: the menu says so and stays, the player's save is left as it is for a game that can play it,
// and no script fails.
TEST_F(TavoMenusTest, ALevelTheGameNowRefusesIsToldAndPlayStaysInTheMenu)
{
    std::string save;
    std::string saves;
    AddNewPlayerPlays("Uma");
    AddDoorOpenedKeyTakenAndLeft();
    m_Session.Add(kSettle, [&] {
        save = LevelSave("Uma");
        saves = File("saves.xml");
        qe::CQuestData::DestroyInstance();
        Click(App().GetMainWindow(), "play");
    });
    m_Session.Add(kSettle, [&] {
        EXPECT_EQ(TopId(), "");
        EXPECT_EQ(Text(App().GetMainWindow(), "notice"),
                  L"The level \"house\" cannot be played; the game's log says why");
    });
    Play();
    EXPECT_EQ(LevelSave("Uma"), save);
    EXPECT_EQ(File("saves.xml"), saves);
    EXPECT_FALSE(std::filesystem::exists(LevelSavePath("Uma") + ".damaged"));
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

} // namespace
