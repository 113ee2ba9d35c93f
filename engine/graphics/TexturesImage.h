#pragma once

#include "engine/graphics/GroupRecord.h"
#include "engine/graphics/SurfaceRecord.h"
#include "engine/graphics/TextureIndexEntry.h"
#include "engine/graphics/TextureInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::graphics {

// A view of the textures image: the declared surfaces, groups and textures in one little-endian
// block, which the texture manager uses in place. Layout, offsets from the start:
//   header   16 bytes: u32 tag "TEX" + revision 1, u32 surface count S, group count G, texture count T
//   16                 S surface records (136 bytes), sorted by path
//   then               G group records (104 bytes), in document order
//   then               T index entries (104 bytes), sorted by name
//   then               the TextureInfo blocks (220 bytes + 16 per frame rectangle)
// Only bytes that passed Check are viewed: every count, offset and name in them is then sound.
class CTexturesImage
{
public:
    static constexpr uint32_t kTag = 0x01584554;
    static constexpr uint32_t kRevision = 1;
    static constexpr uint32_t kHeaderSize = 16;

    CTexturesImage() = default;
    // The bytes must have passed Check and stay alive and unmoved while the view is used.
    CTexturesImage(uint8_t* data, std::size_t size);

    bool IsEmpty() const { return m_Data == nullptr; }
    const uint8_t* GetData() const { return m_Data; }
    std::size_t GetSize() const { return m_Size; }

    uint32_t GetSurfaceCount() const { return m_SurfaceCount; }
    uint32_t GetGroupCount() const { return m_GroupCount; }
    uint32_t GetTextureCount() const { return m_TextureCount; }
    const SurfaceRecord* GetSurfaces() const;
    const GroupRecord* GetGroups() const;
    const TextureIndexEntry* GetIndex() const;
    // The block at that offset (taken from an index entry).
    TextureInfo* GetInfo(uint32_t offset) const;
    // Which surface record starts at the offset; -1 for 0 (no surface).
    int GetSurfaceIndex(uint32_t offset) const;
    // The position in the index of the texture of that name, -1 when none.
    int FindTexture(const String<char, 88>& name) const;

    // The first u32 of the bytes (zero-padded when there are fewer than four).
    static uint32_t ReadTag(const uint8_t* data, std::size_t size);

    // Whether the bytes are an image that can be used as it is: the tag; tables inside the size;
    // names terminated within their capacity without a NUL inside; known format codes and flags;
    // group and surface references that name records; an index sorted by name whose blocks are
    // aligned, lie behind it, hold their rectangles and bear the entry's name; blocks marked
    // shared, with at most 32 delays and map entries.
    // Hashes stored in the names are not trusted: every one is computed again in place, and one
    // stored that is not its text's (0 is none) marks a name damaged in the file. False with the
    // reason.
    static bool Check(uint8_t* data, std::size_t size, std::string& reason);

private:
    uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    uint32_t m_SurfaceCount = 0;
    uint32_t m_GroupCount = 0;
    uint32_t m_TextureCount = 0;
};

} // namespace zq::graphics
