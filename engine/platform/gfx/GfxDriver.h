#pragma once

#include "engine/platform/gfx/GfxDevice.h"
#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace zq::platform::gfx {

// The graphics system of one adapter: display modes, capabilities and device creation. Create()
// makes the backend chosen by SetDefaultBackend (OpenGL unless a test chose the recording one).
class CGfxDriver
{
public:
    static std::unique_ptr<CGfxDriver> Create();
    static std::unique_ptr<CGfxDriver> Create(Backend backend);
    static void SetDefaultBackend(Backend backend);
    static Backend GetDefaultBackend();

    virtual ~CGfxDriver() = default;

    Backend GetBackend() const { return m_Backend; }

    // The adapter's modes of a format, read afresh by each count; only D3DFMT_X8R8G8B8 has any.
    // Modes without a size (reported by displays that are not real screens) are left out; a mode
    // with several refresh rates appears once per rate.
    uint32_t GetAdapterModeCount(Format format);
    Result EnumAdapterModes(Format format, uint32_t index, DisplayMode* mode) const;

    Result GetDeviceCaps(Caps* caps) const;

    // A device drawing into the window (the GL backend needs a window made for OpenGL; the
    // recording backend accepts none).
    Result CreateDevice(SDL_Window* window, const PresentParameters& params,
                        std::unique_ptr<CGfxDevice>& device);

    // Test hook: the next `times` device creations fail with the result.
    void InjectCreateDeviceFailure(Result result, uint32_t times = 1);

    CGfxDriver(const CGfxDriver&) = delete;
    CGfxDriver& operator=(const CGfxDriver&) = delete;

protected:
    explicit CGfxDriver(Backend backend) : m_Backend(backend) {}

    virtual std::vector<DisplayMode> OnQueryModes() = 0;
    virtual Result OnCreateDevice(SDL_Window* window, const PresentParameters& params,
                                  std::unique_ptr<CGfxDevice>& device) = 0;
    virtual uint32_t OnMaxTextureSize() const = 0;

private:
    Backend m_Backend;
    std::vector<DisplayMode> m_Modes;
    Result m_CreateFailure = D3D_OK;
    uint32_t m_CreateFailures = 0;
};

} // namespace zq::platform::gfx
