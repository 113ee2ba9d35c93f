#include "engine/graphics/Renderer.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/core/SystemIntegration.h"
#include "engine/graphics/CheckResult.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/WidgetManager.h"

namespace zq::graphics {

namespace {

const char* kChannel = "renderer";

platform::WindowHandle MainWindowHandle()
{
    core::CApplication* app = core::g_Application;
    return app ? core::MainWindowHandle(app->GetSystemIntegration()) : 0;
}

} // namespace

bool CRenderer::InitWindow(bool fullscreen, bool bits32, uint32_t width, uint32_t height)
{
    if (m_IsFullscreen == fullscreen && m_Is32Bit == bits32 && static_cast<uint32_t>(m_Width) == width &&
        static_cast<uint32_t>(m_Height) == height)
        return true;
    m_IsFullscreen = fullscreen;
    m_Is32Bit = bits32;
    m_Width = static_cast<int>(width);
    m_Height = static_cast<int>(height);
    return InitGraphics();
}

bool CRenderer::InitGraphics()
{
    ReleaseDeviceResources(true);
    UpdateWindowInfo();
    diag::CLog::Instance().Print(kChannel, diag::LogInfo,
                                 "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i "
                                 "m_Width=%i m_Height=%i m_IsFullscreen=%i",
                                 m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen ? 1 : 0);
    m_NeedsReinit = true;
    m_Device.BeforeReset();
    CDirect3D::Instance().CreateDevice(MainWindowHandle(), static_cast<uint32_t>(m_Width),
                                       static_cast<uint32_t>(m_Height), m_IsFullscreen);
    UpdateAspect();
    diag::CLog::Instance().Print(kChannel, diag::LogInfo,
                                 "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f "
                                 "m_AspectOffset.Y=%f m_AspectOffset.X=%f",
                                 m_AspectK.x, m_AspectK.y, m_AspectOffset.y, m_AspectOffset.x);
    if (CDirect3D::Instance().GetDevice())
        m_Device.SetupDevice();
    m_NeedsReinit = false;
    return true;
}

void CRenderer::UpdateWindowInfo()
{
    core::CApplication* app = core::g_Application;
    core::CSystemIntegration* platform = app ? app->GetSystemIntegration() : nullptr;
    if (!platform)
        return;
    misc::Rect<int> client;
    platform->GetClientArea(client);
    m_Width = client.width;
    m_Height = client.height;
}

void CRenderer::SetSourceResolution(int width, int height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    UpdateAspect();
}

void CRenderer::SetKeepAspect(bool keep)
{
    m_KeepAspect = keep;
    UpdateAspect();
}

void CRenderer::UpdateAspect()
{
    m_AspectK = misc::Vector<float>(1.0f, 1.0f);
    m_AspectOffset = misc::Vector<float>(0.0f, 0.0f);
    int width = m_Width;
    int height = m_Height;
    const bool noSource = m_SourceWidth == 0 && m_SourceHeight == 0;
    const bool same = m_SourceWidth == m_Width && m_SourceHeight == m_Height;
    // A window without size (minimised, not yet made) keeps the identity as well: no ratio exists.
    if (!noSource && !same && width > 0 && height > 0 && m_SourceWidth > 0 && m_SourceHeight > 0) {
        if (m_KeepAspect) {
            const float windowRatio = static_cast<float>(width) / static_cast<float>(height);
            const float sourceRatio = static_cast<float>(m_SourceWidth) / static_cast<float>(m_SourceHeight);
            if (windowRatio - sourceRatio > 0.001f) {
                const int reduced = static_cast<int>(static_cast<float>(height) * sourceRatio);
                m_AspectOffset.x = static_cast<float>(width - reduced) / 2.0f;
                width = reduced;
            } else if (sourceRatio - windowRatio > 0.001f) {
                const int reduced = static_cast<int>(static_cast<float>(width) / sourceRatio);
                m_AspectOffset.y = static_cast<float>(height - reduced) / 2.0f;
                height = reduced;
            }
        }
        m_AspectK.x = static_cast<float>(width) / static_cast<float>(m_SourceWidth);
        m_AspectK.y = static_cast<float>(height) / static_cast<float>(m_SourceHeight);
    }
    if (core::g_Application)
        core::g_Application->GetWidgetManager().SetScreenArea(GetActiveRect(), GetScale());
}

misc::Rect<float> CRenderer::GetActiveRect() const
{
    return misc::Rect<float>(m_AspectOffset.x, m_AspectOffset.y, static_cast<float>(m_Width) - 2.0f * m_AspectOffset.x,
                             static_cast<float>(m_Height) - 2.0f * m_AspectOffset.y);
}

bool CRenderer::EnumerateResolutions()
{
    m_Resolutions.clear();
    return m_Device.EnumerateModes(m_Resolutions);
}

bool CRenderer::BeginScene()
{
    if (platform::gfx::CGfxDevice* device = CDirect3D::Instance().GetDevice()) {
        const platform::gfx::Result result = device->TestCooperativeLevel();
        if (CheckResult(result, "Test cooperative level", diag::LogTrace)) {
            // Lost: frames are skipped until the device can be reset.
            m_NeedsReinit = true;
            if (result != platform::gfx::D3DERR_DEVICENOTRESET)
                return false;
        }
    }
    if (m_NeedsReinit || !CDirect3D::Instance().GetDevice())
        InitGraphics();
    if (!CDirect3D::Instance().GetDevice())
        return false;
    if (!m_Device.BeginScene()) {
        m_NeedsReinit = true;
        return false;
    }
    return true;
}

bool CRenderer::EndScene()
{
    m_Device.EndScene();
    return true;
}

void CRenderer::ReleaseDeviceResources(bool forReset)
{
    // Before a reset only the render targets go; otherwise every texture and the device itself.
    core::CTextureManager::Instance().ReleaseDeviceResources(forReset);
    CDirect3D::Instance().Release(forReset);
}

void CRenderer::Clear(const Color& color)
{
    m_Device.ClearTarget(color);
}

void CRenderer::RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color)
{
    Color clamped = color;
    clamped.Clamp();
    if (clamped.a == 0)
        return;
    // Design units to window pixels; transformed vertices sit half a pixel up and left.
    Vertex corners[4];
    for (unsigned i = 0; i < 4; ++i) {
        corners[i].x = poly.points[i].x * m_AspectK.x + m_AspectOffset.x - 0.5f;
        corners[i].y = poly.points[i].y * m_AspectK.y + m_AspectOffset.y - 0.5f;
        corners[i].diffuse = clamped.ToARGB();
    }
    const Vertex triangles[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
    m_Device.SetPixelShader(nullptr);
    m_Device.SetBlendMode(BlendNormal);
    m_Device.SetTexture(0, nullptr);
    m_Device.DrawVertices(platform::gfx::D3DPT_TRIANGLELIST, triangles, 6);
}

} // namespace zq::graphics
