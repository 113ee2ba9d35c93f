#include "engine/platform/win/VideoSubsystem.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace zq::platform {

bool CVideoSubsystem::Acquire()
{
    if (m_Held)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot start video: %s", SDL_GetError());
        return false;
    }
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

} // namespace zq::platform
