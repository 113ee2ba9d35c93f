/*
 * Answers queries about display index 0 through SDL. Each query first checks that SDL video is
 * initialised and otherwise logs the failing query by name. SDL's modes are reduced to
 * DisplayMode's four numbers.
 */
#include "engine/platform/win/Display.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>

namespace zq::platform {

namespace {

DisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    DisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    // Bytes a pixel times 8, not the format's colour depth, so a padded 24-bit format counts as
    // 32.
    out.bitsPerPixel = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8;
    out.refreshRate = mode.refresh_rate;
    return out;
}

bool VideoRunning(const char* what)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    diag::CLog::Instance().Print("platform", diag::LogError, "%s: video is not running", what);
    return false;
}

} // namespace

bool CDisplay::GetDesktopMode(DisplayMode& out)
{
    if (!VideoRunning("desktop mode"))
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot read the desktop mode: %s",
                                     SDL_GetError());
        return false;
    }
    out = FromSdl(mode);
    return true;
}

bool CDisplay::GetWorkArea(misc::Rect<int>& out)
{
    if (!VideoRunning("work area"))
        return false;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
        diag::CLog::Instance().Print("platform", diag::LogError, "cannot read the work area: %s",
                                     SDL_GetError());
        return false;
    }
    out = misc::Rect<int>(r.x, r.y, r.w, r.h);
    return true;
}

std::vector<DisplayMode> CDisplay::GetDisplayModes()
{
    std::vector<DisplayMode> modes;
    if (!VideoRunning("display modes"))
        return modes;
    // A negative count, SDL's error, leaves the loop unrun and the list empty; a mode that fails
    // to read is skipped.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        const DisplayMode m = FromSdl(mode);
        // Modes that SDL keeps apart by a detail DisplayMode drops, such as two pixel formats of
        // the same byte size, come out equal and are kept once, in the order SDL lists them.
        if (std::find(modes.begin(), modes.end(), m) == modes.end())
            modes.push_back(m);
    }
    return modes;
}

void CDisplay::KeepDisplayAwake(bool awake)
{
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace zq::platform
