/*
 * Creates or resets the graphics device for the main window, keeps the transform from design units
 * to window pixels, and brackets each frame. InitWindow stores the mode and calls InitGraphics,
 * which reads the client size, makes the device and runs UpdateAspect; UpdateAspect hands the new
 * scale and offsets to the render state and the widget manager. BeginScene recovers a lost or
 * failed device through m_NeedsReinit before starting the frame. The state methods forward to the
 * owned CRenderState stacks.
 */
#include "engine/graphics/Renderer.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/core/SystemIntegration.h"
#include "engine/graphics/CheckResult.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/FillRateMeter.h"
#include "engine/graphics/PixelShader.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextRender.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/WidgetManager.h"

namespace zq::graphics {

namespace {

const char* kChannel = "renderer";

platform::WindowHandle MainWindowHandle()
{
    core::CApplication* app = core::g_Application;
    // Without an application there is no window, and 0 is passed as the handle.
    return app ? core::MainWindowHandle(app->GetSystemIntegration()) : 0;
}

} // namespace

CRenderer::CRenderer()
    : m_State(std::make_unique<CRenderState>()),
      m_Device(std::make_unique<CRenderDevice>()),
      m_Work(std::make_unique<Vertex[]>(kWorkVertices)),
      m_TextRender(std::make_unique<CTextRender>())
{
}

CRenderer::~CRenderer() = default;

bool CRenderer::InitWindow(bool fullscreen, bool bits32, uint32_t width, uint32_t height)
{
    // Only an identical request skips the device work; any difference recreates or resets it.
    if (m_IsFullscreen == fullscreen && m_Is32Bit == bits32 && static_cast<uint32_t>(m_Width) == width &&
        static_cast<uint32_t>(m_Height) == height)
        return true;
    m_IsFullscreen = fullscreen;
    m_Is32Bit = bits32;
    // InitGraphics replaces this size with the window's client area whenever the application's
    // platform object exists.
    m_Width = static_cast<int>(width);
    m_Height = static_cast<int>(height);
    return InitGraphics();
}

bool CRenderer::InitGraphics()
{
    // What a reset invalidates is released before the device is made again.
    ReleaseDeviceResources(true);
    UpdateWindowInfo();
    diag::CLog::Instance().Print(kChannel, diag::LogInfo,
                                 "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i "
                                 "m_Width=%i m_Height=%i m_IsFullscreen=%i",
                                 m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen ? 1 : 0);
    m_NeedsReinit = true;
    m_Device->BeforeReset();
    const bool made = CDirect3D::Instance().CreateDevice(MainWindowHandle(), static_cast<uint32_t>(m_Width),
                                                         static_cast<uint32_t>(m_Height), m_IsFullscreen);
    // Runs whether or not the device was made, so the transform follows the size just read.
    UpdateAspect();
    diag::CLog::Instance().Print(kChannel, diag::LogInfo,
                                 "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f "
                                 "m_AspectOffset.Y=%f m_AspectOffset.X=%f",
                                 m_AspectK.x, m_AspectK.y, m_AspectOffset.y, m_AspectOffset.x);
    // A device whose creation or reset failed cannot draw: it stays marked, and the next BeginScene
    // tries again.
    if (made)
        m_Device->SetupDevice();
    // A failure leaves the flag set, so the next BeginScene calls InitGraphics again.
    m_NeedsReinit = !made;
    return made;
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
    // A window without size (minimised, not yet made) or a design size with a zero side has no
    // ratio: the identity stays.
    if (!noSource && !same && width > 0 && height > 0 && m_SourceWidth > 0 && m_SourceHeight > 0) {
        if (m_KeepAspect) {
            const float windowRatio = static_cast<float>(width) / static_cast<float>(height);
            const float sourceRatio = static_cast<float>(m_SourceWidth) / static_cast<float>(m_SourceHeight);
            // Ratios within 0.001 count as equal and get no bars. A wider window gets side bars:
            // 1920 x 1080 with a 1024 x 768 source gives a 1440-pixel-wide picture, offset 240,
            // and a scale of 1.40625 on both axes.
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
        // Without keep-aspect the two scales can differ, and the picture is stretched to fill the
        // window.
        m_AspectK.x = static_cast<float>(width) / static_cast<float>(m_SourceWidth);
        m_AspectK.y = static_cast<float>(height) / static_cast<float>(m_SourceHeight);
    }
    // Runs even when the identity stayed, so the render state and the widgets always hold the
    // transform just computed.
    m_State->SetAspect(m_AspectK, m_AspectOffset);
    if (core::g_Application)
        core::g_Application->GetWidgetManager().SetScreenArea(GetActiveRect(), GetScale());
}

misc::Rect<float> CRenderer::GetActiveRect() const
{
    // The window minus the bars on both sides; with no bars it is the whole window.
    return misc::Rect<float>(m_AspectOffset.x, m_AspectOffset.y, static_cast<float>(m_Width) - 2.0f * m_AspectOffset.x,
                             static_cast<float>(m_Height) - 2.0f * m_AspectOffset.y);
}

bool CRenderer::EnumerateResolutions()
{
    // Cleared first; the device layer fills the list anew.
    m_Resolutions.clear();
    return m_Device->EnumerateModes(m_Resolutions);
}

bool CRenderer::BeginScene()
{
    if (platform::gfx::CGfxDevice* device = CDirect3D::Instance().GetDevice()) {
        const platform::gfx::Result result = device->TestCooperativeLevel();
        // A result CheckResult reports, logged at trace level, means the device is lost or waiting
        // for a reset.
        if (CheckResult(result, "Test cooperative level", diag::LogTrace)) {
            // Lost: frames are skipped until the device can be reset.
            m_NeedsReinit = true;
            // Only a device that reports it can be reset goes on to InitGraphics now; a device
            // still lost skips the frame.
            if (result != platform::gfx::D3DERR_DEVICENOTRESET)
                return false;
        }
    }
    // A lost device is reset here, and a failed creation or reset is tried again.
    if ((m_NeedsReinit || !CDirect3D::Instance().GetDevice()) && !InitGraphics())
        return false;
    if (!CDirect3D::Instance().GetDevice())
        return false;
    // The application's data folder is known only once the game's description has been read.
    if (m_Device->IsSnapshotRequested() && core::g_Application)
        m_Device->SetSnapshotFolder(core::g_Application->GetAppDataFolder());
    // A failed device-layer begin flags the device for reinitialisation on the next frame.
    if (!m_Device->BeginScene()) {
        m_NeedsReinit = true;
        return false;
    }
    // Each frame starts from fresh state stacks, so anything pushed and not popped does not carry
    // over.
    m_State->Reset();
    CFillRateMeter::Instance().BeginFrame();
    return true;
}

bool CRenderer::EndScene()
{
    m_Device->EndScene();
    CFillRateMeter::Instance().EndFrame();
    return true;
}

void CRenderer::ReleaseDeviceResources(bool forReset)
{
    // A reset keeps the shaders' device objects; a full release takes them with the device.
    if (!forReset)
        ReleaseDeviceShaders();
    core::CTextureManager::Instance().ReleaseDeviceResources(forReset);
    CDirect3D::Instance().Release(forReset);
}

void CRenderer::Flush() const
{
    m_Device->Flush();
}

void CRenderer::Clear(const Color& color) const
{
    m_Device->ClearTarget(color);
}

void CRenderer::SetRenderTarget(CSurface* surface) const
{
    if (!surface)
        m_Device->SetRenderTarget(nullptr);
    else if (surface->GetFlags() & CSurface::FlagRenderTarget)
        m_Device->SetRenderTarget(surface->GetDeviceTexture());
}

void CRenderer::SetBlendMode(BlendModes mode)
{
    m_State->SetBlendMode(mode);
}

BlendModes CRenderer::GetBlendMode() const
{
    return m_State->GetBlendMode();
}

const misc::FloatMatrix& CRenderer::ApplyMatrix(const misc::FloatMatrix& m)
{
    return m_State->ApplyMatrix(m);
}

const misc::FloatMatrix& CRenderer::GetMatrix() const
{
    return m_State->GetMatrix();
}

void CRenderer::SetColor(const Color& color)
{
    m_State->SetColor(color);
}

const Color& CRenderer::GetColor() const
{
    return m_State->GetColor();
}

void CRenderer::SetClipPoly(const misc::Poly<4>& poly)
{
    m_State->SetClipPoly(poly);
}

void CRenderer::SetPixelShader(CPixelShader* shader)
{
    m_State->SetPixelShader(shader);
}

// Pairs with PopState; RenderStateGuard makes the pair for a scope.
void CRenderer::PushState()
{
    m_State->PushState();
}

void CRenderer::PopState()
{
    m_State->PopState();
}

void CRenderer::PushMatrix()
{
    m_State->PushMatrix();
}

void CRenderer::PopMatrix()
{
    m_State->PopMatrix();
}

void CRenderer::PushBlendMode()
{
    m_State->PushBlendMode();
}

void CRenderer::PopBlendMode()
{
    m_State->PopBlendMode();
}

void CRenderer::PushColor()
{
    m_State->PushColor();
}

void CRenderer::PopColor()
{
    m_State->PopColor();
}

} // namespace zq::graphics
