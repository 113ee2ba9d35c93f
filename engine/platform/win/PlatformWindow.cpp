/*
 * Wraps one SDL window for the engine. Create takes video through m_Video, builds SDL flags from
 * Params and makes the window, and Destroy undoes both, so a failed Create leaves video released.
 * After a full-screen request the native backend is asked whether a window manager exists; without
 * one, the window moves itself over its display. Visible windowed windows wait briefly for the
 * manager to report the frame thickness. Sizes come from the display server in full screen and
 * from SDL otherwise, and client and screen points differ by the window's position.
 */
#include "engine/platform/win/PlatformWindow.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/win/BmpPicture.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/NativeWindow.h"

#include <cstring>
#include <string>

namespace zq::platform {

namespace {

// Called only after SDL video has started, since GetMousePos checks that first; a null driver name
// counts as no.
bool DriverReadsGlobalPointer()
{
    // Only some drivers can read the pointer outside their windows; the others answer
    // SDL_GetGlobalMouseState with window coordinates.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0 ||
                      std::strcmp(driver, "cocoa") == 0);
}

} // namespace

CPlatformWindow::~CPlatformWindow()
{
    Destroy();
}

bool CPlatformWindow::Create(const Params& params)
{
    // Destroying first means a second Create never keeps the old window, and video is released and
    // taken again rather than held twice.
    Destroy();
    if (!m_Video.Acquire()) {
        m_Error = m_Video.GetError();
        return false;
    }
    m_Error.clear();

    // Example: a visible resizable OpenGL window gets SHOWN, OPENGL and RESIZABLE; full screen
    // adds FULLSCREEN and never RESIZABLE, since the mode is one value.
    Uint32 flags = params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (params.openGl)
        flags |= SDL_WINDOW_OPENGL;
    if (params.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (params.mode == WindowMode::WindowedResizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (params.mode == WindowMode::FullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    const bool full = params.mode == WindowMode::FullScreen;

    const std::string title = misc::WideToUtf8(params.title);
    // Full screen places the window at 0,0 and ignores Params x and y.
    m_Window = SDL_CreateWindow(title.c_str(), full ? 0 : params.x, full ? 0 : params.y, params.width,
                                params.height, flags);
    if (!m_Window) {
        m_Error = SDL_GetError();
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot create a %dx%d window: %s",
                                     params.width, params.height, m_Error.c_str());
        // Releasing video here leaves nothing held after a failed Create.
        m_Video.Release();
        return false;
    }
    m_Mode = params.mode;
    // Hidden windowed windows skip the wait, so Create returns at once for them.
    if (full)
        CoverDisplayWithoutWindowManager();
    else if (params.visible)
        WaitForFrame();
    return true;
}

void CPlatformWindow::WaitForFrame()
{
    // Any frame thickness above zero means the manager has already told it, so there is nothing to
    // wait for.
    const WindowFrame known = GetFrame();
    if (known.left + known.top + known.right + known.bottom > 0)
        return;
    // With no backend or no window manager, no frame will ever be reported, so waiting would only
    // cost the full timeout.
    CNativeWindow* native = CNativeWindow::Get();
    if (!native || !native->HasWindowManager(m_Window))
        return;
    // The window manager frames the window as it maps it, and says how thick the frame is in a
    // property of the window that SDL reads with the events: a moment after the window shows. A
    // manager that never says leaves the window without a known frame after a fifth of a second.
    for (int i = 0; i < 40; ++i) {
        // Pumping lets SDL read the frame property as it arrives; 40 tries of 5 ms make the fifth
        // of a second.
        SDL_PumpEvents();
        const WindowFrame frame = GetFrame();
        if (frame.left + frame.top + frame.right + frame.bottom > 0)
            return;
        SDL_Delay(5);
    }
    diag::CLog::Instance().Print("platform", diag::LogInfo, "the window manager does not tell the window's frame");
}

void CPlatformWindow::Destroy()
{
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    // Resetting the icon size lets GetIconSize report (0, 0) once the window is gone.
    m_IconSize = misc::Vector<int>(0, 0);
    m_Video.Release();
}

bool CPlatformWindow::SetIcon(const void* bmp, std::size_t size)
{
    if (!m_Window || !bmp || size == 0)
        return false;
    std::string reason;
    SDL_Surface* icon = CBmpPicture::Load(bmp, size, reason);
    if (!icon) {
        diag::CLog::Instance().Print("platform", diag::LogWarning, "the window icon is no picture: %s",
                                     reason.c_str());
        return false;
    }
    // SDL copies the pixels for the window manager.
    SDL_SetWindowIcon(m_Window, icon);
    // The size is read from the surface before it is freed on the next line.
    m_IconSize = misc::Vector<int>(icon->w, icon->h);
    SDL_FreeSurface(icon);
    return true;
}

WindowHandle CPlatformWindow::GetHandle() const
{
    // SDL window ids start at 1, so 0 stands for no window.
    return m_Window ? SDL_GetWindowID(m_Window) : 0;
}

SDL_Window* CPlatformWindow::FromHandle(WindowHandle handle)
{
    // Checking video first makes any handle give null after video has stopped, instead of an SDL
    // lookup.
    return handle != 0 && SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(handle) : nullptr;
}

uint32_t CPlatformWindow::GetStyle(WindowMode mode)
{
    // Example: WindowedResizable gives WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU,
    // WS_MINIMIZEBOX, WS_THICKFRAME and WS_MAXIMIZEBOX, that is 0x90CF0000; Windowed gives
    // 0x90CA0000; FullScreen gives 0x90000000.
    const uint32_t popup = WS_POPUP | WS_VISIBLE;
    const uint32_t windowed = popup | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    switch (mode) {
    case WindowMode::FullScreen:
        return popup;
    case WindowMode::Windowed:
        return windowed;
    case WindowMode::WindowedResizable:
        return windowed | WS_THICKFRAME | WS_MAXIMIZEBOX;
    }
    // Only a value outside the enum reaches here, and it gets the windowed style.
    return windowed;
}

bool CPlatformWindow::SetMode(WindowMode mode, int width, int height)
{
    if (!m_Window)
        return false;
    if (mode == WindowMode::FullScreen) {
        // Only width and height are set; the zero refresh rate and format leave those choices to
        // SDL.
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        // The display mode is set before the switch so that the switch uses it; on failure m_Mode
        // keeps its old value.
        if (SDL_SetWindowDisplayMode(m_Window, &wanted) != 0 ||
            SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) != 0) {
            diag::CLog::Instance().Print("platform", diag::LogError, "cannot switch to full screen %dx%d: %s",
                                         width, height, SDL_GetError());
            return false;
        }
        m_Mode = mode;
        CoverDisplayWithoutWindowManager();
        return true;
    }
    // Leaving full screen comes before the border and resize settings are changed.
    if (SDL_SetWindowFullscreen(m_Window, 0) != 0) {
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot leave full screen: %s",
                                     SDL_GetError());
        return false;
    }
    SDL_SetWindowBordered(m_Window, SDL_TRUE);
    SDL_SetWindowResizable(m_Window, mode == WindowMode::WindowedResizable ? SDL_TRUE : SDL_FALSE);
    m_Mode = mode;
    // SetClientSize rejects a zero or negative size, and by then m_Mode has already changed.
    if (!SetClientSize(width, height))
        return false;
    // A window made in full screen gets its first frame now.
    WaitForFrame();
    return true;
}

