/*
 * Hands out recording devices configured from one process-wide RecordingSetup, read at each
 * creation, so a test's changes reach only devices made afterwards. Every device shares the
 * setup's log.
 */
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include "engine/platform/gfx/recording/RecordingDevice.h"

namespace zq::platform::gfx {

RecordingSetup& CRecordingDriver::Setup()
{
    // Made on first use and kept for the process.
    static RecordingSetup setup;
    return setup;
}

void CRecordingDriver::ResetSetup()
{
    Setup() = RecordingSetup();
}

std::vector<DisplayMode> CRecordingDriver::OnQueryModes()
{
    return Setup().modes;
}

Result CRecordingDriver::OnCreateDevice(SDL_Window* window, const PresentParameters& params,
                                        std::unique_ptr<CGfxDevice>& device)
{
    (void)window;
    const RecordingSetup& setup = Setup();
    // A windowed 800 by 600 request logs "CreateDevice 800 600 1".
    setup.log->Add("CreateDevice " + std::to_string(params.backBufferWidth) + " " +
                   std::to_string(params.backBufferHeight) + " " + (params.windowed ? "1" : "0"));
    device = std::make_unique<CRecordingDevice>(params, setup.log, setup.clientWidth, setup.clientHeight,
                                                setup.queryPendingPolls);
    return D3D_OK;
}

} // namespace zq::platform::gfx
