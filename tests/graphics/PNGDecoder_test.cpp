/*
 * Tests for CPNGDecoder, working on PNG files made at run time by zqtest::WritePNG, from small
 * descriptions or by damaging the bytes of a good file, plus a few stored files. A PNGKind gives
 * the colour type, bit depth, interlacing and tRNS data, with one function for each pixel's
 * samples in file order and one for the ARGB value the decoder must give, which is compared
 * exactly. The damage tests patch chunk bytes and then either recompute the chunk CRC, so that
 * only the chosen layer sees the damage, or leave it wrong on purpose. Refused files must leave
 * ReadHeader's outputs and the caller's buffer untouched and log a "Cannot decode PNG" line;
 * damage the library reads past must still decode and be reported by GetDamage.
 */
#include "engine/graphics/PNGDecoder.h"

#include "graphics/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <functional>

using zq::misc::imagelib::CPNGDecoder;
using zq::misc::imagelib::ImageBuffer;
using zqtest::BytesOf;
using zqtest::PNGPicture;
using zqtest::Size32;

namespace {

// BasePNG is W x H too, so the damage test compares W * H pixels.
const uint32_t W = 9; // odd sizes leave some Adam7 passes partly empty
const uint32_t H = 7;

// Nothing is masked, so each argument must fit in 8 bits or it spills into the next channel;
// Argb(255, 1, 2, 3) is 0xFF010203.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t Grey(uint32_t v, uint32_t a = 255)
{
    return Argb(a, v, v, v);
}

// One PNG variant to write and the exact pixels it must decode to; the vectors are left empty for
// a kind without a palette, tRNS alpha list or colour key.
struct PNGKind
{
    const char* what;
    int colourType;
    int bitDepth;
    bool interlaced;
    std::function<std::vector<uint16_t>(uint32_t x, uint32_t y)> sample;
    std::function<uint32_t(uint32_t x, uint32_t y)> expected;
    std::vector<uint8_t> palette = {};
    std::vector<uint8_t> transparency = {};
    std::vector<uint16_t> colourKey = {};
};

// Samples go row by row, then pixel by pixel, then in the order sample returns them, so a kind
// with n samples a pixel yields W * H * n values.
PNGPicture Build(const PNGKind& kind)
{
    PNGPicture picture;
    picture.width = W;
    picture.height = H;
    picture.colourType = kind.colourType;
    picture.bitDepth = kind.bitDepth;
    picture.interlaced = kind.interlaced;
    picture.palette = kind.palette;
    picture.transparency = kind.transparency;
    picture.colourKey = kind.colourKey;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x)
            for (uint16_t v : kind.sample(x, y))
                picture.samples.push_back(v);
    return picture;
}

// Five colours; the first three carry alpha 0, 128 and 255 when the tRNS chunk is given.
const std::vector<uint8_t> kPalette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
// Shorter than the palette: entries 3 and 4 have no tRNS alpha and stay opaque, which
// PaletteColour mirrors, e.g. PaletteColour(1, true) is Argb(128, 40, 50, 60) and PaletteColour(4,
// true) is Argb(255, 130, 140, 150).
const std::vector<uint8_t> kPaletteAlpha = {0, 128, 255};
uint32_t PaletteColour(uint32_t i, bool withAlpha)
{
    const uint32_t a = withAlpha && i < kPaletteAlpha.size() ? kPaletteAlpha[i] : 255;
    return Argb(a, kPalette[3 * i], kPalette[3 * i + 1], kPalette[3 * i + 2]);
}

// Four samples for each of the 63 pixels, sample i being i * 7 mod 256 (sample 40 is 280 mod 256 =
// 24), so neighbouring bytes differ and a misplaced byte shows.
std::string BasePNG()
{
    PNGPicture picture;
    picture.width = W;
    picture.height = H;
    for (uint32_t i = 0; i < W * H * 4; ++i)
        picture.samples.push_back(static_cast<uint16_t>(i * 7 % 256));
    return zqtest::WritePNG(picture);
}

} // namespace

