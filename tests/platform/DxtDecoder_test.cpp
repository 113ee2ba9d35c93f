#include "engine/platform/gfx/DxtDecoder.h"
#include "engine/platform/gfx/PixelFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zq::platform::gfx;

namespace {

// Red 0xF800 and blue 0x001F as end points; row 0 uses indices 0, 1, 2, 3, row 1 all 0, row 2 all
// 3, row 3 all 1.
const uint8_t kRedBlue[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0xFF, 0x55};
// The same with the end points swapped, which selects three colours and transparent black.
const uint8_t kBlueRed[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0xFF, 0x55};

} // namespace

TEST(DxtDecoder, Dxt1FourAndThreeColourBlocks)
{
    uint32_t px[16];
    DecodeDxt1Block(kRedBlue, px);
    const uint32_t four[16] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA, 0xFFFF0000, 0xFFFF0000,
                               0xFFFF0000, 0xFFFF0000, 0xFF5500AA, 0xFF5500AA, 0xFF5500AA, 0xFF5500AA,
                               0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(px[i], four[i]) << "pixel " << i;

    DecodeDxt1Block(kBlueRed, px);
    EXPECT_EQ(px[0], 0xFF0000FFu);
    EXPECT_EQ(px[1], 0xFFFF0000u);
    EXPECT_EQ(px[2], 0xFF800080u); // the midpoint
    EXPECT_EQ(px[3], 0x00000000u); // transparent black
    EXPECT_EQ(px[8], 0x00000000u);
}

TEST(DxtDecoder, Dxt3ExplicitAlphaOverFourColourBlock)
{
    uint8_t block[16] = {0xF0, 0x5A, 0, 0, 0, 0, 0, 0xFF};
    // Blue before red would pick three colours in DXT1; DXT3 always has four.
    for (int i = 0; i < 8; ++i)
        block[8 + i] = i < 4 ? kBlueRed[i] : 0xE4;
    uint32_t px[16];
    DecodeDxt3Block(block, px);
    EXPECT_EQ(px[0], 0x000000FFu);
    EXPECT_EQ(px[1], 0xFFFF0000u);
    EXPECT_EQ(px[2], 0xAA5500AAu);
    EXPECT_EQ(px[3], 0x55AA0055u);
    EXPECT_EQ(px[5], 0x00FF0000u);
    EXPECT_EQ(px[14], 0xFF5500AAu);
    EXPECT_EQ(px[15], 0xFFAA0055u);
}

TEST(DxtDecoder, Dxt5InterpolatedAlphaInBothModes)
{
    struct Case
    {
        uint8_t a0, a1;
        uint32_t alphas[8];
    };
    const Case cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}}, // eight alphas
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},  // six alphas, then 0 and 255
    };
    for (const Case& c : cases) {
        // Pixel i uses alpha index i % 8; the colour block is all white.
        const uint8_t block[16] = {c.a0, c.a1, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA,
                                   0xFF, 0xFF, 0x00, 0x00, 0,    0,    0,    0};
        uint32_t px[16];
        DecodeDxt5Block(block, px);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(px[i], (c.alphas[i % 8] << 24) | 0xFFFFFFu) << "a0 " << int(c.a0) << " pixel " << i;
    }
}

TEST(DxtDecoder, ImagesAreBlocksInRowOrder)
{
    // 8 x 8: blocks red, green, blue, white (single-colour blocks, index 0 everywhere).
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> data;
    for (uint16_t c : colours) {
        const uint8_t block[8] = {uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0, 0, 0};
        data.insert(data.end(), block, block + 8);
    }
    std::vector<uint32_t> px(64);
    ASSERT_TRUE(ConvertToArgb(D3DFMT_DXT1, data.data(), 8, 8, px.data()));
    EXPECT_EQ(px[0 * 8 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[3 * 8 + 4], 0xFF00FF00u);
    EXPECT_EQ(px[4 * 8 + 3], 0xFF0000FFu);
    EXPECT_EQ(px[7 * 8 + 7], 0xFFFFFFFFu);

    EXPECT_FALSE(DecodeDxtImage(1, data.data(), 6, 8, px.data()));
    EXPECT_FALSE(DecodeDxtImage(2, data.data(), 8, 8, px.data()));
}
