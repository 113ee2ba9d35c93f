#pragma once

#include "engine/core/SystemIntegration.h"
#include "engine/platform/sys/SingleInstance.h"
#include "engine/platform/win/Display.h"
#include "engine/platform/win/MessagePump.h"
#include "engine/platform/win/PlatformWindow.h"
#include "engine/platform/win/SystemCursor.h"
#include "engine/platform/win/VideoSubsystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::core {

// The platform object of a stand-alone program: one main window, the single-instance guard, and the
// message loop that alternates between draining the message queue and running one application
// frame. Messages for the main window go to the application's OnMessage. Main thread only.
class CStandaloneApplicationWindows : public CSystemIntegration {
public:
    // A resizable frame adds the thickness and maximise box to the windowed style.
    explicit CStandaloneApplicationWindows(bool resizableFrame);
    ~CStandaloneApplicationWindows() override;
    CStandaloneApplicationWindows(const CStandaloneApplicationWindows&) = delete;
    CStandaloneApplicationWindows& operator=(const CStandaloneApplicationWindows&) = delete;

    // The window class's part: the icon the main window gets when it is made, the picture kIconFile
    // of the game's data.
    bool Init() override;
    bool HasNoDisplay() const override { return m_NoDisplay; }
    void Run() override;
    void Stop() override;
    void Shutdown() override;
    bool CheckSingleInstance() override;
    bool HandedOver() const override { return m_HandedOver; }
    void RunLoop() override;
    void Quit() override;
    bool ApplyScreenMode(bool fullscreen, bool bits32, int width, int height) override;
    bool GetDesktopResolution(int& width, int& height) override;
    platform::Message& GetCurrentMessage() override;
    platform::LResult DefaultMessageHandler() override;
    void GetClientArea(misc::Rect<int>& area) override;
    void AdjustWindowArea(misc::Rect<int>& area) override;
    void GetDesktopWorkArea(misc::Rect<int>& area) override;
    void ScreenToClientPoint(misc::Vector<int>& point) override;
    void ClientToScreenPoint(misc::Vector<int>& point) override;
    void SetMousePos(const misc::Vector<int>& point) override;
    void GetMousePos(misc::Vector<int>& point) override;
    void SetCursorKind(int kind, bool apply) override;
    int GetCursorKind() const override { return m_CursorKind; }
    void ShowSystemCursor(bool show) override;
    bool IsSystemCursorVisible() const override { return m_SystemCursorVisible; }
    misc::Vector<float> GetDpiScale() override;

    // Drains the queue, then one frame, until Quit (this loop) or Stop (every loop).
    virtual void MessageLoop();

    // The main window; 0 before ApplyScreenMode made it.
    platform::WindowHandle GetWindowHandle() const { return m_Window.GetHandle(); }
    platform::CPlatformWindow& GetWindow() { return m_Window; }
    platform::CMessagePump& GetMessagePump() { return m_Pump; }
    // The message a second copy's request to come to the front arrives as; 0 without a guard.
    uint32_t GetNotifyMessage() const { return m_NotifyMessage; }
    bool IsStopped() const { return m_Stop; }

    static constexpr const char* kIconFile = "icon.bmp";

private:
    platform::LResult WindowProc();
    void LoadIcon();
    void PollSingleInstance(platform::CMessagePump& pump);
    bool HoldDataFolder(const std::wstring& product);
    // Says on standard error (a message box where one can show) and in the log that there is no
    // display, and why; stops every loop.
    void TellNoDisplay(const std::string& reason);
    // Centres the windowed window on the work area when part of it, frame included, lies outside.
    void CentreIfOffWorkArea();

    // Declared first so that it goes last: the cursors and the window need video until they are gone.
    platform::CVideoSubsystem m_Video;
    platform::CPlatformWindow m_Window;
    platform::CSystemCursor m_Cursors;
    platform::CMessagePump m_Pump;
    platform::CSingleInstance m_SingleInstance;
    // The game's data folder (saves, log), held for this copy: see CFolderHold.
    platform::CFolderHold m_DataFolder;
    bool m_Stop = false;
    bool m_Quit = false;
    bool m_NoDisplay = false;
    uint32_t m_NotifyMessage = 0;
    bool m_HandedOver = false;
    platform::DisplayMode m_DesktopMode;
    bool m_HasDesktopMode = false;
    int m_CursorKind = 0;
    bool m_SystemCursorVisible = true;
    bool m_ResizableFrame;
    std::vector<uint8_t> m_Icon;
};

// The main window of a stand-alone platform object; 0 for any other platform object or none. The
// renderer and the device layer reach the window this way.
platform::WindowHandle MainWindowHandle(CSystemIntegration* system);

} // namespace zq::core
