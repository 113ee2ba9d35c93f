#pragma once

#include "engine/platform/gfx/GfxResource.h"
#include "engine/platform/gfx/GfxSurface.h"
#include "engine/platform/gfx/TextureShadow.h"
#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>

namespace zq::platform::gfx {

// A texture of one level. Its pixels live in a shadow copy in system memory (see CTextureShadow);
// the device keeps its own copy for drawing. Locking hands out the shadow in the texture's format
// (rows, or for DXT formats rows of 4x4 blocks, `pitch` bytes apart); releasing a lock that may
// have written converts the bytes to 32-bit pixels and sends them to the device. A lock of a render
// target first reads back what was drawn into it.
class CGfxTexture : public CGfxResource
{
public:
    uint32_t GetWidth() const { return m_Shadow.GetWidth(); }
    uint32_t GetHeight() const { return m_Shadow.GetHeight(); }
    Format GetFormat() const { return m_Shadow.GetFormat(); }
    uint32_t GetUsage() const { return m_Usage; }
    Pool GetPool() const { return m_Pool; }
    uint32_t GetLevelCount() const { return 1; }
    bool IsRenderTarget() const { return (m_Usage & D3DUSAGE_RENDERTARGET) != 0; }

    Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    // The whole level only. D3DLOCK_READONLY promises no writes, so the unlock sends nothing.
    Result LockRect(uint32_t level, LockedRect* locked, uint32_t flags);
    Result UnlockRect(uint32_t level);
    // The level's surface, with a reference taken on the texture.
    Result GetSurfaceLevel(uint32_t level, CGfxSurface** surface);

    // Number of the texture in its device's call log ("tex<N>").
    uint32_t GetId() const { return m_Id; }
    bool IsLocked() const { return m_Locked; }
    const CTextureShadow& GetShadow() const { return m_Shadow; }

    // Backend bookkeeping: its object names and a cache of the sampling parameters last set.
    struct BackendData
    {
        uintptr_t object = 0;
        uintptr_t target = 0;
        uint32_t sampling = 0xFFFFFFFFu;
    };
    BackendData& Backend() { return m_Backend; }
    CTextureShadow& Shadow() { return m_Shadow; }

private:
    friend class CGfxDevice;

    CGfxTexture(CGfxDevice* device, uint32_t id, uint32_t width, uint32_t height, uint32_t usage,
                Format format, Pool pool);
    ~CGfxTexture() override;

    CTextureShadow m_Shadow;
    CGfxSurface m_Surface{this};
    uint32_t m_Id;
    uint32_t m_Usage;
    Pool m_Pool;
    bool m_Locked = false;
    uint32_t m_LockFlags = 0;
    BackendData m_Backend;
};

} // namespace zq::platform::gfx