TEST(PNGDecoder, EveryKindDecodesToExactArgb)
{
    // With x up to 8 and y up to 6 every sample stays in 0..255 (x * 28 at most 224, 200 - x * 5 -
    // y at least 154, alpha at least 95), so the expected value is exact.
    const auto rgba = [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(x * 28), uint16_t(y * 36), uint16_t(200 - x * 5 - y),
                                     uint16_t(255 - x * 20)};
    };
    const auto rgbaExpected = [](uint32_t x, uint32_t y) {
        return Argb(255 - x * 20, x * 28, y * 36, 200 - x * 5 - y);
    };
    const auto rgb = [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t(x * 28), uint16_t(y * 36), uint16_t(17 * y)};
    };
    const auto rgbExpected = [](uint32_t x, uint32_t y) { return Argb(255, x * 28, y * 36, 17 * y); };
    // x * 28 + y reaches at most 230, within one byte.
    const auto grey = [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t(x * 28 + y)}; };
    const auto greyExpected = [](uint32_t x, uint32_t y) { return Grey(x * 28 + y); };
    // Indexes 0 to 4 use all five palette entries, so with tRNS the alphas 0, 128 and 255 and the
    // two opaque entries all appear.
    const auto index5 = [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{uint16_t((x + 2 * y) % 5)};
    };

    // The low-depth grey kinds expect the sample scaled to 8 bits: a 1-bit 1 becomes 255 and a
    // 4-bit 15 becomes 15 * 17 = 255; the 2-bit palette holds only the four colours its indexes
    // can reach.
    const PNGKind kinds[] = {
        {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false, rgba, rgbaExpected},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, rgb, rgbExpected},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, grey, greyExpected},
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false,
         [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x + y) & 1)}; },
         [](uint32_t x, uint32_t y) { return Grey((x + y) & 1 ? 255 : 0); }},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, false,
         [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x + y) % 16)}; },
         [](uint32_t x, uint32_t y) { return Grey((x + y) % 16 * 17); }},
        {"grey + alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
         [](uint32_t x, uint32_t y) {
             // Alpha y * 40 runs from 0 on row 0 to 240 on row 6, so fully transparent pixels must
             // keep their grey value too.
             return std::vector<uint16_t>{uint16_t(x * 28), uint16_t(y * 40)};
         },
         [](uint32_t x, uint32_t y) { return Grey(x * 28, y * 40); }},
        {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, index5,
         [](uint32_t x, uint32_t y) { return PaletteColour((x + 2 * y) % 5, true); }, kPalette,
         kPaletteAlpha},
        {"palette 2-bit without tRNS", PNG_COLOR_TYPE_PALETTE, 2, false,
         [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x + y) % 4)}; },
         [](uint32_t x, uint32_t y) { return PaletteColour((x + y) % 4, false); },
         std::vector<uint8_t>(kPalette.begin(), kPalette.begin() + 12)},
        {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false,
         [](uint32_t x, uint32_t y) {
             // A byte times 257 repeats that byte, 28 * 257 being 0x1C1C, so cutting 16 bits to 8
             // by the high byte or by rounded division by 257 gives the same 0x1C, and 0xABAB
             // gives 0xAB.
             return std::vector<uint16_t>{uint16_t(x * 28 * 257), uint16_t(y * 36 * 257), 0xABAB};
         },
         [](uint32_t x, uint32_t y) { return Argb(255, x * 28, y * 36, 0xAB); }},
        {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16, false,
         [](uint32_t x, uint32_t y) {
             // The samples are r, g, b, a, so the constant 0x1111 is green and must come out as
             // 0x11 in bits 8 to 15.
             return std::vector<uint16_t>{uint16_t(x * 28 * 257), 0x1111, uint16_t(y * 36 * 257),
                                          uint16_t((255 - x * 20) * 257)};
         },
         [](uint32_t x, uint32_t y) { return Argb(255 - x * 20, x * 28, 0x11, y * 36); }},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false,
         [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x * 28 + y) * 257)}; },
         greyExpected},
        {"grey 8 with colour key",
         PNG_COLOR_TYPE_GRAY,
         8,
         false,
         grey,
         [](uint32_t x, uint32_t y) { return Grey(x * 28 + y, x == 1 && y == 2 ? 0 : 255); },
         {},
         {},
         {30}},
        {"RGB 8 with colour key",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         rgb,
         [](uint32_t x, uint32_t y) { return Argb(x == 1 && y == 1 ? 0 : 255, x * 28, y * 36, 17 * y); },
         {},
         {},
         {28, 36, 17}},
        {"RGB 16 with colour key",
         PNG_COLOR_TYPE_RGB,
         16,
         false,
         [](uint32_t x, uint32_t y) {
             // Each key matches one pixel: grey 30 only at (1,2) since 1 * 28 + 2 = 30, RGB
             // 28,36,17 only at (1,1), and the 16-bit key only at (2,3), where 2 * 28 = 56 and 3 *
             // 36 = 108; the key is compared at full 16-bit depth.
             return std::vector<uint16_t>{uint16_t(x * 28 * 257), uint16_t(y * 36 * 257), 0xABAB};
         },
         [](uint32_t x, uint32_t y) { return Argb(x == 2 && y == 3 ? 0 : 255, x * 28, y * 36, 0xAB); },
         {},
         {},
         {56 * 257, 108 * 257, 0xABAB}},
        {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, rgba, rgbaExpected},
        {"palette 4-bit interlaced with tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, index5,
         [](uint32_t x, uint32_t y) { return PaletteColour((x + 2 * y) % 5, true); }, kPalette,
         kPaletteAlpha},
        {"grey 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true,
         [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{uint16_t((x * 28 + y) * 257)}; },
         greyExpected},
    };

    // Each kind reads its header and decodes on a fresh decoder.
    for (const PNGKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string file = zqtest::WritePNG(Build(kind));
        ASSERT_FALSE(file.empty());

        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_TRUE(CPNGDecoder().ReadHeader(BytesOf(file), Size32(file), width, height));
        EXPECT_EQ(width, W);
        EXPECT_EQ(height, H);

        ImageBuffer image;
        ASSERT_TRUE(CPNGDecoder().Decode(BytesOf(file), Size32(file), image));
        ASSERT_EQ(image.width, W);
        ASSERT_EQ(image.height, H);
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x)
                ASSERT_EQ(image.Pixel(x, y), kind.expected(x, y)) << "at " << x << "," << y;
    }
}

