#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::misc::imagelib {

// The 52-byte header of a PVR file (little-endian u32 fields); the pixels follow it.
struct PVRHeader
{
    static constexpr uint32_t kSize = 52;
    static constexpr uint32_t kMagic = 0x21525650; // "PVR!" read as a little-endian u32

    uint32_t headerSize = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t mipMapCount = 0; // levels after the first
    uint32_t flags = 0;       // the low byte is the pixel type
    uint32_t dataSize = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t magic = 0;
    uint32_t surfaceCount = 0;

    // The fields of the first kSize bytes; false when there are fewer.
    static bool Parse(const uint8_t* data, std::size_t size, PVRHeader& header);

    uint32_t PixelType() const { return flags & 0xFF; }

    // The texture format code of a pixel type (ARGB 8888 -> 1, DXT1 -> 11, ...), 0 when the type
    // is not supported.
    static uint32_t FormatCode(uint32_t pixelType);
    // Bytes of one level of that size in that pixel type, compressed types counted in whole blocks
    // (and PVRTC at its minimum size); 0 for an unsupported type.
    static uint64_t LevelBytes(uint32_t pixelType, uint32_t width, uint32_t height);
};

} // namespace zq::misc::imagelib
