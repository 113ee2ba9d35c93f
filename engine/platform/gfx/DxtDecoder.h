#pragma once

#include <cstdint>

// CPU decoding of the block-compressed formats: each 4x4 block becomes 16 pixels 0xAARRGGBB, row by
// row. Interpolated colours and alphas are rounded to the nearest value: (2a + b + 1) / 3 for the
// thirds, (a + b + 1) / 2 for the half, (n a + m b + 3) / 7 and (n a + m b + 2) / 5 for alphas.
namespace zq::platform::gfx {

// 8-byte block: two RGB 5:6:5 end points and 2-bit indices. With the first end point greater than
// the second it has four colours; otherwise three and transparent black.
void DecodeDxt1Block(const uint8_t* block, uint32_t* out);
// 16-byte block: 4-bit explicit alphas, then a colour block that always has four colours.
void DecodeDxt3Block(const uint8_t* block, uint32_t* out);
// 16-byte block: two alpha end points with 3-bit indices, then a four-colour colour block.
void DecodeDxt5Block(const uint8_t* block, uint32_t* out);

// Decodes an image of (width / 4) x (height / 4) blocks; width and height must be multiples of 4.
// blockBytes is 8 for DXT1 and 16 for DXT3 and DXT5, chosen by `kind` (1, 3 or 5).
bool DecodeDxtImage(int kind, const uint8_t* data, uint32_t width, uint32_t height, uint32_t* dst);

} // namespace zq::platform::gfx
