// CApplication: screen-mode changes.
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/WidgetManager.h"

#include <vector>

namespace zq::core {

namespace {

const char* kChannel = "app";

} // namespace

void CApplication::FitWindowToWorkArea(unsigned& width, unsigned& height)
{
    misc::Rect<int> window(0, 0, static_cast<int>(width), static_cast<int>(height));
    m_SystemIntegration->AdjustWindowArea(window);

    // The client area follows the display's DPI setting.
    const misc::Vector<float> dpi = m_SystemIntegration->GetDpiScale();
    window.width = static_cast<int>(static_cast<float>(window.width) * dpi.x);
    window.height = static_cast<int>(static_cast<float>(window.height) * dpi.y);
    int w = static_cast<int>(static_cast<float>(width) * dpi.x);
    int h = static_cast<int>(static_cast<float>(height) * dpi.y);

    misc::Rect<int> work;
    m_SystemIntegration->GetDesktopWorkArea(work);
    if (window.width > work.width || window.height > work.height) {
        const int frameWidth = window.width - w;
        const int frameHeight = window.height - h;
        w = static_cast<int>(static_cast<float>(work.width - frameWidth) - 15.0f * dpi.x);
        h = static_cast<int>(static_cast<float>(work.height - frameHeight) - 15.0f * dpi.y);
        const misc::Vector<int> source = m_Renderer->GetSourceResolution();
        if (w > 0 && h > 0 && source.x > 0 && source.y > 0) {
            const float a = static_cast<float>(w) / static_cast<float>(h);
            const float s = static_cast<float>(source.x) / static_cast<float>(source.y);
            const float d = a - s;
            // Only ever shrink to the design aspect: a nearly right aspect (d up to 0.01) stays as it
            // is, since correcting it would make the window taller than the work area.
            if (d > 0.01f)
                w = static_cast<int>(static_cast<float>(w) * s / a);
            else if (d < 0.0f)
                h = static_cast<int>(static_cast<float>(h) * a / s);
        }
        w = w < 1 ? 1 : w;
        h = h < 1 ? 1 : h;
    }
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool bits32, unsigned width, unsigned height)
{
    diag::CLog& log = diag::CLog::Instance();
    const int oldWidth = m_Renderer->GetWidth();
    const int oldHeight = m_Renderer->GetHeight();
    const bool old32 = m_Renderer->Is32BPP();
    const bool oldFullscreen = m_Renderer->IsFullscreen();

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

    CTimeManager::Instance().Pause(true);
    if (!fullscreen && m_Renderer->IsFullscreen()) {
        // The device leaves full screen before the window changes its style.
        m_Renderer->ReleaseDeviceResources(true);
        m_Renderer->GetDevice()->BeforeReset();
        graphics::CDirect3D::Instance().CreateDevice(MainWindowHandle(m_SystemIntegration), width, height, false);
    }
    if (!fullscreen && m_SystemIntegration)
        FitWindowToWorkArea(width, height);

    log.Print(kChannel, diag::LogInfo, "change screen mode...");
    bool changed = false;
    if (CanChangeScreenMode(fullscreen, bits32, width, height) && m_SystemIntegration &&
        m_SystemIntegration->ApplyScreenMode(fullscreen, bits32, static_cast<int>(width), static_cast<int>(height)) &&
        m_Renderer->InitWindow(fullscreen, bits32, width, height)) {
        changed = m_Renderer->GetWidth() != oldWidth || m_Renderer->GetHeight() != oldHeight ||
                  m_Renderer->Is32BPP() != old32 || m_Renderer->IsFullscreen() != oldFullscreen;
        log.Print(kChannel, diag::LogInfo, "screen mode changed");
    }
    CTimeManager::Instance().Pause(false);
    m_Minimized = false;
    UpdateActiveState();
    log.Print(kChannel, diag::LogInfo, "change screen mode complete");
    return changed;
}

} // namespace zq::core
