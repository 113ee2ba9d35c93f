/*
 * Brings SDL's video subsystem up for the driver's lifetime, lists the first display's true-colour
 * modes and passes device creation to CGlDevice::Create. The constructor records whether the
 * subsystem started, so the destructor only quits what it started and a mode query without video
 * returns an empty list.
 */
#include "engine/platform/gfx/gl/GlDriver.h"

#include "engine/core/Log.h"
#include "engine/platform/gfx/gl/GlDevice.h"

#include <SDL.h>

namespace zq::platform::gfx {

CGlDriver::CGlDriver() : CGfxDriver(Backend::OpenGL)
{
    m_VideoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_VideoUp)
        diag::CLog::Instance().Print("graphics", diag::LogError, "video subsystem unavailable: %s",
                                     SDL_GetError());
}

CGlDriver::~CGlDriver()
{
    if (m_VideoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<DisplayMode> CGlDriver::OnQueryModes()
{
    std::vector<DisplayMode> modes;
    if (!m_VideoUp)
        return modes;
    // SDL reports failure as a negative count, which leaves the loop below without a pass.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        // True-colour modes only; a display that reports no format at all is taken as one.
        if (mode.format != SDL_PIXELFORMAT_UNKNOWN && SDL_BITSPERPIXEL(mode.format) < 24)
            continue;
        DisplayMode out;
        // Non-positive sizes become 0 rather than wrapping around in the unsigned cast; SDL uses a
        // refresh rate of 0 for an unspecified one.
        out.width = mode.w > 0 ? static_cast<uint32_t>(mode.w) : 0;
        out.height = mode.h > 0 ? static_cast<uint32_t>(mode.h) : 0;
        out.refreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 0;
        // Every mode kept is reported in this one 32-bit format, whatever SDL listed.
        out.format = D3DFMT_X8R8G8B8;
        modes.push_back(out);
    }
    return modes;
}

Result CGlDriver::OnCreateDevice(SDL_Window* window, const PresentParameters& params,
                                 std::unique_ptr<CGfxDevice>& device)
{
    return CGlDevice::Create(window, params, device);
}

} // namespace zq::platform::gfx