TEST(PNGDecoder, DamagedFilesAreRefusedWithALogLineAndTheBufferKept)
{
    const std::string good = BasePNG();
    // The offsets point at a chunk's length field: its type follows 4 bytes on and its data 8
    // bytes on.
    const std::size_t ihdr = zqtest::FindPNGChunk(good, "IHDR");
    const std::size_t idat = zqtest::FindPNGChunk(good, "IDAT");
    ASSERT_NE(idat, std::string::npos);

    std::string badSignature = good;
    badSignature[1] = 'Q';
    std::string ihdrCrc = good;
    // The first byte of IHDR's data, the width's high byte, changes without a new CRC, so the CRC
    // check refuses it.
    ihdrCrc[ihdr + 8] ^= 1;
    // The last byte before IEND is the image data's CRC.
    std::string idatCrc = good;
    idatCrc[zqtest::FindPNGChunk(good, "IEND") - 1] ^= 0x55;
    // The same damage with a valid CRC reaches the inflater.
    std::string idatData = good;
    // Data bytes 10 to 15 of IDAT become 0xFF and the CRC is recomputed, so only the inflater can
    // reject them.
    for (int i = 10; i < 16; ++i)
        idatData[idat + 8 + i] = static_cast<char>(0xFF);
    zqtest::FixPNGChunkCRC(idatData, idat);
    std::string bitDepth = good;
    // IHDR data byte 8 is the bit depth, just after the 4-byte width and height; 3 is not a depth
    // PNG allows.
    bitDepth[ihdr + 16] = 3;
    zqtest::FixPNGChunkCRC(bitDepth, ihdr);
    std::string zeroWidth = good;
    zqtest::SetPNGSize(zeroWidth, 0, H);
    // The largest size allowed, in a file whose data cannot unpack to a thousandth of its rows.
    std::string tooLittleData = good;
    zqtest::SetPNGSize(tooLittleData, 16384, 4096);
    // 45 bytes: a text chunk after IHDR claims 1 GiB, and the file ends four bytes into it.
    const std::string textLength =
        zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/images/invalid-text-length.png");
    ASSERT_EQ(textLength.size(), 45u);

    struct Case
    {
        const char* what;
        std::string bytes;
        // Where false, ReadHeader must also leave width and height at 77 and 88.
        bool headerReads; // the damage lies past the header
        const char* reason;
    };
    const Case cases[] = {
        {"empty", std::string(), false, "Read Error"},
        {"not a PNG signature", badSignature, false, "Not a PNG file"},
        {"cut in the signature", good.substr(0, 5), false, "Read Error"},
        {"cut in IHDR", good.substr(0, 20), false, "Read Error"},
        {"cut in the image data", good.substr(0, idat + 30), true, "Read Error"},
        {"cut before IEND", good.substr(0, good.size() - 6), true, "Read Error"},
        {"IHDR CRC", ihdrCrc, false, "CRC error"},
        {"IDAT CRC", idatCrc, true, "CRC error"},
        {"IDAT stream", idatData, true, "IDAT"},
        {"bit depth 3", bitDepth, false, "bit depth"},
        {"width 0", zeroWidth, false, "width"},
        {"a chunk longer than the file", textLength, false,
         "Cannot decode PNG: tEXt: chunk data is too large"},
        {"too little data for the size", tooLittleData, true,
         "bytes cannot hold the image data of a picture of 16384x4096 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        uint32_t width = 77;
        uint32_t height = 88;
        // ReadHeader reads only as far as the header, so damage further on lets it succeed while
        // Decode still fails.
        EXPECT_EQ(CPNGDecoder().ReadHeader(BytesOf(c.bytes), Size32(c.bytes), width, height), c.headerReads);
        if (!c.headerReads) {
            EXPECT_EQ(width, 77u);
            EXPECT_EQ(height, 88u);
        }

        ImageBuffer image;
        // A preallocated 2x1 buffer with a marked pixel shows that a failed Decode leaves the
        // caller's buffer as it was.
        ASSERT_TRUE(image.Allocate(2, 1));
        image.pixels[0] = 0x12345678;
        EXPECT_FALSE(CPNGDecoder().Decode(BytesOf(c.bytes), Size32(c.bytes), image));
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.pixels[0], 0x12345678u);
        const std::string text = log.Content();
        EXPECT_NE(text.find("[imagelib][3]: Cannot decode PNG: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// Damage libpng reads past with a warning: the picture decodes as it would whole, and GetDamage says
// what was wrong, so that a tool converting it can refuse it; a chunk the pixels do not come from is
// skipped unread (only its CRC is checked), so a gamma out of range is neither warned of nor damage.
TEST(PNGDecoder, DamageTheLibraryReadsPastIsToldBesideTheWholePicture)
{
    const std::string good = BasePNG();
    const std::size_t idat = zqtest::FindPNGChunk(good, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A chunk of that type and data after IHDR (8 + 25 bytes in), its CRC right unless said.
    const auto withChunk = [&](const char* type, const std::string& data, bool crcRight) {
        std::string chunk(4, '\0');
        for (int i = 0; i < 4; ++i)
            chunk[i] = static_cast<char>(data.size() >> (24 - 8 * i));
        std::string png = good;
        // Offset 33 is the 8-byte signature plus IHDR's 25 bytes (length, type, 13 data bytes,
        // CRC); four zero bytes hold the CRC's place until it is computed.
        png.insert(33, chunk + type + data + std::string(4, '\0'));
        zqtest::FixPNGChunkCRC(png, 33);
        if (!crcRight)
            png[33 + 8 + data.size()] ^= 1;
        return png;
    };
    // Bytes after the end of the compressed stream, inside the chunk.
    std::string extra = good;
    // The IDAT data length plus the four junk bytes: the chunk's new length.
    const uint32_t length = (uint8_t(good[idat]) << 24 | uint8_t(good[idat + 1]) << 16 |
                             uint8_t(good[idat + 2]) << 8 | uint8_t(good[idat + 3])) +
                            4;
    // idat + 8 + length - 4 is the end of the old data, just before its CRC, so the junk lands
    // after the zlib stream but inside the chunk; the length and CRC are then rewritten so only
    // zlib notices.
    extra.insert(idat + 8 + length - 4, "junk");
    for (int i = 0; i < 4; ++i)
        extra[idat + i] = static_cast<char>(length >> (24 - 8 * i));
    zqtest::FixPNGChunkCRC(extra, idat);
    const zqtest::DamageCase cases[] = {
        {"whole", good, ""},
        {"a text chunk's CRC", withChunk("tEXt", std::string("Comment\0a", 9), false), "tEXt: CRC error"},
        {"data past the stream's end", extra, "IDAT: Extra compressed data"},
        {"a gamma out of range", withChunk("gAMA", std::string(4, '\0'), true), ""},
    };
    // The undamaged decode every case's pixels must match.
    ImageBuffer whole;
    ASSERT_TRUE(CPNGDecoder().Decode(BytesOf(good), Size32(good), whole));
    // One decoder decodes every case in turn, so each case's damage report comes from a decoder
    // that has already decoded the earlier cases.
    CPNGDecoder decoder;
    for (const auto& c : cases) {
        ImageBuffer image;
        // Every damage is warned of; a chunk the decoder does not read is not looked into.
        zqtest::ExpectDamageTold(decoder, c, "PNG", *c.damage != '\0', image);
        ASSERT_EQ(image.width, whole.width);
        ASSERT_EQ(image.height, whole.height);
        // BasePNG is W x H, so these are all of its pixels.
        EXPECT_TRUE(std::equal(image.pixels, image.pixels + W * H, whole.pixels)) << c.what;
    }
}

// A file of another writer (Python's zlib) whose image data ends in a wrong Adler-32 check. zlib
// finds it where the stream ends: in the last row when the check comes in the same chunk (libpng
// stops there), after the rows when it comes in an IDAT chunk of its own (libpng warns). Either way
// the picture decodes as with the right check, and GetDamage tells it.
TEST(PNGDecoder, AWrongAdlerCheckOfTheImageDataIsToldAsDamage)
{
    const std::string damaged =
        zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/images/valid-bad-adler.png");
    const std::size_t idat = zqtest::FindPNGChunk(damaged, "IDAT");
    const std::size_t iend = zqtest::FindPNGChunk(damaged, "IEND");
    ASSERT_NE(idat, std::string::npos);
    ASSERT_NE(iend, std::string::npos);
    // The check's last byte is the one before the chunk's CRC, which stays right.
    std::string whole = damaged;
    // The IDAT CRC is then recomputed so that only the Adler check differs; the following assert
    // of no damage shows this flip makes the check right.
    whole[iend - 5] ^= 0x01;
    zqtest::FixPNGChunkCRC(whole, idat);
    ImageBuffer expected;
    CPNGDecoder wholeDecoder;
    ASSERT_TRUE(wholeDecoder.Decode(BytesOf(whole), Size32(whole), expected));
    ASSERT_EQ(wholeDecoder.GetDamage(), "");

    // The same stream in two chunks, the four bytes of the check in the second.
    const auto chunk = [](const std::string& type, const std::string& data) {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(data.size() >> (24 - 8 * i));
        bytes += type + data + std::string(4, '\0');
        // The CRC is computed over the lone chunk, which starts at offset 0 of bytes.
        zqtest::FixPNGChunkCRC(bytes, 0);
        return bytes;
    };
    // This takes the IDAT data as running up to four bytes before IEND, where its CRC starts, so
    // the file must have a single IDAT directly before IEND.
    const std::string stream = damaged.substr(idat + 8, iend - 4 - idat - 8);
    // The first chunk takes all but the last four bytes of the stream and the second holds the
    // four check bytes, then the original IEND follows.
    const std::string split = damaged.substr(0, idat) + chunk("IDAT", stream.substr(0, stream.size() - 4)) +
                              chunk("IDAT", stream.substr(stream.size() - 4)) + damaged.substr(iend);

    const zqtest::DamageCase cases[] = {
        {"the check in the last row's chunk", damaged, "IDAT: incorrect data check"},
        {"the check in a chunk of its own", split, "IDAT: incorrect data check"},
    };
    for (const auto& c : cases) {
        CPNGDecoder decoder;
        ImageBuffer image;
        zqtest::ExpectDamageTold(decoder, c, "PNG", true, image);
        // The stored picture is 8x8, so its 64 pixels are compared.
        ASSERT_EQ(image.width, 8u);
        ASSERT_EQ(image.height, 8u);
        EXPECT_TRUE(std::equal(image.pixels, image.pixels + 64, expected.pixels)) << c.what;
    }
}

TEST(PNGDecoder, SizesAreCappedSoThePixelBytesFitAU32)
{
    PNGPicture one;
    one.width = 1;
    one.height = 1;
    one.samples = {1, 2, 3, 4};
    const std::string base = zqtest::WritePNG(one);

    struct Case
    {
        uint32_t width;
        uint32_t height;
        bool allowed;
    };
    const Case cases[] = {
        {16384, 1, true},       {1, 16384, true},      {16384, 4096, true}, // 2^26 pixels: the most allowed
        {16385, 1, false},      {1, 16385, false},     {16384, 4097, false},
        {0x7FFFFFFF, 1, false}, {65536, 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        zqtest::LogCapture log;
        std::string file = base;
        zqtest::SetPNGSize(file, c.width, c.height);
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_EQ(CPNGDecoder().ReadHeader(BytesOf(file), Size32(file), width, height), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        } else {
            // A refused size is logged already by ReadHeader.
            EXPECT_NE(log.Content().find("Cannot decode PNG: "), std::string::npos);
        }
        // Never decodes: the one pixel of data cannot fill the claimed rows.
        ImageBuffer image;
        EXPECT_FALSE(CPNGDecoder().Decode(BytesOf(file), Size32(file), image));
        // Failing, Decode leaves the default buffer without pixels.
        EXPECT_EQ(image.pixels, nullptr);
    }
}
