#pragma once

#include "engine/graphics/SurfaceRecord.h"
#include "engine/platform/gfx/GfxTexture.h"

#include <cstdint>
#include <memory>

namespace zq::core {
class CTextureManager;
}

namespace zq::graphics {

// One device texture with its size, pixel format and loading state, and an optional system-memory
// copy of its pixels. Surfaces belong to the texture manager; texture handles count their uses.
// Main thread only.
class CSurface {
public:
    enum Flags : uint8_t {
        FlagOnDemand = 0x02,     // loaded by its first draw
        FlagUnloaded = 0x04,     // on demand and not loaded now
        FlagRenderTarget = 0x08, // drawn into; released before a device reset
        FlagNearest = 0x10,      // sampled without filtering
    };

    // Pixel formats by code (0 to 15): the device format (0 when there is none) and bits per pixel.
    static platform::gfx::Format DeviceFormat(uint8_t code);
    static uint32_t BitsPerPixel(uint8_t code);
    static bool IsBlockFormat(uint8_t code);

    CSurface(uint16_t width, uint16_t height, uint8_t flags);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    uint16_t GetWidth() const { return m_Width; }
    uint16_t GetHeight() const { return m_Height; }
    bool IsValid() const { return m_Texture != nullptr; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    uint8_t GetFormat() const { return m_Format; }
    // Takes effect with the next CreateTexture.
    void SetFormat(uint8_t code) { m_Format = code; }
    uint32_t GetByteSize() const { return m_ByteSize; }
    uint32_t GetLastUseTime() const { return m_LastUseTime; }
    const SurfaceRecord* GetRecord() const { return m_Record; }
    void SetRecord(const SurfaceRecord* record) { m_Record = record ? record : &SurfaceRecord::Empty(); }
    uint32_t* GetBuffer() const { return m_Buffer.get(); }
    // Neighbours in the least-recently-used list: the next is more recently used.
    CSurface* GetNext() const { return m_Next; }
    CSurface* GetPrevious() const { return m_Previous; }

    void AddRef() { ++m_UseCount; }
    void RemoveRef();
    uint32_t GetUseCount() const { return m_UseCount; }

    // The device texture every draw uses: an unloaded on-demand surface is loaded first, and the
    // surface becomes the most recently used. Null when there is none.
    platform::gfx::CGfxTexture* GetDeviceTexture();
    // The texture without loading or touching anything.
    platform::gfx::CGfxTexture* GetTexture() const { return m_Texture; }

    // (Re)creates the device texture in the surface's format; false (logged) when the format has no
    // device format, there is no device or the device refuses.
    bool CreateTexture();
    // Gives the device texture back (and with it the buffer); Unload also marks the surface
    // unloaded; Destroy frees the buffer in any case.
    void Release();
    void Unload();
    void Destroy();

    // A zeroed width x height buffer of 32-bit pixels in place of any old one.
    bool CreateBuffer();
    void DropBuffer() { m_Buffer.reset(); }
    // Copies width x height 32-bit pixels into a 32-bit texture.
    bool Upload(const uint32_t* pixels);
    // Uploads the buffer; false without texture or buffer.
    bool CommitBits();
    // Reads the texture back into the buffer as 32-bit pixels, whatever its format.
    bool LoadBuffer();
    // Copies a whole level in the surface's own format (rows, or rows of 4x4 blocks, packed).
    bool CopyBits(const void* data, uint16_t width, uint16_t height);

private:
    friend class core::CTextureManager;

    // Loads an on-demand surface that has no texture.
    void LoadOnDemand();

    platform::gfx::CGfxTexture* m_Texture = nullptr; // one reference
    std::unique_ptr<uint32_t[]> m_Buffer;
    uint16_t m_Width;
    uint16_t m_Height;
    // Wider than the 16 bits it needs for its handles: a count that wraps lets an in-use surface
    // be removed as unused.
    uint32_t m_UseCount = 0;
    uint8_t m_Flags;
    uint8_t m_Format = 1;
    uint32_t m_ByteSize = 0;
    uint32_t m_LastUseTime = 0;
    const SurfaceRecord* m_Record = &SurfaceRecord::Empty();
    CSurface* m_Next = nullptr;
    CSurface* m_Previous = nullptr;
};

} // namespace zq::graphics
