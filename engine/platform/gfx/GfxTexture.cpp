/*
 * Implements a one-level texture over its system-memory shadow: descriptions come from the shadow
 * and the creation arguments, locks hand out the shadow's bytes, and unlocks commit them and tell
 * the device. LockRect and UnlockRect must pair, and a second lock before the unlock is refused.
 * Once the device is gone, locking still works on the shadow alone, with no injected failure,
 * readback, upload or trace.
 */
#include "engine/platform/gfx/GfxTexture.h"

#include "engine/platform/gfx/GfxDevice.h"

namespace zq::platform::gfx {

CGfxTexture::CGfxTexture(CGfxDevice* device, uint32_t id, uint32_t width, uint32_t height, uint32_t usage,
                         Format format, Pool pool)
    : CGfxResource(device), m_Shadow(format, width, height), m_Id(id), m_Usage(usage), m_Pool(pool)
{
}

CGfxTexture::~CGfxTexture()
{
    if (GetDevice())
        GetDevice()->TextureDestroyed(*this);
}

Result CGfxTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    desc->format = GetFormat();
    desc->usage = m_Usage;
    desc->pool = m_Pool;
    desc->width = GetWidth();
    desc->height = GetHeight();
    return D3D_OK;
}

Result CGfxTexture::LockRect(uint32_t level, LockedRect* locked, uint32_t flags)
{
    CGfxDevice* device = GetDevice();
    // A test's injected failure can only apply while the texture still has a device.
    Result r = device ? device->Injected(GfxCall::LockRect) : D3D_OK;
    if (!Failed(r) && (level != 0 || !locked || m_Locked))
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        // What was drawn into a render target lives on the device until read back.
        if (device && IsRenderTarget() && (flags & D3DLOCK_DISCARD) == 0)
            device->RefreshTarget(*this);
        locked->bits = m_Shadow.LockBits();
        locked->pitch = static_cast<int32_t>(m_Shadow.LockPitch());
        m_Locked = true;
        m_LockFlags = flags;
    }
    if (device)
        device->Trace(r, "LockRect tex%u %u %x", m_Id, level, flags);
    return r;
}

Result CGfxTexture::UnlockRect(uint32_t level)
{
    CGfxDevice* device = GetDevice();
    Result r = device ? device->Injected(GfxCall::UnlockRect) : D3D_OK;
    if (!Failed(r) && (level != 0 || !m_Locked))
        r = D3DERR_INVALIDCALL;
    if (!Failed(r)) {
        m_Locked = false;
        // A read-only lock commits nothing and sends nothing to the device.
        if ((m_LockFlags & D3DLOCK_READONLY) == 0) {
            m_Shadow.Commit();
            if (device)
                device->TextureUnlocked(*this);
        }
    }
    if (device)
        device->Trace(r, "UnlockRect tex%u %u", m_Id, level);
    return r;
}

Result CGfxTexture::GetSurfaceLevel(uint32_t level, CGfxSurface** surface)
{
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The reference is taken on the texture, since the surface shares its count; releasing the
    // surface gives it back.
    AddRef();
    *surface = &m_Surface;
    return D3D_OK;
}

} // namespace zq::platform::gfx
