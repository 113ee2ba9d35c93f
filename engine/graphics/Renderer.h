#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/Resolution.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <vector>

namespace zq::graphics {

// The application's 2-D renderer. Everything above it draws in design units (the source
// resolution); the aspect transform maps them into the window with a uniform scale and centring
// offsets, the letterbox.
//
// So far it holds the window, mode and aspect state and the frame bracket the application drives,
// and fills untextured quadrilaterals in design units; drawing through the render state stacks,
// textures and text arrive with the rest of the renderer.
class CRenderer {
public:
    CRenderer() = default;
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // True at once when all four equal the stored values; else stores them and runs InitGraphics.
    bool InitWindow(bool fullscreen, bool bits32, uint32_t width, uint32_t height);
    // (Re)creates the device for the main window at its client size and recomputes the aspect
    // transform. A failed creation leaves no device; the next BeginScene tries again. Always true.
    bool InitGraphics();
    // Reads the main window's client size through the application's platform object.
    void UpdateWindowInfo();

    void SetSourceResolution(int width, int height);
    misc::Vector<int> GetSourceResolution() const { return misc::Vector<int>(m_SourceWidth, m_SourceHeight); }
    void SetKeepAspect(bool keep);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsFullscreen() const { return m_IsFullscreen; }
    bool Is32BPP() const { return m_Is32Bit; }

    // The letterboxed picture in window pixels.
    misc::Rect<float> GetActiveRect() const;
    // Window pixels per design unit.
    misc::Vector<float> GetScale() const { return m_AspectK; }

    const std::vector<Resolution>& GetAvailableResolutions() const { return m_Resolutions; }
    // Refills the list from the display's modes; called once by the application's initialisation.
    bool EnumerateResolutions();
    // Tests and tools set the list the display would report.
    void SetAvailableResolutions(const std::vector<Resolution>& resolutions) { m_Resolutions = resolutions; }

    CRenderDevice* GetDevice() { return &m_Device; }

    // False skips the frame: no device, and none could be made now.
    bool BeginScene();
    bool EndScene();
    // forReset: only what a reset invalidates; otherwise the device as well.
    void ReleaseDeviceResources(bool forReset);

    void Clear(const Color& color);
    // Two untextured triangles (p0, p1, p2) and (p0, p2, p3) in design units.
    void RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color);

private:
    void UpdateAspect();

    bool m_KeepAspect = true;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Is32Bit = false;
    std::vector<Resolution> m_Resolutions;
    CRenderDevice m_Device;
    bool m_NeedsReinit = false;
    int m_SourceWidth = 0;
    int m_SourceHeight = 0;
    misc::Vector<float> m_AspectK{1.0f, 1.0f};
    misc::Vector<float> m_AspectOffset{0.0f, 0.0f};
};

} // namespace zq::graphics
