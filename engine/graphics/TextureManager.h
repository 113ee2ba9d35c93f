#pragma once

#include "engine/graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace zq::core {

// The owner of every surface. This is the part surfaces and textures rely on: making run-time
// surfaces, loading an on-demand surface, counting the video memory of the device textures,
// the least-recently-used list and giving textures back around a device reset. Declared textures,
// lookups by name, eviction under the memory budget and preloading come with the texture
// declarations. Main thread only.
class CTextureManager {
public:
    static CTextureManager& Instance();
    // Deletes the manager with its surfaces; the next Instance starts afresh. For tests.
    static void DestroyInstance();

    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // A 32-bit surface with its device texture created at once; null when the texture cannot be
    // created (the surface stays in the list without one).
    graphics::CSurface* CreateSurface(uint16_t width, uint16_t height);
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }

    // Loads a surface that has no texture: creates it, then fills it from the surface's buffer
    // when it has one. Picture files are read by the image decoders, which are not part of this
    // build yet: such a surface keeps its blank texture and the failure is logged.
    bool LoadSurface(graphics::CSurface& surface);

    // Gives back every surface's device texture, or only those of render targets (before a device
    // reset). Surfaces keep their flags; on-demand ones load again at their next draw.
    void ReleaseDeviceResources(bool renderTargetsOnly);

    // Whether declared textures are loaded when first drawn rather than at start-up; the
    // application hands it the all_on_demand setting.
    void SetAllOnDemand(bool onDemand) { m_AllOnDemand = onDemand; }
    bool IsAllOnDemand() const { return m_AllOnDemand; }

    // Once per frame: loads queued surfaces for at most 10 ms, at least one. The queue is filled by
    // preloading by prefix, which comes with the texture declarations; until then it stays empty.
    void UpdatePreloading();

    void AddUsedBytes(uint32_t n) { m_UsedBytes += n; }
    void SubUsedBytes(uint32_t n) { m_UsedBytes = n < m_UsedBytes ? m_UsedBytes - n : 0; }
    uint32_t GetUsedBytes() const { return m_UsedBytes; }

    // The least-recently-used list: the head was used least recently, the tail most recently.
    graphics::CSurface* GetLruHead() const { return m_LruHead; }
    graphics::CSurface* GetLruTail() const { return m_LruTail; }
    bool IsInLru(const graphics::CSurface& surface) const;
    // Appends the surface at the tail, from wherever it was.
    void TouchSurface(graphics::CSurface& surface);
    void LeaveLru(graphics::CSurface& surface);

private:
    CTextureManager() = default;
    ~CTextureManager();

    std::list<graphics::CSurface> m_Surfaces; // list nodes keep surface addresses stable
    uint32_t m_UsedBytes = 0;
    bool m_AllOnDemand = true;
    graphics::CSurface* m_LruHead = nullptr;
    graphics::CSurface* m_LruTail = nullptr;
};

} // namespace zq::core
