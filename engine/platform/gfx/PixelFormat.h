#pragma once

#include "engine/platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

// Texture formats as the device stores them: every texture is kept as 32-bit 0xAARRGGBB pixels
// (little-endian, so bytes B, G, R, A), converted from the format it was created with when its
// lock is released.
namespace zq::platform::gfx {

// Bits per pixel of a texture format; 0 for a format the device cannot create textures of.
uint32_t BitsPerPixel(Format format);

bool IsTextureFormat(Format format);
bool IsBlockCompressed(Format format);

// Bytes from one row of a locked level to the next: a row of pixels, or for block-compressed
// formats a row of 4x4 blocks.
uint32_t LockPitch(Format format, uint32_t width);
// Rows of a locked level: pixel rows, or rows of 4x4 blocks.
uint32_t LockRows(Format format, uint32_t height);
// Bytes of a whole locked level.
std::size_t LockBytes(Format format, uint32_t width, uint32_t height);

// One 16-bit pixel as 0xAARRGGBB; every field is widened by repeating its high bits, so the
// lowest and highest values map to 0 and 255.
uint32_t Argb4444ToArgb(uint16_t p);
uint32_t Rgb565ToArgb(uint16_t p);
uint32_t Argb1555ToArgb(uint16_t p);

// Converts a whole level, laid out as LockPitch / LockRows say, into width * height pixels.
// False for a format without a conversion (dst is left as it was).
bool ConvertToArgb(Format format, const void* src, uint32_t width, uint32_t height, uint32_t* dst);

} // namespace zq::platform::gfx
