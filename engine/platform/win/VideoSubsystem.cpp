#include "engine/platform/win/VideoSubsystem.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <cstdlib>
#include <strings.h>

namespace zq::platform {

bool IsHeadlessVideoDriver(const char* driver)
{
    return driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

bool CVideoSubsystem::Acquire()
{
    if (m_Held)
        return true;
    // A click on a window that has not the focus gives it the focus and is a click as well, as for
    // every other program on the desktop; SDL would drop it by default. The environment may still
    // say otherwise (SDL_MOUSE_FOCUS_CLICKTHROUGH=0).
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_Error = SDL_GetError();
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot start video: %s", m_Error.c_str());
        return false;
    }
    m_Error.clear();
    m_Held = true;
    return true;
}

void CVideoSubsystem::Release()
{
    if (!m_Held)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_Held = false;
}

bool CVideoSubsystem::IsRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool CVideoSubsystem::IsHeadlessAsked()
{
    return IsHeadlessVideoDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER));
}

std::string CVideoSubsystem::NoDisplayReason()
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (IsHeadlessVideoDriver(asked))
        return std::string("the video driver ") + asked + " is asked for";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named = (x11 && *x11) || (wayland && *wayland);
    if (IsRunning() && !IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver()))
        return std::string();
    if (!named)
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (IsRunning())
        return "the display that DISPLAY or WAYLAND_DISPLAY names cannot be opened";
    return std::string();
}

} // namespace zq::platform
