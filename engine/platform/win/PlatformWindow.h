#pragma once

#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"
#include "engine/platform/win/Message.h"
#include "engine/platform/win/VideoSubsystem.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::platform {

enum class WindowMode
{
    Windowed,          // caption, system menu, minimise box
    WindowedResizable, // the windowed frame, resizable, with a maximise box
    FullScreen,        // no frame, the display switched to the window's size
};

// The thickness of the frame the window manager puts around the client area.
struct WindowFrame
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A top-level window over SDL. Positions and sizes are those of the client area; the frame, when
// the window manager reports one, is added by the caller where it matters (GetFrame).
class CPlatformWindow
{
public:
    struct Params
    {
        std::wstring title;
        int x = 0; // client origin in screen coordinates; ignored in full screen
        int y = 0;
        int width = 640; // client size; in full screen also the display mode asked for
        int height = 480;
        WindowMode mode = WindowMode::Windowed;
        bool openGl = false; // the window will get an OpenGL context
        bool visible = true;
        bool topmost = false;
    };

    CPlatformWindow() = default;
    ~CPlatformWindow();
    CPlatformWindow(const CPlatformWindow&) = delete;
    CPlatformWindow& operator=(const CPlatformWindow&) = delete;

    // False, with a log line, when SDL cannot start video or make the window; a window that
    // exists already is destroyed first. A visible windowed window under a window manager returns
    // once the manager has told its frame (GetFrame), or has had a fifth of a second to.
    bool Create(const Params& params);
    void Destroy();
    bool IsCreated() const { return m_Window != nullptr; }

    // The window's handle (its SDL window id); 0 before it exists.
    WindowHandle GetHandle() const;
    SDL_Window* GetSdlWindow() const { return m_Window; }
    static SDL_Window* FromHandle(WindowHandle handle);
    // The client size as the display server has it. SDL's own numbers for a full-screen window are
    // what it asked for, which no window manager may have carried out; (0, 0) for no window.
    static misc::Vector<int> GetRealClientSize(SDL_Window* window);

    // The Windows style of the mode: popup and visible, plus the frame bits of the windowed modes.
    static uint32_t GetStyle(WindowMode mode);
    WindowMode GetMode() const { return m_Mode; }
    // Why the last Create failed, as video or SDL said.
    const std::string& GetError() const { return m_Error; }

    // Restyles the window. Full screen switches the display to the mode closest to width x height;
    // the windowed modes give the client area that size and keep the window's top-left corner (and
    // return once the window manager has told the frame, as Create does).
    bool SetMode(WindowMode mode, int width, int height);
    bool SetClientSize(int width, int height);
    bool SetPosition(int x, int y);
    // Keeps the window above every other one, or stops doing so.
    bool SetTopmost(bool topmost);
    void SetTitle(const std::wstring& title);
    // The window's icon from a BMP picture in memory (32-bit with alpha, or any depth SDL reads);
    // false when there is no window, and with a log line when the bytes are no picture or claim
    // more than they hold (CBmpPicture checks them first): the window then keeps the icon it had.
    // Drivers without icons (offscreen) take it silently; GetIconSize tells what was set, (0, 0) for
    // none.
    bool SetIcon(const void* bmp, std::size_t size);
    misc::Vector<int> GetIconSize() const { return m_IconSize; }

    misc::Vector<int> GetPosition() const;
    // The size the window really has (GetRealClientSize).
    misc::Vector<int> GetClientSize() const;
    // (0, 0, client width, client height).
    misc::Rect<int> GetClientArea() const;
    // Zero when the window manager does not say (full screen, headless drivers).
    WindowFrame GetFrame() const;

    void Show();
    void Hide();
    bool IsVisible() const;
    void Minimize();
    void Restore();
    bool IsMinimized() const;
    // Brings the window in front of the others and gives it the input focus.
    void Raise();

    misc::Vector<int> ScreenToClient(const misc::Vector<int>& point) const;
    misc::Vector<int> ClientToScreen(const misc::Vector<int>& point) const;

    // The mouse pointer in screen coordinates (GetCursorPos). Video drivers that cannot read the
    // pointer outside their windows report it relative to this window.
    misc::Vector<int> GetMousePos() const;
    // Moves the pointer to a point in screen coordinates (SetCursorPos); false when the driver
    // cannot move it.
    bool SetMousePos(const misc::Vector<int>& point);

private:
    // Full screen with no window manager: nobody carries out SDL's request, so the window covers its
    // display by itself.
    void CoverDisplayWithoutWindowManager();
    void WaitForFrame();

    CVideoSubsystem m_Video;
    SDL_Window* m_Window = nullptr;
    WindowMode m_Mode = WindowMode::Windowed;
    misc::Vector<int> m_IconSize{0, 0};
    std::string m_Error;
};

} // namespace zq::platform
