#include "tools/zqplaythrough/HeadlessGame.h"

#include "game/App.h"
#include "game/AppSteps.h"
#include "game/LoadWindow.h"
#include "game/ProgramEntry.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/graphics/FontManager.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace zq::tools {

namespace {

// The frame limiter is left out: the fake clock moves by a frame per frame instead.
class UnlimitedSteps : public tavo::CAppSteps {
public:
    void LimitFPS(core::CApplication&, unsigned) override {}
};

// Sets an environment variable for a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_Had = true;
            m_Old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

} // namespace

// The game with the hook after its own update, the clock moved on by a frame each time.
class CHeadlessGame::Game : public tavo::CApp {
public:
    Game(CHeadlessGame& owner, platform::FakeClock& clock)
        : CApp(std::make_unique<UnlimitedSteps>()), m_Owner(owner), m_Clock(clock)
    {
    }
    void Update() override
    {
        CApp::Update();
        m_Clock.Advance(kFrameMs);
        m_Owner.OnFrame(*this);
    }
    // The game closes itself either way: a stop (the window's close) or a shutdown request.
    void OnClose() override
    {
        m_Owner.m_Closed = m_Owner.m_Closed || !m_Owner.m_Stopping;
        CApp::OnClose();
    }
    void DoShutdown() override
    {
        // Also called when the start-up fails, before any frame: that is no close.
        m_Owner.m_Closed = m_Owner.m_Closed || (!m_Owner.m_Stopping && m_Owner.m_Frames > 0);
        CApp::DoShutdown();
    }

private:
    CHeadlessGame& m_Owner;
    platform::FakeClock& m_Clock;
};

class CHeadlessGame::Entry : public tavo::CEntrySteps {
public:
    Entry(CHeadlessGame& owner, platform::FakeClock& clock) : m_Owner(owner), m_Clock(clock) {}

    void EnterExecutableFolder() override { platform::SetWorkingFolder(m_Owner.m_GameFolder); }
    std::unique_ptr<tavo::CApp> CreateApp() override { return std::make_unique<Game>(m_Owner, m_Clock); }
    void Shutdown(tavo::CApp& app) override
    {
        m_Owner.m_SavesFolder = misc::WideToUtf8(app.GetSavesFolder());
        m_Owner.m_LogPath = misc::WideToUtf8(app.GetAppDataFolder()) + "/log.zqlog";
        CEntrySteps::Shutdown(app);
    }

private:
    CHeadlessGame& m_Owner;
    platform::FakeClock& m_Clock;
};

CHeadlessGame::CHeadlessGame(std::string gameFolder, std::string dataFolder)
    : m_GameFolder(std::move(gameFolder)), m_DataFolder(std::move(dataFolder))
{
}

bool CHeadlessGame::Run(int maxFrames, const FrameHook& hook, const std::string& commandLine)
{
    ScopedVariable video("SDL_VIDEODRIVER", "offscreen");
    ScopedVariable audio("SDL_AUDIODRIVER", "dummy");
    ScopedVariable data("XDG_DATA_HOME", m_DataFolder);
    // The single-instance guard of a folder of this run's own: other copies of the game on the
    // machine (another test, a player) must neither stop this one nor be asked to the front.
    const std::string runtime = m_DataFolder + "/runtime";
    mkdir(runtime.c_str(), 0700);
    ScopedVariable guard("XDG_RUNTIME_DIR", runtime);
    // As the program does: Mesa stays loaded until the process ends.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);

    std::string previous;
    platform::GetWorkingFolder(previous);
    // Fonts read in place from the pack an earlier run opened let go of it before it closes.
    core::CFontManager::DestroyInstance();
    core::CGamePack::Reopen(m_GameFolder);
    m_Hook = &hook;
    m_Frames = 0;
    m_MaxFrames = maxFrames;
    m_Closed = false;
    m_Stopping = false;
    {
        platform::FakeClock clock(1000.0);
        Entry entry(*this, clock);
        tavo::WinMain(commandLine, entry);
    }
    m_Hook = nullptr;
    diag::CLog::Instance().Close();
    platform::SetWorkingFolder(previous);
    return m_Closed;
}

void CHeadlessGame::OnFrame(tavo::CApp& app)
{
    ++m_Frames;
    if (*m_Hook)
        (*m_Hook)(app, m_Frames);
    if (m_Frames >= m_MaxFrames && !m_Closed) {
        m_Stopping = true;
        app.Stop();
    }
}

bool CHeadlessGame::IsGameRunning(tavo::CApp& app)
{
    auto* loading = dynamic_cast<tavo::CLoadWindow*>(app.GetMainWindow().get());
    return loading ? loading->IsStarted() : app.GetMainWindow() != nullptr;
}

void CHeadlessGame::PressPlaybackKey(tavo::CApp& app)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = core::MainWindowHandle(app.GetSystemIntegration());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_P;
    event.key.keysym.sym = SDLK_p;
    event.key.keysym.mod = KMOD_LCTRL | KMOD_LALT;
    SDL_SetModState(KMOD_NONE);
    SDL_PushEvent(&event);
}

void CHeadlessGame::CloseWindow(tavo::CApp& app)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = core::MainWindowHandle(app.GetSystemIntegration());
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

} // namespace zq::tools
