/*
 * Checks the gfx pixel-format helpers: single 16-bit pixels widened to 32-bit ARGB, the bits, lock
 * pitch and row count each format gives a level, and whole-level conversion into an ARGB buffer. A
 * format that cannot be converted must make that conversion fail without writing any output.
 */
#include "engine/platform/gfx/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zq::platform::gfx;

TEST(PixelFormat, SixteenBitPixelsWidenToFullRange)
{
    struct Case
    {
        uint32_t (*convert)(uint16_t);
        uint16_t in;
        uint32_t out;
    };
    // Each channel widens by repeating its high bits into the low ones. As 4444, 0xF8C4 has
    // nibbles F, 8, C and 4, giving 0xFF88CC44. As 565, 0x8410 has red 0x10, which becomes
    // 0x80|0x04 = 0x84, and green 0x20, which becomes 0x80|0x02 = 0x82. In 1555 the top bit alone
    // picks alpha 0x00 or 0xFF.
    const Case cases[] = {
        {Argb4444ToArgb, 0xF8C4, 0xFF88CC44}, {Argb4444ToArgb, 0x0000, 0x00000000},
        {Argb4444ToArgb, 0x7000, 0x77000000}, {Rgb565ToArgb, 0xF800, 0xFFFF0000},
        {Rgb565ToArgb, 0x07E0, 0xFF00FF00},   {Rgb565ToArgb, 0x001F, 0xFF0000FF},
        {Rgb565ToArgb, 0x8410, 0xFF848284},   {Rgb565ToArgb, 0x0000, 0xFF000000},
        {Argb1555ToArgb, 0x7FFF, 0x00FFFFFF}, {Argb1555ToArgb, 0x8000, 0xFF000000},
        {Argb1555ToArgb, 0x8421, 0xFF080808},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.in), c.out) << std::hex << c.in;
}

TEST(PixelFormat, LockLayoutPerFormat)
{
    struct Case
    {
        Format format;
        uint32_t bits, pitch, rows;
    };
    // A 12 x 8 level.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 32, 48, 8}, {D3DFMT_X8R8G8B8, 32, 48, 8}, {D3DFMT_A4R4G4B4, 16, 24, 8},
        {D3DFMT_R5G6B5, 16, 24, 8},   {D3DFMT_A1R5G5B5, 16, 24, 8}, {D3DFMT_DXT1, 4, 24, 2},
        {D3DFMT_DXT3, 8, 48, 2},      {D3DFMT_DXT5, 8, 48, 2},      {D3DFMT_UNKNOWN, 0, 0, 8},
        {24 /* X1R5G5B5 */, 0, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsPerPixel(c.format), c.bits) << c.format;
        EXPECT_EQ(IsTextureFormat(c.format), c.bits != 0) << c.format;
        // Block formats count 4x4 blocks: 12 pixels are 3 blocks, of 8 bytes in DXT1 (24) and 16
        // in DXT3/5 (48), and 8 rows are 2 block rows. Formats with no bits give pitch 0 but keep
        // the row count.
        EXPECT_EQ(LockPitch(c.format, 12), c.pitch) << c.format;
        EXPECT_EQ(LockRows(c.format, 8), c.rows) << c.format;
    }
}

TEST(PixelFormat, ConvertsWholeLevels)
{
    const uint16_t r565[4] = {0xF800, 0x07E0, 0x001F, 0x8410};
    uint32_t out[4] = {};
    ASSERT_TRUE(ConvertToArgb(D3DFMT_R5G6B5, r565, 2, 2, out));
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[1], 0xFF00FF00u);
    EXPECT_EQ(out[2], 0xFF0000FFu);
    EXPECT_EQ(out[3], 0xFF848284u);

    // X8R8G8B8 ignores whatever the fourth byte holds.
    const uint32_t x8[2] = {0x00123456, 0x7F654321};
    ASSERT_TRUE(ConvertToArgb(D3DFMT_X8R8G8B8, x8, 2, 1, out));
    EXPECT_EQ(out[0], 0xFF123456u);
    EXPECT_EQ(out[1], 0xFF654321u);

    const uint32_t a8[2] = {0x00123456, 0x7F654321};
    ASSERT_TRUE(ConvertToArgb(D3DFMT_A8R8G8B8, a8, 2, 1, out));
    EXPECT_EQ(out[0], 0x00123456u);
    EXPECT_EQ(out[1], 0x7F654321u);

    // Pre-filled so that the failed conversion can be seen to write nothing.
    out[0] = 0xDEADBEEF;
    EXPECT_FALSE(ConvertToArgb(D3DFMT_UNKNOWN, a8, 1, 1, out));
    EXPECT_EQ(out[0], 0xDEADBEEFu);
}
