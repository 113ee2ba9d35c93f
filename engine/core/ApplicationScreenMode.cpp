// CApplication: screen-mode changes.
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/core/WindowFit.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/WidgetManager.h"

#include <vector>

namespace zq::core {

namespace {

// The log channel that every message of a screen-mode change is printed to.
const char* kChannel = "app";

} // namespace

// Starts from the asked client size. AdjustWindowArea grows it to the whole window with its frame,
// and the difference is the frame's size. FitClientToWorkArea then gets the client, the frame, the
// work area, the DPI scale and the source resolution, and the fitted client size is written back
// through width and height.
void CApplication::FitWindowToWorkArea(unsigned& width, unsigned& height)
{
    misc::Rect<int> window(0, 0, static_cast<int>(width), static_cast<int>(height));
    m_SystemIntegration->AdjustWindowArea(window);
    misc::Rect<int> work;
    m_SystemIntegration->GetDesktopWorkArea(work);
    // The frame is the window minus the client: for example, a 1024x768 client in a 1040x807
    // window has a 16x39 frame.
    const misc::Vector<int> client = FitClientToWorkArea(
        misc::Vector<int>(static_cast<int>(width), static_cast<int>(height)),
        misc::Vector<int>(window.width - static_cast<int>(width), window.height - static_cast<int>(height)),
        misc::Vector<int>(work.width, work.height), m_SystemIntegration->GetDpiScale(),
        m_Renderer->GetSourceResolution());
    width = static_cast<unsigned>(client.x);
    height = static_cast<unsigned>(client.y);
}

// A window manager tells its frame only once the window shows: a window made by this change was
// fitted as if it had none. Fitted again with the frame it has, it is made smaller where the frame
// would leave part of it off the work area.
bool CApplication::FitToFrame(bool bits32, unsigned askedWidth, unsigned askedHeight, unsigned& width,
                              unsigned& height)
{
    unsigned w = askedWidth;
    unsigned h = askedHeight;
    FitWindowToWorkArea(w, h);
    // The first apply already gave the window this size, so nothing is applied again, and true
    // lets the change go on.
    if (w == width && h == height)
        return true;
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "the window with its frame is fitted to %ux%u", w, h);
    width = w;
    height = h;
    // The fitted size is written back before the apply, so InitWindow gets the size the window now
    // has. The result of this apply decides whether the change goes on.
    return m_SystemIntegration->ApplyScreenMode(false, bits32, static_cast<int>(w), static_cast<int>(h));
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool bits32, unsigned width, unsigned height)
{
    diag::CLog& log = diag::CLog::Instance();
    const int oldWidth = m_Renderer->GetWidth();
    const int oldHeight = m_Renderer->GetHeight();
    const bool old32 = m_Renderer->Is32BPP();
    const bool oldFullscreen = m_Renderer->IsFullscreen();

    // A zero in either size means 32-bit full screen at the desktop resolution. Without a platform
    // object, the size stays 0x0.
    if (width == 0 || height == 0) {
        int w = 0;
        int h = 0;
        if (m_SystemIntegration)
            m_SystemIntegration->GetDesktopResolution(w, h);
        width = static_cast<unsigned>(w);
        height = static_cast<unsigned>(h);
        bits32 = true;
        fullscreen = true;
    }
    if (fullscreen) {
        const std::vector<graphics::Resolution>& modes = m_Renderer->GetAvailableResolutions();
        if (modes.empty()) {
            // Nothing to choose from: the display is asked for the size as it is.
            log.Print(kChannel, diag::LogWarning, "no full-screen modes known, asking for %ux%u", width, height);
        } else {
            // An exact match keeps the asked mode. A matching size with only the other depth flips
            // bits32. With no matching size, the first listed mode is used: for example, asking
            // 1280x720 32-bit when the list has only 1280x720 16-bit gives 16-bit.
            bool sameSize = false;
            bool exact = false;
            for (const graphics::Resolution& mode : modes) {
                if (static_cast<unsigned>(mode.Width) != width || static_cast<unsigned>(mode.Height) != height)
                    continue;
                sameSize = true;
                if (mode.Bpp32 == bits32) {
                    exact = true;
                    break;
                }
            }
            if (!exact && sameSize) {
                bits32 = !bits32;
            } else if (!sameSize) {
                width = static_cast<unsigned>(modes.front().Width);
                height = static_cast<unsigned>(modes.front().Height);
                bits32 = modes.front().Bpp32;
            }
        }
    }

    // Time stands still while the device and the window change. The Pause(false) below balances
    // this pause on every path.
    CTimeManager::Instance().Pause(true);
    if (!fullscreen && m_Renderer->IsFullscreen()) {
        // The device leaves full screen before the window changes its style.
        m_Renderer->ReleaseDeviceResources(true);
        m_Renderer->GetDevice()->BeforeReset();
        graphics::CDirect3D::Instance().CreateDevice(MainWindowHandle(m_SystemIntegration), width, height, false);
    }
    // The size as asked, before the DPI and work-area fit, so that FitToFrame fits again from the
    // request and not from the already fitted size.
    const unsigned askedWidth = width;
    const unsigned askedHeight = height;
    if (!fullscreen && m_SystemIntegration)
        FitWindowToWorkArea(width, height);

    log.Print(kChannel, diag::LogInfo, "change screen mode...");
    bool changed = false;
    // Each step runs only when the one before it succeeded. A veto from CanChangeScreenMode, or a
    // failure, leaves changed false. Only windowed modes are fitted again to their frame.
    if (CanChangeScreenMode(fullscreen, bits32, width, height) && m_SystemIntegration &&
        m_SystemIntegration->ApplyScreenMode(fullscreen, bits32, static_cast<int>(width), static_cast<int>(height)) &&
        (fullscreen || FitToFrame(bits32, askedWidth, askedHeight, width, height)) &&
        m_Renderer->InitWindow(fullscreen, bits32, width, height)) {
        // A successful switch to the mode the renderer already had returns false.
        changed = m_Renderer->GetWidth() != oldWidth || m_Renderer->GetHeight() != oldHeight ||
                  m_Renderer->Is32BPP() != old32 || m_Renderer->IsFullscreen() != oldFullscreen;
        log.Print(kChannel, diag::LogInfo, "screen mode changed");
    }
    CTimeManager::Instance().Pause(false);
    // After a mode change the window is taken as shown, and the active state is worked out again
    // from focus.
    m_Minimized = false;
    UpdateActiveState();
    log.Print(kChannel, diag::LogInfo, "change screen mode complete");
    return changed;
}

} // namespace zq::core
