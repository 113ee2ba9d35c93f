// The real start-up of tavo on the sample game's folder, headless: the program entry, the game
// application with its own steps, the logo slideshow and the loading window until the game runs.

#include "game/App.h"
#include "game/ProgramEntry.h"

#include "core/ScopedEnv.h"
#include "support/CurrentFolder.h"
#include "support/TempDir.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/WidgetManager.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// The game's steps, without the frame limiter: the frames run as fast as they can on a fake clock.
class UnlimitedSteps : public tavo::CAppSteps {
public:
    void LimitFPS(zq::core::CApplication&, unsigned) override {}
};

// The game, ending itself after a number of frames, each 20 ms of the fake clock.
class FramedApp : public tavo::CApp {
public:
    FramedApp(zq::platform::FakeClock& clock, int frames)
        : CApp(std::make_unique<UnlimitedSteps>()), m_Clock(clock), m_Left(frames)
    {
    }
    void Update() override
    {
        CApp::Update();
        m_Clock.Advance(20);
        if (--m_Left == 0)
            Stop();
    }
    int frames = 0;

private:
    zq::platform::FakeClock& m_Clock;
    int m_Left;
};

class FramedEntry : public tavo::CEntrySteps {
public:
    FramedEntry(zq::platform::FakeClock& clock, int frames) : m_Clock(clock), m_Frames(frames) {}

    void EnterExecutableFolder() override { zq::platform::SetWorkingFolder(ZQ_GAME_DIR); }
    std::unique_ptr<tavo::CApp> CreateApp() override { return std::make_unique<FramedApp>(m_Clock, m_Frames); }
    void Shutdown(tavo::CApp& app) override
    {
        state = app.GetState();
        // The game started: its "Run" put the main menu in the loading window's place.
        if (app.GetMainWindow())
            mainWindow = app.GetMainWindow()->GetId().c_str();
        CEntrySteps::Shutdown(app);
    }

    int state = -1;
    std::string mainWindow;

private:
    zq::platform::FakeClock& m_Clock;
    int m_Frames;
};

TEST(TavoStartup, TheSampleGameStartsFromTheEntryToRun)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // As the program does: Mesa stays loaded until the process ends (unloaded with the window, what
    // it keeps for the process would read as leaks from an unknown module).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);
    zqtest::TempDir data;
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    // A single-instance guard of its own: another copy of the game on the machine must not stop it.
    const std::string runtime = data.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    env.Set("XDG_RUNTIME_DIR", runtime.c_str());
    std::string previous;
    zq::platform::GetWorkingFolder(previous);
    // Fonts read in place from the pack an earlier test opened let go of it before it closes.
    zq::core::CFontManager::DestroyInstance();
    zq::core::CGamePack::Reopen(ZQ_GAME_DIR);
    {
        zq::platform::FakeClock clock(1000.0);
        // Two logos of four seconds each, then the load.
        FramedEntry entry(clock, 450);
        EXPECT_EQ(tavo::WinMain("", entry), 0);
        EXPECT_EQ(entry.state, zq::core::CApplication::StateLoaded);
        EXPECT_EQ(entry.mainWindow, "main_menu");
    }
    zq::diag::CLog::Instance().Close();
    zq::platform::SetWorkingFolder(previous);

    const std::string game = data.Path() + "/Vorlane Kestrin/Tavo Demo";
    EXPECT_EQ(zqtest::ReadFile(game + "/saves/lang").size(), 2u);
    const std::string log = zqtest::ReadFile(game + "/log.zqlog");
    EXPECT_NE(log.find("loading complete"), std::string::npos);
    EXPECT_EQ(log.find("][3]:"), std::string::npos) << log;
}

} // namespace
