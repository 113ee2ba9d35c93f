#pragma once

#include "engine/graphics/Direct3D.h"
#include "engine/graphics/PixelShader.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Vertex.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/win/PlatformWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqtest {

// Mesa's libraries stay loaded for the whole run: unloaded, whatever they keep until exit would be
// reported as leaks from unknown code.
class KeepGlLoaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_GL_LoadLibrary(nullptr);
    }
};

inline const ::testing::Environment* const g_KeepGlLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);

// A hidden OpenGL window with the process-wide device made on it, for tests that draw on the
// offscreen driver and read the back buffer.
class GlWindow {
public:
    // Empty when the window and its device are up, else why not.
    std::string Open(int width, int height, const wchar_t* title)
    {
        using namespace zq::platform::gfx;
        m_PreviousBackend = CGfxDriver::GetDefaultBackend();
        CGfxDriver::SetDefaultBackend(Backend::OpenGL);
        m_Width = width;
        m_Height = height;
        zq::platform::CPlatformWindow::Params params;
        params.title = title;
        params.width = width;
        params.height = height;
        params.openGl = true;
        params.visible = false;
        if (!m_Window.Create(params))
            return std::string("no window: ") + SDL_GetError();
        zq::graphics::CDirect3D::Instance().Release(false);
        if (!zq::graphics::CDirect3D::Instance().CreateDevice(m_Window.GetHandle(), 0, 0, false))
            return std::string("no device: ") + SDL_GetError();
        return std::string();
    }

    // After the test has let go of its renderer and textures.
    void Close()
    {
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CDirect3D::Instance().Release(false);
        m_Window.Destroy();
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(m_PreviousBackend);
    }

    // The back buffer, row by row, before it is presented; false when it cannot be read whole.
    bool ReadBackBuffer(std::vector<uint32_t>& pixels) const
    {
        zq::graphics::CDirect3D& d3d = zq::graphics::CDirect3D::Instance();
        return d3d.GetDevice()->ReadSurfacePixels(d3d.GetBackBuffer(), pixels) == zq::platform::gfx::D3D_OK &&
               pixels.size() == static_cast<size_t>(m_Width) * m_Height;
    }

private:
    zq::platform::gfx::Backend m_PreviousBackend = zq::platform::gfx::Backend::OpenGL;
    zq::platform::CPlatformWindow m_Window;
    int m_Width = 0;
    int m_Height = 0;
};

// A design-unit rectangle drawn the way the renderer draws: through the render state (transform and
// clip), then its shader, blend mode, texture and vertices to the device layer.
inline void DrawStateRect(zq::graphics::CRenderState& state, zq::graphics::CRenderDevice& device, float x, float y,
                          float w, float h, uint32_t color, zq::graphics::CSurface* surface = nullptr)
{
    using zq::graphics::Vertex;
    auto at = [&](float px, float py, float u, float v) {
        Vertex p;
        p.x = px;
        p.y = py;
        p.u = u;
        p.v = v;
        p.diffuse = color;
        return p;
    };
    Vertex v[zq::graphics::CRenderState::kDrawVertices] = {at(x, y, 0, 0),     at(x + w, y, 1, 0),
                                                           at(x, y + h, 0, 1), at(x, y + h, 0, 1),
                                                           at(x + w, y, 1, 0), at(x + w, y + h, 1, 1)};
    uint32_t count = 6;
    state.TransformAndClip(v, count, false);
    if (count < 3)
        return;
    const zq::graphics::CPixelShader* shader = state.GetPixelShader();
    device.SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
    device.SetBlendMode(state.GetBlendMode());
    device.SetTexture(0, surface ? surface->GetDeviceTexture() : nullptr);
    device.DrawVertices(zq::platform::gfx::D3DPT_TRIANGLELIST, v, count);
}

} // namespace zqtest
