#pragma once

#include <string>

namespace zq::platform {

// SDL's drivers that show nothing: the tests and the headless tools ask for them by name.
bool IsHeadlessVideoDriver(const char* driver);

// Holds SDL's video subsystem (and with it the event subsystem) initialised for as long as the
// object lives. SDL counts the holders, so windows and the platform object each hold their own.
class CVideoSubsystem
{
public:
    CVideoSubsystem() = default;
    ~CVideoSubsystem() { Release(); }
    CVideoSubsystem(const CVideoSubsystem&) = delete;
    CVideoSubsystem& operator=(const CVideoSubsystem&) = delete;

    // False, with a log line, when SDL cannot start video (no display and no headless driver). The
    // click that brings the focus to a window reaches it as any click does.
    bool Acquire();
    void Release();
    bool IsHeld() const { return m_Held; }
    // SDL's reason when Acquire failed last.
    const std::string& GetError() const { return m_Error; }

    static bool IsRunning();
    // Whether the environment asks for a driver that shows nothing (SDL_VIDEODRIVER): the tests and
    // the headless tools run so on purpose.
    static bool IsHeadlessAsked();
    // The one rule for whether anything can be shown on a screen, for the windows and the message
    // boxes alike: empty when it can, otherwise why not. Nothing can on a headless driver, asked for
    // or one SDL fell back to when no display could be opened (a program would then run on in a
    // window nobody sees). Before video runs, a display is taken to be there when DISPLAY or
    // WAYLAND_DISPLAY names one.
    static std::string NoDisplayReason();

private:
    bool m_Held = false;
    std::string m_Error;
};

} // namespace zq::platform
