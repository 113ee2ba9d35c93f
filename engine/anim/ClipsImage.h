#pragma once

#include "engine/anim/ClipBlock.h"
#include "engine/anim/ClipDirectoryEntry.h"
#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::misc::anim {

// A view of the clips image: every clip declaration in one little-endian block that clips and
// clip objects read in place. Layout, offsets from the start:
//   0        u32 tag "CLP" + revision 1, u32 clip count N
//   8        N directory entries (100 bytes), ascending by name
//   then     the clip blocks: a 116-byte head, the object descriptions, a u32 0 end marker
// Only bytes that passed Check are viewed.
class CClipsImage
{
public:
    static constexpr uint32_t kTag = 0x01504C43;
    static constexpr uint32_t kRevision = 1;
    static constexpr uint32_t kHeaderSize = 8;

    CClipsImage() = default;
    // The bytes must have passed Check (or come from the builder) and stay alive while viewed.
    CClipsImage(const uint8_t* data, std::size_t size);

    bool IsEmpty() const { return m_Data == nullptr; }
    uint32_t GetClipCount() const { return m_Count; }
    const ClipDirectoryEntry* GetDirectory() const;
    const ClipBlock* GetClip(uint32_t offset) const;
    // Binary search of the directory; null when the name is not there.
    const ClipBlock* FindClip(const String<char, 88>& name) const;

    // The first u32 of the bytes (zero-padded when there are fewer than four).
    static uint32_t ReadTag(const uint8_t* data, std::size_t size);

    // Whether the bytes are an image every reader can walk without leaving them: the tag; a
    // directory inside the bytes, strictly ascending by name; each block 4-aligned behind the
    // directory, inside the bytes, bearing its entry's name; each description at least its common
    // part, exactly as large as its kind data and points need, of a known kind and inside its
    // block; the end marker closing each block; every fixed string terminated within its capacity.
    // Stored hashes are not trusted: each one that is set is computed again in place (a zero hash
    // is computed on first comparison). False with the reason.
    static bool Check(uint8_t* data, std::size_t size, std::string& reason);

private:
    const uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    uint32_t m_Count = 0;
};

} // namespace zq::misc::anim
