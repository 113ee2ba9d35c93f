/*
 * Turns SDL mouse capture on and off, answering false without calling SDL while video is not
 * started.
 */
#include "engine/platform/win/Mouse.h"

#include <SDL.h>

namespace zq::platform {

bool CMouse::Capture()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_CaptureMouse(SDL_TRUE) == 0;
}

bool CMouse::ReleaseCapture()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_CaptureMouse(SDL_FALSE) == 0;
}

} // namespace zq::platform
