#include "engine/platform/gfx/gl/GlDevice.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstring>

namespace zq::platform::gfx {

namespace {

GLenum Mode(uint32_t primitiveType)
{
    switch (primitiveType) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

void ClearErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

Result CGlDevice::Create(SDL_Window* window, const PresentParameters& params,
                         std::unique_ptr<CGfxDevice>& device)
{
    device.reset();
    if (!window)
        return D3DERR_INVALIDCALL;
    std::unique_ptr<CGlDevice> made(new CGlDevice(window));
    if (!made->MakeContext(params))
        return D3DERR_NOTAVAILABLE;
    made->InitFrameState(params);
    device = std::move(made);
    return D3D_OK;
}

CGlDevice::~CGlDevice()
{
    if (!m_Context) {
        Shutdown();
        return;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    Shutdown();
    glDeleteTextures(1, &m_White);
    SDL_GL_DeleteContext(m_Context);
}

bool CGlDevice::MakeContext(const PresentParameters& params)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "OpenGL context cannot be created: %s",
                                     SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    if (!m_Gl.Load()) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        diag::CLog::Instance().Print("graphics", diag::LogError,
                                     "OpenGL 1.3 or later needed, the context has %s",
                                     version ? version : "none");
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
        return false;
    }
    if (!m_Gl.HasFramebuffers())
        diag::CLog::Instance().Print("graphics", diag::LogWarning,
                                     "OpenGL without framebuffer objects: render targets unavailable");
    SetSwapInterval(params);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glShadeModel(GL_SMOOTH);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    const GLubyte white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    m_AppliedSerial = 0;
    return true;
}

void CGlDevice::SetSwapInterval(const PresentParameters& params)
{
    // Immediate presentation does not wait for the vertical retrace; a driver that refuses keeps its own.
    SDL_GL_SetSwapInterval(params.presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

void CGlDevice::BindTarget()
{
    if (!m_Gl.HasFramebuffers())
        return;
    CGfxTexture* target = CurrentTargetTexture();
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, target ? static_cast<GLuint>(target->Backend().target) : 0);
}

void CGlDevice::Prepare()
{
    if (m_AppliedSerial != 0 && m_AppliedSerial == StateSerial())
        return;
    const GLsizei width = static_cast<GLsizei>(CurrentTargetWidth());
    const GLsizei height = static_cast<GLsizei>(CurrentTargetHeight());
    const bool flipped = Flipped();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel centres sit on whole numbers: the target's edges are half a pixel out.
    if (flipped)
        glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
    else
        glOrtho(-0.5, width - 0.5, -0.5, height - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);

    const Viewport& view = CurrentViewport();
    glEnable(GL_SCISSOR_TEST);
    const GLint y = flipped ? height - static_cast<GLint>(view.y + view.height) : static_cast<GLint>(view.y);
    glScissor(static_cast<GLint>(view.x), y, static_cast<GLsizei>(view.width),
              static_cast<GLsizei>(view.height));

    CGfxTexture* textures[kMaxStages];
    for (uint32_t s = 0; s < kMaxStages; ++s)
        textures[s] = GetTexture(s);
    m_States.Apply(States(), textures, m_White, flipped);
    m_AppliedSerial = StateSerial();
}

bool CGlDevice::OnCreateTexture(CGfxTexture& texture)
{
    if (!m_Context)
        return false;
    ClearErrors();
    // X8R8G8B8 textures read as opaque whatever their fourth byte holds.
    const GLint internal = texture.GetFormat() == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(texture.GetWidth()),
                 static_cast<GLsizei>(texture.GetHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texture.GetShadow().Pixels());
    m_AppliedSerial = 0;
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    CGfxTexture::BackendData& data = texture.Backend();
    data = CGfxTexture::BackendData();
    data.object = name;
    if (!texture.IsRenderTarget())
        return true;

    if (!m_Gl.HasFramebuffers()) {
        glDeleteTextures(1, &name);
        data.object = 0;
        return false;
    }
    GLuint framebuffer = 0;
    m_Gl.GenFramebuffers(1, &framebuffer);
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLenum status = m_Gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    BindTarget();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "render target %ux%u incomplete: %x",
                                     texture.GetWidth(), texture.GetHeight(), status);
        m_Gl.DeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &name);
        data.object = 0;
        return false;
    }
    data.target = framebuffer;
    return true;
}

void CGlDevice::OnUploadTexture(CGfxTexture& texture)
{
    if (!m_Context || !texture.Backend().object)
        return;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.Backend().object));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture.GetWidth()),
                    static_cast<GLsizei>(texture.GetHeight()), GL_BGRA, GL_UNSIGNED_BYTE,
                    texture.GetShadow().Pixels());
    m_AppliedSerial = 0;
}

bool CGlDevice::OnReadTexture(CGfxTexture& texture)
{
    if (!m_Context || !texture.Backend().target)
        return false;
    m_Gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(texture.Backend().target));
    glReadPixels(0, 0, static_cast<GLsizei>(texture.GetWidth()), static_cast<GLsizei>(texture.GetHeight()),
                 GL_BGRA, GL_UNSIGNED_BYTE, texture.Shadow().Pixels());
    BindTarget();
    return true;
}

