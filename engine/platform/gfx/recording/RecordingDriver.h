#pragma once

#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/GfxDriver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zq::platform::gfx {

// What recording drivers and their devices pretend to have. Process-wide so that a test can set it
// up before the code under test makes its driver.
struct RecordingSetup
{
    // As the display reports them, zero-size modes included.
    std::vector<DisplayMode> modes;
    // The window's drawable size, used when a windowed device asks for a back buffer of size 0.
    uint32_t clientWidth = 1024;
    uint32_t clientHeight = 768;
    // How many GetData polls answer S_FALSE after an event query is issued.
    uint32_t queryPendingPolls = 0;
    // Where every recording device writes its calls; the driver adds "CreateDevice" lines.
    std::shared_ptr<CCallLog> log = std::make_shared<CCallLog>();
};

// The recording backend: devices that draw nothing and write every call to a CCallLog, with the
// textures' shadows fully working so uploads, read-back and loss can be tested without a display.
class CRecordingDriver : public CGfxDriver
{
public:
    CRecordingDriver() : CGfxDriver(Backend::Recording) {}

    static RecordingSetup& Setup();
    // Back to an empty setup with a fresh log.
    static void ResetSetup();

protected:
    std::vector<DisplayMode> OnQueryModes() override;
    Result OnCreateDevice(SDL_Window* window, const PresentParameters& params,
                          std::unique_ptr<CGfxDevice>& device) override;
    uint32_t OnMaxTextureSize() const override { return kMaxTextureSize; }
};

} // namespace zq::platform::gfx
