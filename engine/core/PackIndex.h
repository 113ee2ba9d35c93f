#pragma once

#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::core {

// One entry of game.pack's index, 128 bytes as stored (little-endian): the path as the image of a
// String<char, 112> (length, capacity, hash, unused, NUL-terminated text), the size of the file's
// data and its offset from the start of the pack.
struct PackEntry {
    String<char, 112> path;
    uint32_t size;
    uint32_t offset;
};
static_assert(sizeof(PackEntry) == 128, "index entries are 128 bytes in the file");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pack is read in place as little-endian");

// The index of a pack image in memory, trusted only after Open has checked all of it.
//
// The image can change under the index while it is open (the file replaced in place): Open copies
// the header's count and the entries into the index's own memory first and checks that copy, and
// every answer comes from it. Bytes changing in the image can change what a file reads, never where.
//
// game.pack: "ZQP" 0x01, u32 entry count, u32 size of the whole file, the entries sorted by path in
// String byte order, then the files' data, each preceded by its size again as a u32.
class CPackIndex {
public:
    static constexpr std::size_t kHeaderSize = 12;
    static constexpr uint16_t kPathCapacity = 112;
    static constexpr char kMagic[4] = {'Z', 'Q', 'P', '\x01'};

    enum class Error {
        None,
        Misaligned,       // the image does not start on a 4-byte boundary
        TooSmall,         // shorter than the header
        BadMagic,
        SizeMismatch,     // the stored file size is not the real one
        IndexPastEnd,     // the entry count reaches past the end of the file
        BadCapacity,      // an entry's capacity field is not 112
        BadPath,          // empty, longer than 111 characters, without its terminator, or with a NUL inside
        BadHash,          // a stored hash that is 0 or not the hash of the path
        Unsorted,         // not in strictly ascending path order (duplicates included)
        DataOverlapsIndex,// data, or the size before it, starts inside the header or the index
        DataPastEnd,      // offset + size beyond the end of the file
        SizeFieldMismatch,// the u32 before the data differs from the entry's size
    };

    // Copies the entries out of the image, checks the copy (with 64-bit arithmetic) and, when it is
    // sound, keeps it. On any error the index stays empty. The image must outlive the index; nothing
    // is ever written into it.
    Error Open(const uint8_t* data, std::size_t size);
    void Close();

    static const char* Describe(Error error);

    bool IsOpen() const { return m_Data != nullptr; }
    const PackEntry* begin() const { return m_Entries.data(); }
    const PackEntry* end() const { return m_Entries.data() + m_Entries.size(); }
    std::size_t Count() const { return m_Entries.size(); }
    const uint8_t* Data() const { return m_Data; }
    std::size_t Size() const { return m_Size; }
    // Where the entry's data starts inside the image; the entry is one of this index's copies.
    const uint8_t* EntryData(const PackEntry& entry) const { return m_Data + entry.offset; }
    // When Open failed: the entry at fault, or -1 for the header.
    long FailedEntry() const { return m_FailedEntry; }

private:
    Error CheckEntry(const PackEntry& entry, const PackEntry* previous, uint64_t indexEnd, std::size_t size,
                     const uint8_t* data) const;

    const uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::vector<PackEntry> m_Entries; // the checked copy
    long m_FailedEntry = -1;
};

} // namespace zq::core
