#pragma once

#include "engine/platform/gfx/GfxDriver.h"

namespace zq::platform::gfx {

// The OpenGL backend's driver: display modes from SDL's first display, devices on SDL windows.
// Holds SDL's video subsystem open while it lives.
class CGlDriver : public CGfxDriver
{
public:
    CGlDriver();
    ~CGlDriver() override;

protected:
    std::vector<DisplayMode> OnQueryModes() override;
    Result OnCreateDevice(SDL_Window* window, const PresentParameters& params,
                          std::unique_ptr<CGfxDevice>& device) override;
    uint32_t OnMaxTextureSize() const override { return kMaxTextureSize; }

private:
    bool m_VideoUp = false;
};

} // namespace zq::platform::gfx
