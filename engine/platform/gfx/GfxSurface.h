#pragma once

#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>

namespace zq::platform::gfx {

class CGfxDevice;
class CGfxTexture;

// A drawable picture: level 0 of a texture, or the device's back buffer. A texture's surface shares
// the texture's reference count (holding the surface keeps the texture alive). The back buffer
// belongs to its device; the references handed out for it are counted so that a reset can refuse
// while someone still holds one.
class CGfxSurface
{
public:
    uint32_t AddRef();
    uint32_t Release();

    Result GetDesc(SurfaceDesc* desc) const;

    // The texture whose level this is; null for the back buffer.
    CGfxTexture* GetTexture() const { return m_Texture; }
    bool IsBackBuffer() const { return m_Texture == nullptr; }

    CGfxSurface(const CGfxSurface&) = delete;
    CGfxSurface& operator=(const CGfxSurface&) = delete;

private:
    friend class CGfxTexture;
    friend class CGfxDevice;

    explicit CGfxSurface(CGfxTexture* texture) : m_Texture(texture) {}
    explicit CGfxSurface(CGfxDevice* device) : m_Device(device) {}

    CGfxTexture* m_Texture = nullptr;
    CGfxDevice* m_Device = nullptr;
    uint32_t m_OutsideRefs = 0; // back buffer only
};

} // namespace zq::platform::gfx
