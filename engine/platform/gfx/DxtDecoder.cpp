/*
 * Decodes DXT1, DXT3 and DXT5 images to 0xAARRGGBB pixels, one 4x4 block at a time. DecodeColors
 * expands a block's colour half from two 565 endpoints and 2-bit indices. The DXT3 and DXT5
 * decoders then replace each alpha from their own alpha half, and DecodeDxtImage copies each block
 * into place.
 */
#include "engine/platform/gfx/DxtDecoder.h"

#include "engine/platform/gfx/PixelFormat.h"

namespace zq::platform::gfx {

namespace {

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct Rgb
{
    uint32_t r, g, b;
};

Rgb Unpack565(uint16_t c)
{
    const uint32_t argb = Rgb565ToArgb(c);
    return {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
}

uint32_t Pack(uint32_t a, const Rgb& c)
{
    return (a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

Rgb Third(const Rgb& a, const Rgb& b)
{
    // Two thirds of a and one third of b, rounded: Third(0, 255) is 85 and Third(255, 0) is 170.
    return {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3};
}

Rgb Half(const Rgb& a, const Rgb& b)
{
    return {(a.r + b.r + 1) / 2, (a.g + b.g + 1) / 2, (a.b + b.b + 1) / 2};
}

// The colour half of a block; alphas of 255 unless the three-colour mode picks transparent black.
void DecodeColors(const uint8_t* block, bool allowThreeColor, uint32_t* out)
{
    const uint16_t c0 = Read16(block);
    const uint16_t c1 = Read16(block + 2);
    const Rgb e0 = Unpack565(c0);
    const Rgb e1 = Unpack565(c1);
    uint32_t palette[4];
    palette[0] = Pack(255, e0);
    palette[1] = Pack(255, e1);
    // Comparing the raw 16-bit values picks the mode: DXT1 with c0 <= c1 gets the midpoint plus
    // transparent black, while DXT3 and DXT5 always take four colours.
    if (c0 > c1 || !allowThreeColor) {
        palette[2] = Pack(255, Third(e0, e1));
        palette[3] = Pack(255, Third(e1, e0));
    } else {
        palette[2] = Pack(255, Half(e0, e1));
        palette[3] = 0;
    }
    for (int row = 0; row < 4; ++row) {
        // One byte per row, pixel 0 in the lowest two bits: 0xE4 gives indices 0, 1, 2, 3 across
        // the row.
        const uint8_t bits = block[4 + row];
        for (int col = 0; col < 4; ++col)
            out[row * 4 + col] = palette[(bits >> (2 * col)) & 3];
    }
}

void SetAlpha(uint32_t& pixel, uint32_t alpha)
{
    pixel = (pixel & 0x00FFFFFF) | (alpha << 24);
}

} // namespace

void DecodeDxt1Block(const uint8_t* block, uint32_t* out)
{
    DecodeColors(block, true, out);
}

void DecodeDxt3Block(const uint8_t* block, uint32_t* out)
{
    DecodeColors(block + 8, false, out);
    for (int i = 0; i < 16; ++i) {
        // Two 4-bit alphas per byte, the even pixel in the low nibble; multiplying by 17 maps 15
        // to 255.
        const uint32_t a4 = (block[i / 2] >> (4 * (i & 1))) & 0xF;
        SetAlpha(out[i], a4 * 17);
    }
}

void DecodeDxt5Block(const uint8_t* block, uint32_t* out)
{
    DecodeColors(block + 8, false, out);
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint32_t alphas[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // With a0 > a1 there are six interpolated alphas; for a0 255 and a1 0, alphas[2] is
    // (6*255+3)/7 = 219. Otherwise four are interpolated, plus a fixed 0 and 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // 48 bits of 3-bit indices, little-endian, pixel 0 in the lowest bits.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        SetAlpha(out[i], alphas[(bits >> (3 * i)) & 7]);
}

bool DecodeDxtImage(int kind, const uint8_t* data, uint32_t width, uint32_t height, uint32_t* dst)
{
    // Only whole blocks are handled, so a size that is not a multiple of 4 fails before anything
    // is written.
    if ((width % 4) != 0 || (height % 4) != 0)
        return false;
    void (*decode)(const uint8_t*, uint32_t*) = nullptr;
    // DXT3 and DXT5 blocks put 8 alpha bytes before 8 colour bytes; DXT1 has only the colour half.
    uint32_t blockBytes = 16;
    switch (kind) {
    case 1:
        decode = DecodeDxt1Block;
        blockBytes = 8;
        break;
    case 3:
        decode = DecodeDxt3Block;
        break;
    case 5:
        decode = DecodeDxt5Block;
        break;
    default:
        return false;
    }
    uint32_t pixels[16];
    for (uint32_t by = 0; by < height / 4; ++by) {
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            decode(data, pixels);
            data += blockBytes;
            for (uint32_t row = 0; row < 4; ++row) {
                // The destination is packed at width pixels per row; block (bx, by) lands at row
                // by*4+row, column bx*4.
                uint32_t* line = dst + (by * 4 + row) * width + bx * 4;
                for (uint32_t col = 0; col < 4; ++col)
                    line[col] = pixels[row * 4 + col];
            }
        }
    }
    return true;
}

} // namespace zq::platform::gfx
