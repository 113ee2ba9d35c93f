/*
 * Reads the fixed PVR header and answers, for each pixel type, its texture format code and the
 * byte size of one level. One table, keyed by the type in the header's low flag byte, drives both
 * answers. A type the table lacks is therefore unsupported everywhere: FormatCode and LevelBytes
 * both give 0 for it. Parse only copies the fields and leaves every check to its caller.
 */
#include "engine/graphics/PVRHeader.h"

namespace zq::misc::imagelib {

namespace {

// One supported pixel type: its format code, its block geometry and the smallest size a level is
// stored at.
struct TypeEntry
{
    uint8_t type;
    uint8_t formatCode;
    uint8_t blockWidth; // pixels per block; 1 for the uncompressed types
    uint8_t blockHeight;
    uint8_t blockBytes;
    uint8_t minWidth; // a level is stored at least this large
    uint8_t minHeight;
};

const TypeEntry kPixelTypes[] = {
    {0, 3, 1, 1, 2, 1, 1},    // ARGB 4444
    {1, 6, 1, 1, 2, 1, 1},    // ARGB 1555
    {2, 5, 1, 1, 2, 1, 1},    // RGB 565
    {5, 1, 1, 1, 4, 1, 1},    // ARGB 8888
    {16, 4, 1, 1, 2, 1, 1},   // RGBA 4444, OpenGL order
    {17, 7, 1, 1, 2, 1, 1},   // RGBA 5551, OpenGL order
    {18, 2, 1, 1, 4, 1, 1},   // RGBA 8888, OpenGL order
    {19, 5, 1, 1, 2, 1, 1},   // RGB 565, OpenGL order
    {24, 9, 8, 4, 8, 16, 8},  // PVRTC 2 bits per pixel
    {25, 8, 4, 4, 8, 8, 8},   // PVRTC 4 bits per pixel
    {32, 11, 4, 4, 8, 1, 1},  // DXT1
    {34, 13, 4, 4, 16, 1, 1}, // DXT3
    {36, 15, 4, 4, 16, 1, 1}, // DXT5
    {54, 10, 4, 4, 8, 1, 1},  // ETC1
};

// Linear search of the table; null for a type it lacks.
const TypeEntry* Find(uint32_t type)
{
    for (const TypeEntry& entry : kPixelTypes)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// Assembles the value byte by byte, so the result is little-endian whatever the host's byte order.
uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool PVRHeader::Parse(const uint8_t* data, std::size_t size, PVRHeader& header)
{
    if (!data || size < kSize)
        return false;
    // Pointers in the order the fields sit in the file, so the loop below fills them four bytes at
    // a time.
    uint32_t* const fields[] = {&header.headerSize,  &header.height,   &header.width,     &header.mipMapCount,
                                &header.flags,       &header.dataSize, &header.bitCount,  &header.redMask,
                                &header.greenMask,   &header.blueMask, &header.alphaMask, &header.magic,
                                &header.surfaceCount};
    static_assert(sizeof(fields) / sizeof(fields[0]) * 4 == kSize, "one pointer per header field");
    for (uint32_t* field : fields) {
        *field = U32At(data);
        data += 4;
    }
    return true;
}

uint32_t PVRHeader::FormatCode(uint32_t pixelType)
{
    const TypeEntry* entry = Find(pixelType);
    return entry ? entry->formatCode : 0;
}

uint64_t PVRHeader::LevelBytes(uint32_t pixelType, uint32_t width, uint32_t height)
{
    const TypeEntry* entry = Find(pixelType);
    if (!entry)
        return 0;
    // Clamped first, then rounded up to whole blocks. A 2x2 PVRTC 4-bit level becomes 8x8, which
    // is 2 by 2 blocks of 8 bytes, 32 bytes; a 10x6 DXT1 level is 3 by 2 blocks, 48 bytes.
    const uint64_t w = width < entry->minWidth ? entry->minWidth : width;
    const uint64_t h = height < entry->minHeight ? entry->minHeight : height;
    const uint64_t columns = (w + entry->blockWidth - 1) / entry->blockWidth;
    const uint64_t rows = (h + entry->blockHeight - 1) / entry->blockHeight;
    return columns * rows * entry->blockBytes;
}

} // namespace zq::misc::imagelib
