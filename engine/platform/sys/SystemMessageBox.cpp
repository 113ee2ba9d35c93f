#include "engine/platform/sys/SystemMessageBox.h"

#include "engine/platform/win/VideoSubsystem.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace zq::platform {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool HasDisplay()
{
    if (IsHeadlessVideoDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER)) || IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver()))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

} // namespace

bool ShowSystemMessageBox(const std::string& caption, const std::string& text)
{
    if (HasDisplay() &&
        SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr) == 0)
        return true;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return false;
}

} // namespace zq::platform
