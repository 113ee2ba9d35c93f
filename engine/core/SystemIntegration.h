#pragma once

#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"
#include "engine/platform/win/Message.h"

namespace zq::core {

// What the application needs of the platform it runs on: the main window, the message loop, the
// single-instance guard, coordinate conversions and the system cursor. CStandaloneApplicationWindows
// is the one for a stand-alone program; tests give the application a fake. Main thread only.
class CSystemIntegration {
public:
    virtual ~CSystemIntegration();

    // Prepares the platform for a main window; false when it cannot have one.
    virtual bool Init() = 0;
    // True once the program was found to have no display to show its window on (it said so and
    // stopped): it should end with a failure.
    virtual bool HasNoDisplay() const { return false; }
    // Runs the message loop until Stop.
    virtual void Run() = 0;
    // Ends every running loop, for good.
    virtual void Stop() = 0;
    // Destroys the main window and gives up the single-instance guard.
    virtual void Shutdown() = 0;
    // False when another copy of the product runs, on this session's guard or on the data folder.
    virtual bool CheckSingleInstance() = 0;
    // After CheckSingleInstance refused: true when the other copy runs in this session and has been
    // asked to come to the front (the start went to it), false when this copy was refused.
    virtual bool HandedOver() const { return false; }
    // Runs a nested message loop (a modal window) until Quit or Stop.
    virtual void RunLoop() = 0;
    // Ends the innermost loop running. A quit asked before a nested loop begins (a modal window
    // ended, then another opened in the same frame) is the loop's it was asked in: the nested loop
    // runs until a quit of its own, and the one it was asked in ends once the nested one returns.
    virtual void Quit() = 0;
    // Creates or restyles the main window with a client area of width x height. The colour depth is
    // not the window's concern.
    virtual bool ApplyScreenMode(bool fullscreen, bool bits32, int width, int height) = 0;
    // The desktop's size when the platform object was made; false when it was not known.
    virtual bool GetDesktopResolution(int& width, int& height) = 0;
    // The record of the message being handled; its result is what the window procedure returns.
    virtual platform::Message& GetCurrentMessage() = 0;
    // The default processing of the current message; the result is stored in its record as well.
    virtual platform::LResult DefaultMessageHandler() = 0;
    // (0, 0, client width, client height) of the main window.
    virtual void GetClientArea(misc::Rect<int>& area) = 0;
    // Replaces the size by the window size whose client area has that size.
    virtual void AdjustWindowArea(misc::Rect<int>& area) = 0;
    // (0, 0, width, height) of the desktop without panels and docks.
    virtual void GetDesktopWorkArea(misc::Rect<int>& area) = 0;
    virtual void ScreenToClientPoint(misc::Vector<int>& point) = 0;
    virtual void ClientToScreenPoint(misc::Vector<int>& point) = 0;
    // The mouse pointer in screen coordinates.
    virtual void SetMousePos(const misc::Vector<int>& point) = 0;
    virtual void GetMousePos(misc::Vector<int>& point) = 0;
    // 0 arrow, 1 hand, 2 text beam, 3 wait; with apply the cursor is shown at once.
    virtual void SetCursorKind(int kind, bool apply) = 0;
    virtual int GetCursorKind() const = 0;
    // Shows the cursor of the stored kind, or no cursor.
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool IsSystemCursorVisible() const = 0;
    // Window pixels per logical pixel of the display (the DPI setting over 96), per axis; windowed
    // sizes are multiplied by it.
    virtual misc::Vector<float> GetDpiScale() = 0;

protected:
    // One frame step of the process-wide application: its tick, its render.
    static void TickApplication();
    static void RenderApplication();
};

} // namespace zq::core
