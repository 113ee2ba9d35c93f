#pragma once

// One input of the textures cache fuzz target. Shared with the ordinary tests, which replay the
// inputs kept under tests/data/texture_cache/ through it.

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesLoader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

// Where the values read are summed to, so that reading them cannot be left out.
inline volatile uint32_t g_TextureCacheSink = 0;

// Loads the bytes as "properties/resources.bindump". An accepted image must keep every reader inside
// it: each index entry found again by its own name, each block with its rectangles inside the bytes,
// each surface reference naming a record, the frames of each texture walkable; and the texture
// manager must build from it and find every texture by name. Returns whether the cache was accepted;
// any memory fault or broken promise aborts.
inline bool CheckTextureCacheInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::graphics;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CTexturesLoader loader;
    if (!loader.LoadDump(copy.get(), size))
        return false;
    if (loader.IsOwned() || loader.GetSize() != size || loader.SaveDump())
        std::abort();
    const CTexturesImage image = loader.GetView();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image.GetSurfaceCount(); ++i)
        sum += image.GetSurfaces()[i].width + static_cast<uint32_t>(image.GetSurfaces()[i].path.length());
    for (uint32_t i = 0; i < image.GetTextureCount(); ++i) {
        const TextureIndexEntry& entry = image.GetIndex()[i];
        if (image.FindTexture(entry.name) != static_cast<int>(i))
            std::abort();
        TextureInfo* info = image.GetInfo(entry.info);
        if (uint64_t(entry.info) + info->GetByteSize() > size)
            std::abort();
        if (info->surface != 0 && image.GetSurfaceIndex(info->surface) < 0)
            std::abort();
        const CTexture texture(nullptr, info);
        for (uint32_t r = 0; r <= info->rectCount; ++r) {
            const UVRect rect = texture.GetFrameSurfaceRect(r);
            uint32_t bits;
            std::memcpy(&bits, &rect.u2, sizeof(bits));
            sum += bits;
        }
        for (int t : {-1, 0, 1, 99, 1000, 40000})
            sum += static_cast<uint32_t>(texture.GetFrameByTime(t));
        for (uint32_t n = 0; n <= 33; ++n)
            sum += static_cast<uint32_t>(texture.GetTimeByFrame(n));
    }

    zq::core::CTextureManager::DestroyInstance();
    zq::core::CTextureManager& manager = zq::core::CTextureManager::Instance();
    manager.BuildFromDump(loader);
    if (manager.GetTextureCount() != image.GetTextureCount())
        std::abort();
    for (uint32_t i = 0; i < image.GetTextureCount(); ++i) {
        const char* name = image.GetIndex()[i].name.c_str();
        const CTexture* texture = manager.GetItem(name);
        if (*name && (!texture || std::strcmp(manager.GetItemId(*texture), name) != 0))
            std::abort();
    }
    zq::core::CTextureManager::DestroyInstance();
    g_TextureCacheSink = sum;
    return true;
}

} // namespace zqfuzz
