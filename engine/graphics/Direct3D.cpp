/*
 * Holds the driver, the one device, its capabilities and the back-buffer reference in a single
 * function-local instance. CreateDevice makes the device the first time and resets it on later
 * calls, then reads the capabilities and the back buffer again. Release gives back the back buffer
 * first and, when asked, the device before the driver.
 */
#include "engine/graphics/Direct3D.h"

#include "engine/core/Log.h"
#include "engine/graphics/CheckResult.h"
#include "engine/graphics/PixelShader.h"
#include "engine/platform/win/PlatformWindow.h"

namespace zq::graphics {

using namespace platform::gfx;

CDirect3D& CDirect3D::Instance()
{
    // Built on the first call and destroyed at exit, and its destructor releases everything.
    static CDirect3D instance;
    return instance;
}

CDirect3D::CDirect3D() : m_Direct3D(CGfxDriver::Create())
{
}

CDirect3D::~CDirect3D()
{
    Release(false);
}

bool CDirect3D::CreateDevice(platform::WindowHandle window, uint32_t width, uint32_t height, bool fullscreen)
{
    // After a full Release the driver is gone, so it is made again here.
    if (!m_Direct3D)
        m_Direct3D = CGfxDriver::Create();
    if (!m_Direct3D)
        return false;

    PresentParameters params;
    // Windowed, the size is left at 0 so that the device takes the window's client size.
    params.backBufferWidth = fullscreen ? width : 0;
    params.backBufferHeight = fullscreen ? height : 0;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.windowed = !fullscreen;
    params.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    // Our own back-buffer reference would make the reset refuse, and it is replaced below anyway.
    if (m_BackBuffer) {
        m_BackBuffer->Release();
        m_BackBuffer = nullptr;
    }

    // Taken before creation, because m_Device is no longer null once a device has been made.
    const bool made = !m_Device;
    if (!m_Device) {
        SDL_Window* sdlWindow = platform::CPlatformWindow::FromHandle(window);
        if (CheckResult(m_Direct3D->CreateDevice(sdlWindow, params, m_Device), "Create D3D device", diag::LogError))
            return false;
    } else if (CheckResult(m_Device->Reset(params), "Reset D3D device", diag::LogError)) {
        return false;
    }

    if (CheckResult(m_Device->GetDeviceCaps(&m_Caps), "Get device capabilities", diag::LogError))
        return false;

    m_Device->GetRenderTarget(0, &m_BackBuffer);
    // Shaders outlive devices; a reset keeps their device objects, a new device needs new ones.
    if (made)
        RecreateDeviceShaders();
    return true;
}

bool CDirect3D::CompileShader(const char* text, uint32_t length, const char* function, const char* profile,
                              CGfxBuffer** code, CGfxBuffer** errors, CGfxConstantTable** constants)
{
    // The out values are cleared first, so every early return leaves them null.
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
    if (!m_Device)
        return false;
    return !Failed(m_Device->CompileShader(text, length, function, profile, code, errors, constants));
}

void CDirect3D::Release(bool backBufferOnly)
{
    if (m_BackBuffer) {
        m_BackBuffer->Release();
        m_BackBuffer = nullptr;
    }
    if (backBufferOnly)
        return;
    // The device goes before the driver it was created from.
    m_Device.reset();
    m_Direct3D.reset();
}

} // namespace zq::graphics