bool CPlatformWindow::SetClientSize(int width, int height)
{
    if (!m_Window || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(m_Window, width, height);
    return true;
}

bool CPlatformWindow::SetPosition(int x, int y)
{
    if (!m_Window)
        return false;
    SDL_SetWindowPosition(m_Window, x, y);
    return true;
}

bool CPlatformWindow::SetTopmost(bool topmost)
{
    if (!m_Window)
        return false;
    SDL_SetWindowAlwaysOnTop(m_Window, topmost ? SDL_TRUE : SDL_FALSE);
    return true;
}

void CPlatformWindow::SetTitle(const std::wstring& title)
{
    if (m_Window)
        SDL_SetWindowTitle(m_Window, misc::WideToUtf8(title).c_str());
}

misc::Vector<int> CPlatformWindow::GetPosition() const
{
    misc::Vector<int> p;
    if (m_Window)
        SDL_GetWindowPosition(m_Window, &p.x, &p.y);
    return p;
}

// Does nothing when there is no backend, when a window manager exists to carry out SDL's request,
// or when the display's bounds cannot be read.
void CPlatformWindow::CoverDisplayWithoutWindowManager()
{
    CNativeWindow* native = CNativeWindow::Get();
    SDL_Rect bounds;
    if (!native || native->HasWindowManager(m_Window) ||
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_Window), &bounds) != 0)
        return;
    // Example: a 1920x1080 display at 0,0 makes the client rectangle 0,0,1920,1080 in screen
    // coordinates.
    const misc::Rect<int> area(bounds.x, bounds.y, bounds.w, bounds.h);
    const bool placed = native->MoveResize(m_Window, area);
    diag::CLog::Instance().Print("platform", placed ? diag::LogInfo : diag::LogWarning,
                                 "full screen without a window manager: %s %dx%d at %d,%d",
                                 placed ? "the window covers the display" : "cannot place the window on the display",
                                 area.width, area.height, area.x, area.y);
}