void CGlDevice::OnDestroyTexture(CGfxTexture& texture)
{
    CGfxTexture::BackendData& data = texture.Backend();
    if (m_Context) {
        if (data.target) {
            const GLuint framebuffer = static_cast<GLuint>(data.target);
            m_Gl.DeleteFramebuffers(1, &framebuffer);
        }
        const GLuint name = static_cast<GLuint>(data.object);
        if (name)
            glDeleteTextures(1, &name);
    }
    data = CGfxTexture::BackendData();
    m_AppliedSerial = 0;
}

void CGlDevice::OnClear(const std::vector<ClearRect>& rects, uint32_t color)
{
    if (!m_Context)
        return;
    Prepare();
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 (color >> 24) / 255.0f);
    const GLint height = static_cast<GLint>(CurrentTargetHeight());
    for (const ClearRect& r : rects) {
        const GLint y = Flipped() ? height - r.y2 : r.y1;
        glScissor(r.x1, y, r.x2 - r.x1, r.y2 - r.y1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The scissor belongs to the viewport again at the next draw.
    m_AppliedSerial = 0;
}

void CGlDevice::OnDraw(uint32_t primitiveType, const PretransformedVertex* vertices, uint32_t count)
{
    if (!m_Context)
        return;
    Prepare();
    m_Scratch.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const PretransformedVertex& in = vertices[i];
        GlVertex& out = m_Scratch[i];
        out.x = in.x;
        out.y = in.y;
        out.u = in.u;
        out.v = in.v;
        out.rgba[0] = static_cast<GLubyte>(in.diffuse >> 16);
        out.rgba[1] = static_cast<GLubyte>(in.diffuse >> 8);
        out.rgba[2] = static_cast<GLubyte>(in.diffuse);
        out.rgba[3] = static_cast<GLubyte>(in.diffuse >> 24);
    }
    const GLsizei stride = sizeof(GlVertex);
    glVertexPointer(2, GL_FLOAT, stride, &m_Scratch[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, m_Scratch[0].rgba);
    // There is one coordinate pair; every enabled stage reads it.
    for (uint32_t unit = 0; unit < kMaxStages; ++unit) {
        m_Gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        if (m_States.UnitEnabled(unit)) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, &m_Scratch[0].u);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    m_Gl.ClientActiveTexture(GL_TEXTURE0);
    glDrawArrays(Mode(primitiveType), 0, static_cast<GLsizei>(count));
}

void CGlDevice::OnSetRenderTarget(CGfxTexture*)
{
    if (!m_Context)
        return;
    BindTarget();
    m_AppliedSerial = 0;
}

Result CGlDevice::OnPresent()
{
    if (m_Context)
        SDL_GL_SwapWindow(m_Window);
    return D3D_OK;
}

bool CGlDevice::OnReset(const PresentParameters& params, bool recreateContext)
{
    if (recreateContext || !m_Context) {
        // The old context takes every object made in it along.
        if (m_Context) {
            SDL_GL_MakeCurrent(m_Window, nullptr);
            SDL_GL_DeleteContext(m_Context);
            m_Context = nullptr;
            m_White = 0;
        }
        return MakeContext(params);
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    SetSwapInterval(params);
    if (m_Gl.HasFramebuffers())
        m_Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    m_AppliedSerial = 0;
    return true;
}

void CGlDevice::OnDrawableSize(uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    width = w > 0 ? static_cast<uint32_t>(w) : 0;
    height = h > 0 ? static_cast<uint32_t>(h) : 0;
}

bool CGlDevice::OnReadBackBuffer(std::vector<uint32_t>& pixels)
{
    const uint32_t width = GetBackBufferWidth();
    const uint32_t height = GetBackBufferHeight();
    if (!m_Context || width == 0 || height == 0)
        return false;
    if (m_Gl.HasFramebuffers())
        m_Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    BindTarget();
    // OpenGL's rows run bottom-up; the back buffer has no alpha to speak of.
    pixels.resize(rows.size());
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* src = &rows[static_cast<size_t>(height - 1 - y) * width];
        uint32_t* dst = &pixels[static_cast<size_t>(y) * width];
        for (uint32_t x = 0; x < width; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return true;
}

uint32_t CGlDevice::OnMaxTextureSize()
{
    return m_MaxTextureSize > 0 ? std::min<uint32_t>(kMaxTextureSize, static_cast<uint32_t>(m_MaxTextureSize))
                                : kMaxTextureSize;
}

uintptr_t CGlDevice::OnIssueQuery(uintptr_t previous)
{
    if (!m_Context)
        return 0;
    if (!m_Gl.HasSync()) {
        glFinish();
        return 0;
    }
    if (previous)
        m_Gl.DeleteSync(reinterpret_cast<GLsync>(previous));
    return reinterpret_cast<uintptr_t>(m_Gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
}

bool CGlDevice::OnQueryDone(uintptr_t handle, bool flush)
{
    if (!m_Context || !m_Gl.HasSync())
        return true;
    const GLenum status =
        m_Gl.ClientWaitSync(reinterpret_cast<GLsync>(handle), flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    return status != GL_TIMEOUT_EXPIRED;
}

void CGlDevice::OnDestroyQuery(uintptr_t handle)
{
    if (m_Context && m_Gl.HasSync())
        m_Gl.DeleteSync(reinterpret_cast<GLsync>(handle));
}

} // namespace zq::platform::gfx
