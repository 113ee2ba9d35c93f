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
    // Empty while video runs on a display, or on a headless driver the environment asked for
    // (SDL_VIDEODRIVER); otherwise why there is none. SDL falls back to its offscreen driver when no
    // display can be opened, and a program would then run on in a window nobody sees.
    static std::string NoDisplayReason();

private:
    bool m_Held = false;
    std::string m_Error;
};

} // namespace zq::platform