misc::Vector<int> CPlatformWindow::GetRealClientSize(SDL_Window* window)
{
    misc::Vector<int> size;
    if (!window)
        return size;
    // A windowed window's numbers follow the server's own reports; only full screen is taken on
    // trust.
    CNativeWindow* native = CNativeWindow::Get();
    // The backend's size is used only when it answers; otherwise SDL's numbers are returned.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && native && native->GetClientSize(window, size))
        return size;
    SDL_GetWindowSize(window, &size.x, &size.y);
    return size;
}

misc::Vector<int> CPlatformWindow::GetClientSize() const
{
    return GetRealClientSize(m_Window);
}

misc::Rect<int> CPlatformWindow::GetClientArea() const
{
    const misc::Vector<int> size = GetClientSize();
    return misc::Rect<int>(0, 0, size.x, size.y);
}

WindowFrame CPlatformWindow::GetFrame() const
{
    WindowFrame frame;
    // SDL fills top, left, bottom and right in that order; on failure all four read as zero, which
    // WaitForFrame takes as not yet known.
    if (!m_Window ||
        SDL_GetWindowBordersSize(m_Window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return WindowFrame();
    return frame;
}

void CPlatformWindow::Show()
{
    if (m_Window)
        SDL_ShowWindow(m_Window);
}

void CPlatformWindow::Hide()
{
    if (m_Window)
        SDL_HideWindow(m_Window);
}

bool CPlatformWindow::IsVisible() const
{
    return m_Window && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) != 0;
}

void CPlatformWindow::Minimize()
{
    if (m_Window)
        SDL_MinimizeWindow(m_Window);
}

void CPlatformWindow::Restore()
{
    if (m_Window)
        SDL_RestoreWindow(m_Window);
}

bool CPlatformWindow::IsMinimized() const
{
    return m_Window && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED) != 0;
}

void CPlatformWindow::Raise()
{
    if (m_Window)
        SDL_RaiseWindow(m_Window);
}

misc::Vector<int> CPlatformWindow::ScreenToClient(const misc::Vector<int>& point) const
{
    // Positions are those of the client area, so a window at 100,50 turns screen point 130,70 into
    // client point 30,20.
    return point - GetPosition();
}

misc::Vector<int> CPlatformWindow::ClientToScreen(const misc::Vector<int>& point) const
{
    return point + GetPosition();
}

misc::Vector<int> CPlatformWindow::GetMousePos() const
{
    misc::Vector<int> p;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return p;
    // With no window, the global state is the only source, even on drivers that answer it with
    // window coordinates.
    if (DriverReadsGlobalPointer() || !m_Window) {
        SDL_GetGlobalMouseState(&p.x, &p.y);
        return p;
    }
    // These coordinates are window-relative, so this window's position is added to give screen
    // coordinates.
    SDL_GetMouseState(&p.x, &p.y);
    return ClientToScreen(p);
}

bool CPlatformWindow::SetMousePos(const misc::Vector<int>& point)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // The global warp is tried first; drivers without it fall back to a warp inside this window in
    // client coordinates, which reports no status, so true is returned.
    if (SDL_WarpMouseGlobal(point.x, point.y) == 0)
        return true;
    if (!m_Window)
        return false;
    const misc::Vector<int> client = ScreenToClient(point);
    SDL_WarpMouseInWindow(m_Window, client.x, client.y);
    return true;
}

} // namespace zq::platform
