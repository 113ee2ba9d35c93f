/*
 * Chooses and builds a graphics driver backend, and does the backend-independent half of a driver:
 * the mode list, capabilities and the checks before device creation. Each backend supplies its
 * modes, its devices and its largest texture size through the On hooks, and this code filters and
 * validates around them. GetAdapterModeCount must run before EnumAdapterModes, because enumeration
 * indexes the list that the last count built.
 */
#include "engine/platform/gfx/GfxDriver.h"

#include "engine/platform/gfx/gl/GlDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

namespace zq::platform::gfx {

namespace {

// Process-wide default, OpenGL until SetDefaultBackend changes it.
Backend g_DefaultBackend = Backend::OpenGL;

} // namespace

std::unique_ptr<CGfxDriver> CGfxDriver::Create()
{
    return Create(g_DefaultBackend);
}

std::unique_ptr<CGfxDriver> CGfxDriver::Create(Backend backend)
{
    if (backend == Backend::Recording)
        return std::make_unique<CRecordingDriver>();
    // Any backend other than Recording gets the GL driver.
    return std::make_unique<CGlDriver>();
}

void CGfxDriver::SetDefaultBackend(Backend backend)
{
    g_DefaultBackend = backend;
}

Backend CGfxDriver::GetDefaultBackend()
{
    return g_DefaultBackend;
}

uint32_t CGfxDriver::GetAdapterModeCount(Format format)
{
    // The list is cleared first, so a count for another format leaves enumeration empty.
    m_Modes.clear();
    if (format != D3DFMT_X8R8G8B8)
        return 0;
    for (const DisplayMode& mode : OnQueryModes()) {
        if (mode.width != 0 && mode.height != 0)
            m_Modes.push_back(mode);
    }
    return static_cast<uint32_t>(m_Modes.size());
}

Result CGfxDriver::EnumAdapterModes(Format format, uint32_t index, DisplayMode* mode) const
{
    if (format != D3DFMT_X8R8G8B8 || !mode || index >= m_Modes.size())
        return D3DERR_INVALIDCALL;
    *mode = m_Modes[index];
    // The format is set to D3DFMT_X8R8G8B8 whatever the backend reported.
    mode->format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

Result CGfxDriver::GetDeviceCaps(Caps* caps) const
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = Caps();
    caps->maxTextureWidth = caps->maxTextureHeight = OnMaxTextureSize();
    caps->maxTextureBlendStages = kMaxStages;
    caps->maxSimultaneousTextures = kMaxStages;
    caps->numSimultaneousRTs = 1;
    return D3D_OK;
}

Result CGfxDriver::CreateDevice(SDL_Window* window, const PresentParameters& params,
                                std::unique_ptr<CGfxDevice>& device)
{
    device.reset();
    // Injected failures are used up one per call, before any validation: with times 2, the next
    // two calls return the injected result.
    if (m_CreateFailures > 0) {
        --m_CreateFailures;
        return m_CreateFailure;
    }
    // Only a full-screen request needs a size; a windowed one may pass 0.
    if (params.backBufferFormat != D3DFMT_X8R8G8B8 ||
        (!params.windowed && (params.backBufferWidth == 0 || params.backBufferHeight == 0)))
        return D3DERR_INVALIDCALL;
    return OnCreateDevice(window, params, device);
}

void CGfxDriver::InjectCreateDeviceFailure(Result result, uint32_t times)
{
    m_CreateFailure = result;
    m_CreateFailures = times;
}

} // namespace zq::platform::gfx
