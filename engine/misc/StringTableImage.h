#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq::misc {

// The string table's block, the same in memory and in its files (little-endian):
//   u32 tag, u32 count, count x {i32 id, u32 offset} sorted by id, then the texts in the order of the
//   entries, each a run of 16-bit units ended by a 0 unit; offsets count from the start of the block.
// The 32-bit image has the same layout with 32-bit units.
class CStringTableImage {
public:
    // The bytes "S16L": "properties/strings.xml.bin_utf16le" and tables built from XML.
    static constexpr uint32_t kTagUtf16 = 0x4C363153;
    // The bytes "S16" 0x01: "properties/strings.bindump".
    static constexpr uint32_t kTagBindump = 0x01363153;
    // The bytes "S32L": "strings.xml.bin_utf32le".
    static constexpr uint32_t kTagUtf32 = 0x4C323353;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kEntrySize = 8;

    struct Entry {
        int32_t id;
        std::string utf16; // UTF-16LE bytes without the terminator
    };

    // Whether the bytes are a whole 16-bit block with that tag: the entries fit, are sorted by id, and
    // each text starts where the one before ended (the first right after the entries), on a 16-bit
    // boundary, and ends in a 0 unit, the last at the end of the block. Null, or why not.
    static const char* Check(const uint8_t* data, std::size_t size, uint32_t tag);

    // A 16-bit block with the tag kTagUtf16 from the entries, sorted by id first (equal ids keep their
    // order). False when it would not fit 32-bit offsets.
    static bool Build(std::vector<Entry>& entries, std::vector<uint8_t>& block);

    // The 32-bit image of a checked 16-bit block: every 16-bit unit widened on its own. False when it
    // would not fit 32-bit offsets.
    static bool ToUtf32(const uint8_t* block, std::size_t size, std::vector<uint8_t>& image);

    // Fields of a checked block.
    static uint32_t GetCount(const uint8_t* block) { return Get32(block + 4); }
    static int32_t GetId(const uint8_t* block, uint32_t index)
    {
        return static_cast<int32_t>(Get32(block + kHeaderSize + kEntrySize * index));
    }
    static uint32_t GetOffset(const uint8_t* block, uint32_t index)
    {
        return Get32(block + kHeaderSize + kEntrySize * index + 4);
    }

    static uint32_t Get32(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
               | static_cast<uint32_t>(p[3]) << 24;
    }
    static void Put32(uint8_t* p, uint32_t v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
};

} // namespace zq::misc
