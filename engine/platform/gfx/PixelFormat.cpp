/*
 * Describes the texture formats the device accepts, sizes their locked memory and turns each into
 * 32-bit 0xAARRGGBB pixels. BitsPerPixel is the base of the rest: a zero marks a format as
 * unusable, and LockPitch, LockRows and LockBytes derive a lock's layout from it, counting rows of
 * 4x4 blocks for DXT1/3/5. ConvertToArgb copies the 32-bit formats, widens the 16-bit ones one
 * pixel at a time through the three field converters and hands DXT data to the block decoder.
 */
#include "engine/platform/gfx/PixelFormat.h"

#include "engine/platform/gfx/DxtDecoder.h"

#include <cstring>

namespace zq::platform::gfx {

namespace {

// Widens a field of 5 or 6 bits to 8 by shifting it up and filling the low bits with its own top
// bits; for 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
uint32_t Widen(uint32_t value, int bits)
{
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

uint16_t Read16(const uint8_t* p)
{
    // Little-endian, so the bytes 0x34, 0x12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

uint32_t BitsPerPixel(Format format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
        return 16;
    case D3DFMT_DXT1:
        return 4;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return 8;
    default:
        return 0;
    }
}

bool IsTextureFormat(Format format)
{
    return BitsPerPixel(format) != 0;
}

bool IsBlockCompressed(Format format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

uint32_t LockPitch(Format format, uint32_t width)
{
    // A row of 4x4 blocks holds four pixel rows: bits per pixel x width x 4 / 8.
    if (IsBlockCompressed(format))
        return BitsPerPixel(format) * width / 2;
    return BitsPerPixel(format) * width / 8;
}

uint32_t LockRows(Format format, uint32_t height)
{
    return IsBlockCompressed(format) ? height / 4 : height;
}

std::size_t LockBytes(Format format, uint32_t width, uint32_t height)
{
    return static_cast<std::size_t>(LockPitch(format, width)) * LockRows(format, height);
}

uint32_t Argb4444ToArgb(uint16_t p)
{
    const uint32_t a = (p >> 12) & 0xF, r = (p >> 8) & 0xF, g = (p >> 4) & 0xF, b = p & 0xF;
    // Multiplying a 4-bit field by 17 repeats it in both nibbles: 0xF gives 255 and 0x8 gives 136.
    return (a * 17 << 24) | (r * 17 << 16) | (g * 17 << 8) | b * 17;
}

uint32_t Rgb565ToArgb(uint16_t p)
{
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return 0xFF000000u | (Widen(r, 5) << 16) | (Widen(g, 6) << 8) | Widen(b, 5);
}

uint32_t Argb1555ToArgb(uint16_t p)
{
    const uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    const uint32_t a = (p & 0x8000) ? 0xFF000000u : 0;
    return a | (Widen(r, 5) << 16) | (Widen(g, 5) << 8) | Widen(b, 5);
}

bool ConvertToArgb(Format format, const void* src, uint32_t width, uint32_t height, uint32_t* dst)
{
    const auto* bytes = static_cast<const uint8_t*>(src);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    uint32_t (*convert16)(uint16_t) = nullptr;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(dst, bytes, count * 4);
        return true;
    case D3DFMT_X8R8G8B8:
        std::memcpy(dst, bytes, count * 4);
        for (std::size_t i = 0; i < count; ++i)
            dst[i] |= 0xFF000000u;
        return true;
    case D3DFMT_A4R4G4B4:
        convert16 = Argb4444ToArgb;
        break;
    case D3DFMT_R5G6B5:
        convert16 = Rgb565ToArgb;
        break;
    case D3DFMT_A1R5G5B5:
        convert16 = Argb1555ToArgb;
        break;
    case D3DFMT_DXT1:
        return DecodeDxtImage(1, bytes, width, height, dst);
    case D3DFMT_DXT3:
        return DecodeDxtImage(3, bytes, width, height, dst);
    case D3DFMT_DXT5:
        return DecodeDxtImage(5, bytes, width, height, dst);
    default:
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = convert16(Read16(bytes + 2 * i));
    return true;
}

} // namespace zq::platform::gfx
