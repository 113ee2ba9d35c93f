#pragma once

#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/UVRect.h"

#include <boost/enable_shared_from_this.hpp>

#include <cstdint>

namespace zq::graphics {

// A texture handle: one use of a surface plus the description of the frames cut from it. Copied
// by value everywhere. It owns its description unless the description is shared (flag 0x2, the
// blocks of the textures image). A handle without a description answers as having no frames.
// A handle that shared pointers own (an image's own copy, CTextureRef) names them, so that whoever
// is handed it (another image, a script) takes a share of it; a copy of it starts owned by none.
class CTexture : public boost::enable_shared_from_this<CTexture> {
public:
    CTexture() = default;
    // A single frame covering the whole surface.
    explicit CTexture(CSurface* surface);
    // Takes a use of the surface and the description: a shared one is pointed at, any other is
    // owned from now on (made by TextureInfo::Allocate or Clone).
    CTexture(CSurface* surface, TextureInfo* info);
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture();

    void SetSurface(CSurface* surface);
    CSurface* GetSurface() { return m_Surface; }
    const CSurface* GetSurface() const { return m_Surface; }
    const TextureInfo* GetInfo() const { return m_Info; }

    // The frame size in pixels.
    int GetWidth() const { return m_Info ? m_Info->frameWidth : 0; }
    int GetHeight() const { return m_Info ? m_Info->frameHeight : 0; }
    bool IsAnimated() const { return m_Info && m_Info->frameCount > 1; }
    uint32_t EnumFrames() const { return m_Info ? m_Info->frameCount : 0; }
    int16_t GetAnimTime() const { return m_Info ? m_Info->totalTime : 0; }

    // Rectangle n, or rectangle 0 when n is past the last (so -1 gives rectangle 0); all zeros when
    // there is none.
    UVRect GetFrameSurfaceRect(uint32_t n) const;
    UVRect GetSurfaceRect() const;

    // The frame shown at t ms: -1 without frames or past the end of the walk, 0 for one frame or an
    // animation without time.
    int GetFrameByTime(int t) const;
    // When map entry n starts, in ms; 0 past the map.
    int16_t GetTimeByFrame(uint32_t n) const;

    // The address of pixel (x, y) of the frame in the surface's buffer (frame -1: the first
    // rectangle); null without a buffer or outside the frame or the surface.
    uint32_t* Pixel(uint32_t x, uint32_t y, int frame) const;

    bool SurfaceIsBuffer() const { return m_Surface && m_Surface->GetBuffer(); }
    // Keeps an existing buffer.
    void CreateBuffer() const;
    bool LoadBuffer() const;
    void DropBuffer() const;
    bool CommitBits() const;

private:
    void Drop();
    void Take(CSurface* surface, TextureInfo* info);

    CSurface* m_Surface = nullptr;
    TextureInfo* m_Info = nullptr;
};

} // namespace zq::graphics
