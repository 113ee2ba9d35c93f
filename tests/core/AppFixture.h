#pragma once

// A fake platform object, an application that reports what the frame loop did, and a fixture that
// gives each test a fresh application on a fake clock, a recording graphics device and its own
// folders.

#include "ScopedEnv.h"
#include "support/TempDir.h"

#include "engine/core/Application.h"
#include "engine/core/FrameLimiter.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/WidgetManager.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/win/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

using zq::misc::Rect;
using zq::misc::Vector;

// Everything the application asks of the platform, answered from fields and written to a shared
// list of events.
class FakeSystemIntegration : public zq::core::CSystemIntegration {
public:
    explicit FakeSystemIntegration(std::vector<std::string>& events) : m_Events(events) {}

    struct ScreenMode {
        bool fullscreen;
        bool bits32;
        int width;
        int height;
        bool operator==(const ScreenMode& o) const
        {
            return fullscreen == o.fullscreen && bits32 == o.bits32 && width == o.width && height == o.height;
        }
    };

    bool Init() override { return initResult; }
    void Run() override { Loop(); }
    void Stop() override
    {
        m_Events.push_back("platform stop");
        stopped = true;
    }
    void Shutdown() override { m_Events.push_back("platform shutdown"); }
    bool CheckSingleInstance() override { return singleInstance; }
    void RunLoop() override { Loop(); }
    void Quit() override { quit = true; }
    bool ApplyScreenMode(bool fullscreen, bool bits32, int width, int height) override
    {
        modes.push_back({fullscreen, bits32, width, height});
        if (applyResult)
            client = Rect<int>(0, 0, width, height);
        return applyResult;
    }
    bool GetDesktopResolution(int& width, int& height) override
    {
        width = desktop.x;
        height = desktop.y;
        return true;
    }
    zq::platform::Message& GetCurrentMessage() override { return message; }
    zq::platform::LResult DefaultMessageHandler() override
    {
        m_Events.push_back("default processing");
        message.result = 0;
        return 0;
    }
    void GetClientArea(Rect<int>& area) override { area = client; }
    void AdjustWindowArea(Rect<int>& area) override
    {
        // A window manager frames a window once it shows: before, the frame counts as none.
        if (frameOnceShown && modes.empty())
            return;
        area.width += frame.x;
        area.height += frame.y;
    }
    void GetDesktopWorkArea(Rect<int>& area) override { area = workArea; }
    void ScreenToClientPoint(Vector<int>& point) override { point -= windowOrigin; }
    void ClientToScreenPoint(Vector<int>& point) override { point += windowOrigin; }
    void SetMousePos(const Vector<int>& point) override
    {
        mouse = point;
        pointerMoves.push_back(point);
    }
    void GetMousePos(Vector<int>& point) override
    {
        m_Events.push_back("mouse position");
        point = mouse;
    }
    void SetCursorKind(int kind, bool apply) override
    {
        m_Events.push_back("cursor kind");
        cursorKind = kind;
        if (apply)
            ShowSystemCursor(true);
    }
    int GetCursorKind() const override { return cursorKind; }
    void ShowSystemCursor(bool show) override { cursorVisible = show; }
    bool IsSystemCursorVisible() const override { return cursorVisible; }
    Vector<float> GetDpiScale() override { return dpi; }

    // Sets the current message as the window procedure would and hands it to the application; the
    // modifiers (SDL_Keymod bits) are those held when its input happened.
    zq::platform::LResult Send(uint32_t msg, zq::platform::WParam wParam = 0, zq::platform::LParam lParam = 0,
                               uint16_t modifiers = 0)
    {
        message = zq::platform::Message();
        message.window = 1;
        message.msg = msg;
        message.wParam = wParam;
        message.lParam = lParam;
        message.modifiers = modifiers;
        return zq::core::g_Application->HandleMessage();
    }

