/*
 * Runs the program's main window through the platform layer, using a message pump, a window, the
 * video subsystem, a single-instance guard and a lock on the data folder. The constructor gives
 * the pump its window procedure and two event sources (bring-to-front requests and changed files),
 * and reads the desktop mode. Init loads the icon and checks for a display, and
 * CheckSingleInstance then decides whether this copy may run. ApplyScreenMode makes or reshapes
 * the window, and MessageLoop ticks and renders until the stop or quit flag is set. Shutdown takes
 * the window down and lets the guards go.
 */
#include "engine/core/StandaloneApplicationWindows.h"

#include "engine/core/Application.h"
#include "engine/core/ChangedFiles.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/MappedFile.h"
#include "engine/platform/sys/SystemMessageBox.h"
#include "engine/platform/win/Messages.h"

namespace zq::core {

using platform::CPlatformWindow;
using platform::WindowMode;

// Gives 0 when system is null or is not this class.
platform::WindowHandle MainWindowHandle(CSystemIntegration* system)
{
    auto* windows = dynamic_cast<CStandaloneApplicationWindows*>(system);
    return windows ? windows->GetWindowHandle() : 0;
}

CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool resizableFrame) : m_ResizableFrame(resizableFrame)
{
    // WindowProc answers the pump's window messages; each event source is a callback the pump
    // receives with itself as argument.
    m_Pump.SetWindowProc([this](platform::CMessagePump&) { return WindowProc(); });
    m_Pump.AddEventSource([this](platform::CMessagePump& pump) { PollSingleInstance(pump); });
    m_Pump.AddEventSource([](platform::CMessagePump&) {
        CChangedFiles::Instance().Look(platform::Clock::NowMs(), platform::MappedFile::LogCutShort());
    });
    // The desktop mode is the one of start-up for the whole run, as the system reports it now.
    if (m_Video.Acquire())
        m_HasDesktopMode = platform::CDisplay::GetDesktopMode(m_DesktopMode);
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows() = default;

bool CStandaloneApplicationWindows::Init()
{
    LoadIcon();
    // The subsystem is acquired again only when the constructor's attempt did not hold it; failing
    // again ends Init with the subsystem's error shown.
    if (!m_Video.IsHeld() && !m_Video.Acquire()) {
        TellNoDisplay(m_Video.GetError());
        return false;
    }
    // A headless driver the environment asks for runs the program on purpose (tests, tools).
    const std::string reason =
        platform::CVideoSubsystem::IsHeadlessAsked() ? std::string() : platform::CVideoSubsystem::NoDisplayReason();
    if (!reason.empty()) {
        TellNoDisplay(reason);
        return false;
    }
    return true;
}

// Without a display a program would run on unseen until killed: it says so and ends instead.
void CStandaloneApplicationWindows::TellNoDisplay(const std::string& reason)
{
    // Setting m_Stop as well keeps the message loop from running on with nothing shown.
    m_NoDisplay = true;
    m_Stop = true;
    diag::CLog::Instance().Print("app", diag::LogError, "no display to show the window on: %s", reason.c_str());
    // Without an application or a product name, the box is titled "zq".
    const std::wstring product = g_Application ? g_Application->GetProduct() : std::wstring();
    platform::ShowSystemMessageBox(product.empty() ? std::string("zq") : misc::WideToUtf8(product),
                                   "No display to show the window on (" + reason +
                                       "). On a machine without one, run the program under xvfb-run.");
}

void CStandaloneApplicationWindows::LoadIcon()
{
    // An executable here carries no icon resource: the game's data holds the picture instead.
    m_Icon.clear();
    CGamePack& pack = CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(kIconFile, &size);
    if (!data) {
        diag::CLog::Instance().Print("app", diag::LogInfo, "no window icon %s: the window keeps the default", kIconFile);
        return;
    }
    // The bytes are copied so the pack's data can be released at once; ApplyScreenMode sets the
    // icon from this copy.
    m_Icon.assign(data, data + size);
    pack.ReleaseFileData(data);
}

void CStandaloneApplicationWindows::Run()
{
    MessageLoop();
}

void CStandaloneApplicationWindows::Stop()
{
    m_Stop = true;
}

void CStandaloneApplicationWindows::Shutdown()
{
    // Nothing is torn down unless a window was made. The pump forgets the handle after the window
    // is destroyed, and only then are the guards released.
    if (!m_Window.IsCreated())
        return;
    m_Window.Destroy();
    m_Pump.SetMainWindow(0);
    m_SingleInstance.Release();
    m_DataFolder.Release();
}

bool CStandaloneApplicationWindows::CheckSingleInstance()
{
    // A static empty string, so that the reference has something living to bind to when there is
    // no application.
    static const std::wstring kNoProduct;
    const std::wstring& product = g_Application ? g_Application->GetProduct() : kNoProduct;
    if (product.empty())
        return true;
    // PollSingleInstance posts this message to the window when the guard reports a bring-to-front
    // request, and WindowProc then raises the window.
    m_NotifyMessage = platform::CMessagePump::RegisterMessage(L"Notify" + product);
    switch (m_SingleInstance.Acquire(product)) {
    case platform::CSingleInstance::AnotherInstance:
        // Another copy holds the guard: this one reports that it handed over and does not run on.
        m_HandedOver = true;
        return false;
    case platform::CSingleInstance::Unavailable:
        // The data folder's lock is the one guard left against a copy on the same saves.
        diag::CLog::Instance().Print("app", diag::LogWarning, "no single-instance guard: other copies may run");
        break;
    case platform::CSingleInstance::Acquired:
        break;
    }
    // Even with the guard held, the data folder's lock can still end the run.
    return HoldDataFolder(product);
}

// The first copy on the data folder cannot be asked to come to the front from another session: the
// second one says why it ends.
bool CStandaloneApplicationWindows::HoldDataFolder(const std::wstring& product)
{
    // From CheckSingleInstance this is reached only with a non-empty product, which needs
    // g_Application to be set.
    const std::wstring folder = g_Application->GetAppDataFolder();
    // With no data folder there is nothing to lock, and the copy runs on.
    if (folder.empty())
        return true;
    switch (m_DataFolder.Hold(misc::WideToUtf8(folder))) {
    case platform::CFolderHold::HeldElsewhere:
        diag::CLog::Instance().PrintW("app", diag::LogError, L"another copy runs on %ls: this one ends",
                                      folder.c_str());
        platform::ShowSystemMessageBox(misc::WideToUtf8(product),
                                       "Another copy of the game runs on " + misc::WideToUtf8(folder) +
                                           " (in another session). This one ends, so that neither saves over "
                                           "what the other plays.");
        return false;
    case platform::CFolderHold::Unavailable:
        // The game runs on, but the player is to know that nothing keeps a second copy off the saves.
        diag::CLog::Instance().PrintW("app", diag::LogWarning, L"no guard on %ls: other copies may use it",
                                      folder.c_str());
        platform::ShowSystemMessageBox(misc::WideToUtf8(product),
                                       "The game cannot lock its saves in " + misc::WideToUtf8(folder) + " (" +
                                           m_DataFolder.GetError() +
                                           "). It runs, but another copy started on the same saves would not be "
                                           "kept out: play in one copy at a time, so that neither saves over the "
                                           "other.");
        return true;
    case platform::CFolderHold::Held:
        break;
    }
    return true;
}

void CStandaloneApplicationWindows::PollSingleInstance(platform::CMessagePump& pump)
{
    // m_NotifyMessage stays 0 when no product was registered, and then nothing is posted.
    if (m_SingleInstance.PollBringToFront() && m_NotifyMessage != 0)
        pump.PostMessage(m_Window.GetHandle(), m_NotifyMessage, 0, 0);
}

void CStandaloneApplicationWindows::RunLoop()
{
    MessageLoop();
}

void CStandaloneApplicationWindows::Quit()
{
    m_Quit = true;
}

void CStandaloneApplicationWindows::MessageLoop()
{
    // The pump's loop is given both flags, and each round of it ticks the application and then
    // renders.
    m_Pump.RunLoop(m_Stop, m_Quit, [] {
        TickApplication();
        RenderApplication();
    });
}

platform::LResult CStandaloneApplicationWindows::WindowProc()
{
    const platform::Message message = m_Pump.GetCurrentMessage();
    // Messages with no window, or for another window, get default handling.
    if (message.window == 0 || message.window != m_Window.GetHandle())
        return DefaultMessageHandler();
    switch (message.msg) {
    case platform::WM_PAINT:
        RenderApplication();
        return 0;
    case platform::WM_ERASEBKGND:
        // Returning 1 reports the background as erased, so it is not cleared before the next
        // render.
        return 1;
    default:
        break;
    }
    // The notify message does not return here: after raising the window it goes on to the
    // application's handler as well.
    if (m_NotifyMessage != 0 && message.msg == m_NotifyMessage) {
        // Another copy was started: this one comes to the front instead.
        diag::CLog::Instance().Print("app", diag::LogInfo, "another copy was started: coming to the front");
        if (m_Window.IsMinimized())
            m_Window.Restore();
        m_Window.Raise();
    }
    if (!g_Application)
        return DefaultMessageHandler();
    return g_Application->HandleMessage();
}

bool CStandaloneApplicationWindows::ApplyScreenMode(bool fullscreen, bool, int width, int height)
{
    // Full screen wins; otherwise the frame kind chosen at construction decides between resizable
    // and fixed.
    const WindowMode mode = fullscreen ? WindowMode::FullScreen
                            : m_ResizableFrame ? WindowMode::WindowedResizable
                                               : WindowMode::Windowed;
    // Suppose a 1920x1040 work area at (0, 0) and 1280x720 asked for, with frame edges left 8,
    // right 8, top 31 and bottom 8. The outer size is then 1296x759, so x = 960 - 648 = 312 and y
    // = 520 - 379 = 141, and the client corner lands at (320, 172).
    misc::Rect<int> outer(0, 0, width, height);
    int x = 0;
    int y = 0;
    if (!fullscreen) {
        // Centred in the work area, frame included.
        AdjustWindowArea(outer);
        misc::Rect<int> work;
        if (platform::CDisplay::GetWorkArea(work)) {
            x = work.width / 2 + work.x - outer.width / 2;
            y = work.height / 2 + work.y - outer.height / 2;
        }
    }
    // Before the window exists the frame counts as zero, so a first placement ignores it;
    // CentreIfOffWorkArea corrects this after creation.
    const platform::WindowFrame frame = m_Window.GetFrame();

    if (m_Window.IsCreated()) {
        const bool wasFullscreen = m_Window.GetMode() == WindowMode::FullScreen;
        // When SetMode fails, neither topmost nor position is touched.
        if (!m_Window.SetMode(mode, width, height))
            return false;
        // Full screen is kept on top; going back to windowed drops topmost.
        m_Window.SetTopmost(fullscreen);
        // Only leaving full screen centres the window again; otherwise it keeps its place, unless
        // part of it would be off the work area there.
        if (wasFullscreen && !fullscreen)
            m_Window.SetPosition(x + frame.left, y + frame.top);
        else if (!fullscreen)
            CentreIfOffWorkArea();
        return true;
    }

    CPlatformWindow::Params params;
    params.title = g_Application ? g_Application->GetWindowTitle() : std::wstring();
    params.x = x + frame.left;
    params.y = y + frame.top;
    params.width = width;
    params.height = height;
    params.mode = mode;
    params.topmost = fullscreen;
    // The renderer's device draws into the window with OpenGL.
    params.openGl = true;
    if (!m_Window.Create(params)) {
        // A failed creation is handled like a missing display: it logs, shows the box and stops
        // the loop.
        TellNoDisplay("the window cannot be made: " + m_Window.GetError());
        return false;
    }
    if (!m_Icon.empty())
        m_Window.SetIcon(m_Icon.data(), m_Icon.size());
    // The pump is told the handle only once the window exists.
    m_Pump.SetMainWindow(m_Window.GetHandle());
    // It was placed before the window manager had framed it.
    if (!fullscreen)
        CentreIfOffWorkArea();
    return true;
}

// Rebuilds the outer rectangle from the client corner and size plus the frame. It returns when
// that rectangle lies wholly inside the work area; otherwise it centres the window the way
// ApplyScreenMode does. Positions are those of the client corner, so the frame's left and top
// edges are added back.
void CStandaloneApplicationWindows::CentreIfOffWorkArea()
{
    misc::Rect<int> work;
    if (!platform::CDisplay::GetWorkArea(work))
        return;
    const platform::WindowFrame frame = m_Window.GetFrame();
    const misc::Vector<int> client = m_Window.GetPosition();
    const misc::Vector<int> size = m_Window.GetClientSize();
    const misc::Rect<int> outer(client.x - frame.left, client.y - frame.top, size.x + frame.left + frame.right,
                                size.y + frame.top + frame.bottom);
    // An outer rectangle touching the work area's edges still counts as inside; one pixel past the
    // right or bottom edge does not.
    if (outer.x >= work.x && outer.y >= work.y && outer.x + outer.width <= work.x + work.width &&
        outer.y + outer.height <= work.y + work.height)
        return;
    m_Window.SetPosition(work.width / 2 + work.x - outer.width / 2 + frame.left,
                         work.height / 2 + work.y - outer.height / 2 + frame.top);
}

bool CStandaloneApplicationWindows::GetDesktopResolution(int& width, int& height)
{
    // Both come out as 0 when the constructor could not read the desktop mode.
    width = m_HasDesktopMode ? m_DesktopMode.width : 0;
    height = m_HasDesktopMode ? m_DesktopMode.height : 0;
    return m_HasDesktopMode;
}

platform::Message& CStandaloneApplicationWindows::GetCurrentMessage()
{
    return m_Pump.GetCurrentMessage();
}

platform::LResult CStandaloneApplicationWindows::DefaultMessageHandler()
{
    return m_Pump.DefaultMessageHandler();
}

void CStandaloneApplicationWindows::GetClientArea(misc::Rect<int>& area)
{
    area = m_Window.GetClientArea();
}

void CStandaloneApplicationWindows::AdjustWindowArea(misc::Rect<int>& area)
{
    // The window manager tells the frame only once a window exists; before that it counts as none.
    const platform::WindowFrame frame = m_Window.GetFrame();
    // A window not yet created adds nothing here, so the area stays as given.
    area.width += frame.left + frame.right;
    area.height += frame.top + frame.bottom;
}

void CStandaloneApplicationWindows::GetDesktopWorkArea(misc::Rect<int>& area)
{
    // Only the size is kept, with the origin at (0, 0). Without a work area the desktop mode's
    // size is used, which is 0x0 if that mode was never read.
    misc::Rect<int> work;
    if (platform::CDisplay::GetWorkArea(work))
        area = misc::Rect<int>(0, 0, work.width, work.height);
    else
        area = misc::Rect<int>(0, 0, m_DesktopMode.width, m_DesktopMode.height);
}

void CStandaloneApplicationWindows::ScreenToClientPoint(misc::Vector<int>& point)
{
    point = m_Window.ScreenToClient(point);
}

void CStandaloneApplicationWindows::ClientToScreenPoint(misc::Vector<int>& point)
{
    point = m_Window.ClientToScreen(point);
}

void CStandaloneApplicationWindows::SetMousePos(const misc::Vector<int>& point)
{
    m_Window.SetMousePos(point);
}

void CStandaloneApplicationWindows::GetMousePos(misc::Vector<int>& point)
{
    point = m_Window.GetMousePos();
}

void CStandaloneApplicationWindows::SetCursorKind(int kind, bool apply)
{
    // The kind is stored either way; without apply it shows at the next ShowSystemCursor(true).
    m_CursorKind = kind;
    if (apply)
        ShowSystemCursor(true);
}

void CStandaloneApplicationWindows::ShowSystemCursor(bool show)
{
    // The kind is selected before the cursor is shown; hiding leaves the selection as it was.
    if (show)
        m_Cursors.Select(m_CursorKind);
    platform::CSystemCursor::Show(show);
    m_SystemCursorVisible = show;
}

misc::Vector<float> CStandaloneApplicationWindows::GetDpiScale()
{
    // SDL reports no display scale for ordinary windows here: sizes are in display pixels.
    return misc::Vector<float>(1.0f, 1.0f);
}

} // namespace zq::core
