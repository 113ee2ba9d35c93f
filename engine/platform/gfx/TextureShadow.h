#pragma once

#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace zq::platform::gfx {

// The system-memory copy of one texture: its pixels as 32-bit 0xAARRGGBB, row by row, plus, for
// formats other than A8R8G8B8, the bytes in the texture's own format as the last lock left them.
// Read-back and rebuilding a texture after the device lost it both come from here.
class CTextureShadow
{
public:
    // Zero-filled. Throws std::bad_alloc like any container when memory runs out.
    CTextureShadow(Format format, uint32_t width, uint32_t height);

    Format GetFormat() const { return m_Format; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

    const uint32_t* Pixels() const { return m_Pixels.data(); }
    uint32_t* Pixels() { return m_Pixels.data(); }

    // What a lock hands out: the pixels themselves for A8R8G8B8, the native copy otherwise.
    uint8_t* LockBits();
    uint32_t LockPitch() const;

    // Turns what a writing lock left in the native copy into pixels.
    void Commit();
    // Brings the native copy in line after the pixels were replaced from the device.
    void PixelsReplaced();

private:
    Format m_Format;
    uint32_t m_Width;
    uint32_t m_Height;
    std::vector<uint32_t> m_Pixels;
    std::vector<uint8_t> m_Native;
};

} // namespace zq::platform::gfx