    // The message loop: frames until Quit (this loop) or Stop (every loop), at most maxFrames in all.
    // A quit asked before it began is the enclosing loop's, as the platform's.
    void Loop()
    {
        const bool enclosingQuit = quit;
        quit = false;
        while (!quit && !stopped && frames < maxFrames) {
            ++frames;
            TickApplication();
            RenderApplication();
        }
        quit = enclosingQuit;
    }

    bool initResult = true;
    bool singleInstance = true;
    bool applyResult = true;
    bool stopped = false;
    bool quit = false;
    int frames = 0;
    int maxFrames = 1000;
    Vector<int> desktop{1920, 1080};
    Rect<int> workArea{0, 0, 1920, 1040};
    Vector<int> frame{0, 0};
    bool frameOnceShown = false; // the frame is known only once a mode was applied
    Vector<float> dpi{1.0f, 1.0f};
    Rect<int> client{0, 0, 0, 0};
    Vector<int> windowOrigin{0, 0};
    Vector<int> mouse{-1, -1};
    std::vector<Vector<int>> pointerMoves;
    std::vector<ScreenMode> modes;
    int cursorKind = 0;
    bool cursorVisible = true;
    zq::platform::Message message;

private:
    std::vector<std::string>& m_Events;
};

// The application with the hooks reporting to the shared list and the protected state readable.
class TestApplication : public zq::core::CApplication {
public:
    explicit TestApplication(std::vector<std::string>& events) : m_Events(events) {}
    ~TestApplication() override { DoShutdown(); }

    void DoShutdown() override
    {
        if (!m_ShutDown)
            m_Events.push_back("shutdown");
        CApplication::DoShutdown();
    }
    void OnClose() override { m_Events.push_back("close"); }
    bool CanChangeScreenMode(bool, bool, unsigned, unsigned) override { return allowScreenMode; }
    void OnActivate(bool active) override { activations.push_back(active); }
    void Draw(zq::graphics::CRenderer& renderer) override
    {
        m_Events.push_back("draw");
        CApplication::Draw(renderer);
        if (onDraw)
            onDraw(renderer);
    }
    void Update() override
    {
        m_Events.push_back("update");
        if (onUpdate)
            onUpdate();
    }
    bool DoInit() override
    {
        const bool started = CApplication::DoInit();
        if (onInit)
            onInit();
        return started;
    }
    void DoLoad() override
    {
        CApplication::DoLoad();
        if (onLoad)
            onLoad();
    }

    zq::platform::LResult OnMessage() override
    {
        const zq::platform::Message& message = GetSystemIntegration()->GetCurrentMessage();
        if (message.msg >= zq::platform::kFirstRegisteredMessage)
            m_Events.push_back("registered message");
        if (onMessage)
            onMessage();
        return CApplication::OnMessage();
    }

    bool IsMediaPaused() const { return m_MediaPaused; }
    void SetProduct(const std::wstring& product) { m_Product = product; }
    void SetWindowTitle(const std::wstring& title) { m_WindowTitle = title; }
    bool IsMinimized() const { return m_Minimized; }
    bool IsShutDown() const { return m_ShutDown; }
    void SetState(int state) { m_State = state; }

    bool allowScreenMode = true;
    std::vector<bool> activations;
    std::function<void()> onUpdate;
    std::function<void()> onInit;
    std::function<void()> onLoad;
    std::function<void()> onMessage;
    std::function<void(zq::graphics::CRenderer&)> onDraw;

private:
    std::vector<std::string>& m_Events;
};

// A window that writes its updates and the input of normal passes to the shared list, with the
// application time.
class RecordingWindow : public zq::gui::CBaseWindow {
public:
    explicit RecordingWindow(std::vector<std::string>& events) : CBaseWindow("recording"), m_Events(events) {}

