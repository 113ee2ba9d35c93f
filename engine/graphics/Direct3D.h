#pragma once

#include "engine/platform/gfx/GfxDevice.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/GfxTypes.h"
#include "engine/platform/win/Message.h"

#include <cstdint>
#include <memory>

namespace zq::graphics {

// The process-wide holder of the graphics system (the driver), the one device, its capabilities
// and the back buffer. Textures are created on its device. Created on first use, destroyed at
// process exit. Main thread only.
class CDirect3D {
public:
    static CDirect3D& Instance();

    // Creates the device for the window, or resets the existing one in place: full screen at
    // width x height, windowed at the window's client size. A new device gets the registered pixel
    // shaders' device objects (RecreateDeviceShaders). False (logged) when the driver, the
    // creation, the reset or the capability query fails; the caller retries later.
    bool CreateDevice(platform::WindowHandle window, uint32_t width, uint32_t height, bool fullscreen);

    // Compiles shader text (D3DX's compiler: no macros, no include handler, no flags); true when the
    // compiler succeeds. The out values get the code, the compiler's messages (when it has any) and
    // the constant table, each with one reference for the caller. False without a device: in this
    // build the driver's own compiler checks the text.
    bool CompileShader(const char* text, uint32_t length, const char* function, const char* profile,
                       platform::gfx::CGfxBuffer** code, platform::gfx::CGfxBuffer** errors,
                       platform::gfx::CGfxConstantTable** constants);

    // Gives back the back-buffer reference; unless backBufferOnly, the device and the driver as well.
    void Release(bool backBufferOnly);

    platform::gfx::CGfxDriver* GetDirect3D() const { return m_Direct3D.get(); }
    // Null before the first creation and after a full release.
    platform::gfx::CGfxDevice* GetDevice() const { return m_Device.get(); }
    // The device's render target 0 as of the last creation or reset; null after Release.
    platform::gfx::CGfxSurface* GetBackBuffer() const { return m_BackBuffer; }
    const platform::gfx::Caps& GetCaps() const { return m_Caps; }

    CDirect3D(const CDirect3D&) = delete;
    CDirect3D& operator=(const CDirect3D&) = delete;

private:
    CDirect3D();
    ~CDirect3D();

    std::unique_ptr<platform::gfx::CGfxDriver> m_Direct3D;
    std::unique_ptr<platform::gfx::CGfxDevice> m_Device;
    platform::gfx::Caps m_Caps;
    platform::gfx::CGfxSurface* m_BackBuffer = nullptr;
};

} // namespace zq::graphics
