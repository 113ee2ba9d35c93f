#pragma once

#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TexturesImage.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace zq::graphics {
class CTexturesLoader;
}

namespace zq::core {

// The owner of every surface of the program. It builds one texture per declared texture from the
// textures image and finds them by name; loads on-demand surfaces from their picture files (PNG,
// JPEG, PVR, LZO-packed PVR) at their first draw; keeps the video memory of its surfaces under a
// budget by unloading the least recently used on-demand surfaces; and preloads a chosen set of
// surfaces a little every frame. Main thread only.
class CTextureManager
{
public:
    // Eviction starts when the device textures take more than the high limit and stops at or
    // below the low one.
    static constexpr uint32_t kHighLimit = 0x8000000; // 128 MiB
    static constexpr uint32_t kLowLimit = 0x6000000;  // 96 MiB
    // Real time preloading may take per frame; at least one surface is loaded in any case.
    static constexpr double kPreloadBudgetMs = 10.0;

    static CTextureManager& Instance();
    // Deletes the manager with its surfaces and textures; the next Instance starts afresh. For tests.
    static void DestroyInstance();

    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // Whether every declared surface starts on demand and unloaded, to be loaded by its first draw
    // (the default). Without it only the surfaces of groups that load on demand do; the others
    // are loaded when the textures are built and are never evicted.
    void SetAllOnDemand(bool allOnDemand) { m_AllOnDemand = allOnDemand; }
    bool IsAllOnDemand() const { return m_AllOnDemand; }
    bool GetAllOnDemand() const { return m_AllOnDemand; }

    // Makes a surface per surface record and a texture per index entry of the loader's image, once;
    // a loader without an image does nothing. The manager keeps its own hold on the image, whose
    // blocks the textures use in place. A picture with a language variant in the pack gets its size
    // from that file, and its textures become one frame covering it (half its size with "_2!" in
    // the path).
    void BuildFromDump(const graphics::CTexturesLoader& loader);
    bool IsBuilt() const { return m_Built; }

    // The declared texture of that name; null for a null or empty name, before the build, or for a
    // name that is not declared. No log line.
    const graphics::CTexture* GetItem(const char* name) const;
    graphics::CTexture* GetItem(const char* name);
    // Whether the texture is one of the declared textures of the manager now made (the ones fonts
    // point at too): those live until the manager goes and are never changed in place. Makes no
    // manager.
    static bool IsDeclaredTexture(const graphics::CTexture* texture);
    // The texture's name; "" for a texture without a description.
    const char* GetItemId(const graphics::CTexture& texture) const;
    uint32_t GetTextureCount() const { return static_cast<uint32_t>(m_Textures.size()); }

    // A 32-bit surface with its device texture created at once; null when the texture cannot be
    // created (the surface stays in the list without one).
    graphics::CSurface* CreateSurface(uint16_t width, uint16_t height);
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }
    // Erases every surface no texture handle uses (with its texture and buffer).
    void RemoveUnusedSurfaces();
    // Unloads every on-demand surface that has a picture file to load again from.
    void UnloadAllOnDemandSurfaces();
    // Gives back every surface's device texture, or only those of render targets (before a device
    // reset). Surfaces keep their flags; on-demand ones load again at their next draw.
    void ReleaseDeviceResources(bool renderTargetsOnly);

    // Loads a surface that has no texture: creates it, then fills it from the surface's buffer or
    // from its picture file; a picture that cannot be decoded, or has another size than the surface,
    // leaves the texture blank and is logged. A surface made at run time stays blank.
    bool LoadSurface(graphics::CSurface& surface);

    // Video memory of the device textures. Adding past the high limit evicts.
    void AddUsedBytes(uint32_t n);
    void SubUsedBytes(uint32_t n) { m_UsedBytes = n < m_UsedBytes ? m_UsedBytes - n : 0; }
    uint32_t GetUsedBytes() const { return m_UsedBytes; }

    // The surface whose device texture it is (each surface with a texture counts as drawn); null
    // when none.
    graphics::CSurface* FindSurfaceByTexture(const platform::gfx::CGfxTexture* texture);

    // Replaces the preload queue with the surfaces of the pack's files whose paths begin with the
    // prefix; UpdatePreloading loads from it once per frame for at most kPreloadBudgetMs.
    void PreloadSurfacesByPrefix(const char* prefix);
    void StopSurfacesPreloading();
    void UpdatePreloading();
    // Surfaces still waiting in the queue.
    size_t GetPreloadCount() const { return m_Preload.size() - m_PreloadNext; }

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

    // Unloads on-demand surfaces from the least recently used on until the low limit is reached.
    void Evict();
    // Only a surface with a picture file can be unloaded: one made at run time would come back blank.
    static bool CanReload(const graphics::CSurface& surface);
    static void EnumPreloadFile(void* user, const char* path);

    std::list<graphics::CSurface> m_Surfaces; // list nodes keep surface addresses stable
    bool m_AllOnDemand = true;
    bool m_Built = false;
    std::shared_ptr<uint8_t[]> m_Image; // the textures image the declared textures point into
    graphics::CTexturesImage m_View;
    std::vector<graphics::CTexture> m_Textures; // in index order
    std::vector<graphics::CSurface*> m_Preload;
    size_t m_PreloadNext = 0;
    uint32_t m_UsedBytes = 0;
    uint32_t m_HighLimit = kHighLimit;
    uint32_t m_LowLimit = kLowLimit;
    graphics::CSurface* m_LruHead = nullptr;
    graphics::CSurface* m_LruTail = nullptr;
};

} // namespace zq::core