    void DoUpdate() override { m_Events.push_back("window update"); }
    void OnShow() override { m_Events.push_back("window show"); }
    bool OnHide() override
    {
        m_Events.push_back("window hide");
        return true;
    }
    bool OnMouseDown(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override
    {
        return Input(broadcast, "down", pos.x, pos.y, button, modifiers);
    }
    bool OnMouseUp(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override
    {
        return Input(broadcast, "up", pos.x, pos.y, button, modifiers);
    }
    bool OnMouseMove(const Vector<int>& pos, unsigned modifiers, bool broadcast) override
    {
        return Input(broadcast, "move", pos.x, pos.y, 0, modifiers);
    }
    bool OnDoubleClick(const Vector<int>& pos, unsigned modifiers, bool broadcast) override
    {
        return Input(broadcast, "double", pos.x, pos.y, 0, modifiers);
    }
    bool OnMouseWheel(const Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override
    {
        return Input(broadcast, "wheel", pos.x, pos.y, delta, modifiers);
    }
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override
    {
        return Input(broadcast, "key down", key, keyData, 0, modifiers);
    }
    bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast) override
    {
        return Input(broadcast, "key up", key, keyData, 0, modifiers);
    }
    bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast) override
    {
        return Input(broadcast, "char", character, keyData, 0, modifiers);
    }

private:
    // "<what> a b c m @<application time>"; broadcast passes are counted apart.
    bool Input(bool broadcast, const char* what, int a, int b, int c, unsigned modifiers)
    {
        if (broadcast) {
            ++broadcasts;
            return false;
        }
        m_Events.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                           std::to_string(c) + " " + std::to_string(modifiers) + " @" +
                           std::to_string(zq::core::CTimeManager::Instance().GetAppTime()));
        return true;
    }

    std::vector<std::string>& m_Events;

public:
    int broadcasts = 0;
};

// A fresh world per test: the time tree on a fake clock (application time 0 after the first tick's
// update), a recording graphics device, the user's data folder and the working folder in a
// temporary folder, the frame limiter stopped, the player and recorder idle.
class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        zq::platform::GetWorkingFolder(m_OldFolder);
        zq::platform::SetWorkingFolder(m_Game.Path());
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(zq::platform::gfx::Backend::Recording);
        zq::platform::gfx::CRecordingDriver::ResetSetup();
        zq::graphics::CDirect3D::Instance().Release(false);
        zq::core::CTimeManager::DestroyInstance();
        zq::replay::CPlayback::Instance().Stop();
        zq::replay::CPlayback::Instance().LoadEventsFromMemory(nullptr, 0);
        zq::replay::CRecord::Instance().Clear();
        zq::core::CGamePack::Reopen(m_Game.Path());
    }

    ~AppTest() override
    {
        m_App.reset();
        zq::graphics::CDirect3D::Instance().Release(false);
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(zq::platform::gfx::Backend::OpenGL);
        zq::platform::gfx::CRecordingDriver::ResetSetup();
        zq::core::CFrameLimiter::Instance().Stop();
        zq::core::CTimeManager::DestroyInstance();
        zq::replay::CPlayback::Instance().Stop();
        zq::replay::CRecord::Instance().Clear();
        zq::diag::CLog::Instance().Close();
        zq::platform::SetWorkingFolder(m_OldFolder);
        zq::core::CGamePack::Reopen(m_OldFolder);
    }

    // game.xml and other data files go into the game folder before the application is made.
    void WriteGameFile(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(zqtest::WriteFile(m_Game.File(name), bytes));
    }

    TestApplication& MakeApp()
    {
        zq::core::CGamePack::Reopen(m_Game.Path());
        m_App = std::make_unique<TestApplication>(m_Events);
        m_App->SetSystemIntegration(&m_Platform);
        return *m_App;
    }

    // One pass of the loop: the tick and the render, with the clock moved on first.
    void Frame(double ms = 20.0)
    {
        m_Clock.Advance(ms);
        m_App->Tick();
        m_App->Render();
    }

    zq::platform::gfx::CCallLog& GfxLog() { return *zq::platform::gfx::CRecordingDriver::Setup().log; }

    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Data;
    zqtest::TempDir m_Game;
    std::string m_OldFolder;
    zq::platform::FakeClock m_Clock{1000.0};
    std::vector<std::string> m_Events;
    FakeSystemIntegration m_Platform{m_Events};
    std::unique_ptr<TestApplication> m_App;
};

} // namespace apptest
