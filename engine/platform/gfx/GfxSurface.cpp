/*
 * A texture's surface passes reference counting and descriptions to its texture; without one it is
 * the back buffer, which keeps its own count of outside references and takes its size from the
 * device.
 */
#include "engine/platform/gfx/GfxSurface.h"

#include "engine/platform/gfx/GfxDevice.h"
#include "engine/platform/gfx/GfxTexture.h"

namespace zq::platform::gfx {

uint32_t CGfxSurface::AddRef()
{
    if (m_Texture)
        return m_Texture->AddRef();
    return ++m_OutsideRefs;
}

uint32_t CGfxSurface::Release()
{
    if (m_Texture)
        return m_Texture->Release();
    // More releases than references handed out must not make a reset refuse forever.
    if (m_OutsideRefs > 0)
        --m_OutsideRefs;
    return m_OutsideRefs;
}

Result CGfxSurface::GetDesc(SurfaceDesc* desc) const
{
    if (m_Texture)
        return m_Texture->GetLevelDesc(0, desc);
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->format = D3DFMT_X8R8G8B8;
    desc->usage = D3DUSAGE_RENDERTARGET;
    desc->pool = D3DPOOL_DEFAULT;
    // The size is read from the device at each call rather than stored in the surface.
    desc->width = m_Device->GetBackBufferWidth();
    desc->height = m_Device->GetBackBufferHeight();
    return D3D_OK;
}

} // namespace zq::platform::gfx
