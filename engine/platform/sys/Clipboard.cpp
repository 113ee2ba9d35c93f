/*
 * Wraps SDL's clipboard text calls. Each one first checks that SDL's video subsystem is
 * initialised, so until it is, every call fails without reaching SDL.
 */
#include "engine/platform/sys/Clipboard.h"

#include <SDL.h>

namespace zq::platform {

bool IsClipboardAvailable()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool ClipboardHasText()
{
    return IsClipboardAvailable() && SDL_HasClipboardText() == SDL_TRUE;
}

bool GetClipboardText(std::string& text)
{
    if (!ClipboardHasText())
        return false;
    char* data = SDL_GetClipboardText();
    if (!data)
        return false;
    // The text is copied into the caller's string before SDL_free releases SDL's buffer.
    text = data;
    SDL_free(data);
    return true;
}

bool SetClipboardText(const std::string& text)
{
    return IsClipboardAvailable() && SDL_SetClipboardText(text.c_str()) == 0;
}

} // namespace zq::platform
