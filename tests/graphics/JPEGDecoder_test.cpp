#include "engine/graphics/JPEGDecoder.h"

#include "graphics/ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using zq::misc::imagelib::CJPEGDecoder;
using zq::misc::imagelib::ImageBuffer;
using zqtest::BytesOf;
using zqtest::JPEGPicture;
using zqtest::Size32;

namespace {

// Smooth gradients, so that quality 95 keeps every component within a few steps.
int SourceSample(uint32_t x, uint32_t y, int component)
{
    switch (component) {
    case 0:
        return static_cast<int>(x * 6);
    case 1:
        return static_cast<int>(y * 10);
    default:
        return static_cast<int>(255 - x * 3 - y * 2);
    }
}

int SourceGrey(uint32_t x, uint32_t y)
{
    return static_cast<int>(x * 3 + y * 5);
}

JPEGPicture Gradient(uint32_t width, uint32_t height, int components, bool progressive = false)
{
    JPEGPicture picture;
    picture.width = width;
    picture.height = height;
    picture.components = components;
    picture.progressive = progressive;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                picture.samples.push_back(static_cast<uint8_t>(components == 1   ? SourceGrey(x, y)
                                                               : components == 3 ? SourceSample(x, y, c)
                                                                                 : 40 * c));
    return picture;
}

int Component(uint32_t argb, int shift)
{
    return static_cast<int>(argb >> shift & 0xFF);
}

} // namespace

TEST(JPEGDecoder, RgbAndGreyDecodeToOpaqueArgbCloseToTheSource)
{
    // Sizes that are not multiples of the 8 or 16-pixel blocks.
    const uint32_t W = 40;
    const uint32_t H = 22;
    const int kTolerance = 8;
    struct Case
    {
        const char* what;
        int components;
        bool progressive;
    };
    const Case cases[] = {
        {"RGB", 3, false},
        {"RGB progressive", 3, true},
        {"grey", 1, false},
        {"grey progressive", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = zqtest::WriteJPEG(Gradient(W, H, c.components, c.progressive));
        ASSERT_FALSE(file.empty());

        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_TRUE(CJPEGDecoder().ReadHeader(BytesOf(file), Size32(file), width, height));
        EXPECT_EQ(width, W);
        EXPECT_EQ(height, H);

        ImageBuffer image;
        ASSERT_TRUE(CJPEGDecoder().Decode(BytesOf(file), Size32(file), image));
        ASSERT_EQ(image.width, W);
        ASSERT_EQ(image.height, H);
        for (uint32_t y = 0; y < H; ++y) {
            for (uint32_t x = 0; x < W; ++x) {
                const uint32_t p = image.Pixel(x, y);
                ASSERT_EQ(p >> 24, 0xFFu) << x << "," << y;
                if (c.components == 1) {
                    // Grey is spread to r = g = b, never read as three samples a pixel.
                    ASSERT_EQ(Component(p, 16), Component(p, 0)) << x << "," << y;
                    ASSERT_EQ(Component(p, 8), Component(p, 0)) << x << "," << y;
                    ASSERT_NEAR(Component(p, 0), SourceGrey(x, y), kTolerance) << x << "," << y;
                } else {
                    ASSERT_NEAR(Component(p, 16), SourceSample(x, y, 0), kTolerance) << x << "," << y;
                    ASSERT_NEAR(Component(p, 8), SourceSample(x, y, 1), kTolerance) << x << "," << y;
                    ASSERT_NEAR(Component(p, 0), SourceSample(x, y, 2), kTolerance) << x << "," << y;
                }
            }
        }
    }
}

TEST(JPEGDecoder, ACutFileDecodesWithTheMissingTailAsTheEnd)
{
    const std::string file = zqtest::WriteJPEG(Gradient(64, 64, 3));
    ImageBuffer whole;
    ASSERT_TRUE(CJPEGDecoder().Decode(BytesOf(file), Size32(file), whole));

    zqtest::LogCapture log;
    const std::string cut = file.substr(0, file.size() * 6 / 10);
    ImageBuffer image;
    ASSERT_TRUE(CJPEGDecoder().Decode(BytesOf(cut), Size32(cut), image));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    // The first band of 16 rows is the same as in the whole file, but for its last row, which the
    // colour upsampling blends with the next band.
    for (uint32_t y = 0; y < 15; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(image.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
    const std::string text = log.Content();
    EXPECT_NE(text.find("[imagelib][2]: JPEG: Premature end of JPEG file"), std::string::npos) << text;
    // One warning for the picture, not one per missing block.
    EXPECT_EQ(text.find("Premature end", text.find("Premature end") + 1), std::string::npos) << text;
}

// What the library reads past with a warning, data cut short or corrupt, is told by GetDamage beside
// the picture it still makes, so that a tool converting it can refuse it; a warning about a whole
// picture (an unknown JFIF revision) is no damage, and each picture is told apart.
TEST(JPEGDecoder, DamageTheLibraryReadsPastIsTold)
{
    const std::string good = zqtest::WriteJPEG(Gradient(64, 64, 3));
    // The entropy-coded data starts after the last marker segment before it: the start of scan.
    const std::size_t scan = good.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // An end marker in the middle of the data: the rest of the blocks are missing.
    std::string corrupt = good;
    corrupt.replace((scan + good.size()) / 2, 2, "\xFF\xD9");
    // The JFIF segment's major revision.
    ASSERT_EQ(good.compare(6, 5, std::string("JFIF\0", 5)), 0);
    std::string revision = good;
    revision[11] = 3;
    const zqtest::DamageCase cases[] = {
        {"whole", good, ""},
        {"cut", good.substr(0, good.size() * 6 / 10), "Premature end of JPEG file"},
        {"corrupt", corrupt, "Corrupt JPEG data"},
        {"an unknown JFIF revision", revision, ""},
    };
    CJPEGDecoder decoder;
    for (const auto& c : cases) {
        ImageBuffer image;
        // Every one but the whole picture is warned of.
        zqtest::ExpectDamageTold(decoder, c, "JPEG", &c != &cases[0], image);
        EXPECT_EQ(image.width, 64u);
    }
}

// Arithmetic coding may end a scan's data before its last block: the encoder drops the zero bytes
// it would end with, and the decoder reads zeros past the marker. Pictures of cjpeg -arithmetic, a
// solid 64x64 one and one whose lower half is white, meet the end marker in their first and third
// rows of blocks of four, and are whole. So a scan cut short is told only where the file can tell
// it: here by the restart marker missing where a restart interval ends (the same picture made with
// -restart 1, its scan cut in half and the end marker put after it).
TEST(JPEGDecoder, ArithmeticCodedDataMayEndBeforeItsLastBlockAndAMissingRestartIsDamage)
{
    const std::string images = std::string(ZQ_TEST_DATA_DIR) + "/images/";
    const zqtest::DamageCase cases[] = {
        {"solid", zqtest::ReadFile(images + "valid-arithmetic-solid.jpg"), ""},
        {"a white lower half", zqtest::ReadFile(images + "valid-arithmetic-white-lower-half.jpg"), ""},
        {"cut before its last restart", zqtest::ReadFile(images + "valid-arithmetic-restarts-cut.jpg"),
         "Corrupt JPEG data: found marker 0xd9 instead of RST"},
    };
    CJPEGDecoder decoder;
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        ImageBuffer image;
        zqtest::ExpectDamageTold(decoder, c, "JPEG", *c.damage != '\0', image);
        ASSERT_EQ(image.width, 64u);
        ASSERT_EQ(image.height, 64u);
        // The blocks decoded past the end marker are the picture's own.
        const uint32_t bottom = image.Pixel(31, 63) & 0xFFFFFF;
        if (&c == &cases[0]) {
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(bottom >> shift & 0xFF, 0xC87828u >> shift & 0xFF, 2) << std::hex << bottom;
        }
        if (&c == &cases[1]) {
            EXPECT_EQ(bottom, 0xFFFFFFu) << std::hex << bottom;
        }
    }
}

TEST(JPEGDecoder, DamagedAndUnsupportedFilesAreRefusedWithALogLine)
{
    const std::string good = zqtest::WriteJPEG(Gradient(40, 22, 3));
    JPEGPicture cmyk = Gradient(16, 16, 4);
    JPEGPicture ycck = cmyk;
    ycck.ycck = true;
    std::string zeroWidth = good;
    zqtest::SetJPEGSize(zeroWidth, 0, 22);
    std::string tooWide = good;
    zqtest::SetJPEGSize(tooWide, 16385, 22);
    std::string tooMany = good;
    zqtest::SetJPEGSize(tooMany, 16384, 4097);

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", std::string(), "Empty input file"},
        {"not a JPEG", "hello, world", "Not a JPEG file"},
        {"start marker only", std::string("\xFF\xD8", 2), "contains no image"},
        {"cut in the headers", good.substr(0, 120), ""},
        {"width 0", zeroWidth, "Empty JPEG image"},
        {"CMYK", zqtest::WriteJPEG(cmyk), "CMYK pictures are not supported"},
        {"YCCK", zqtest::WriteJPEG(ycck), "CMYK pictures are not supported"},
        {"16385 wide", tooWide, "a picture of 16385x22 pixels is larger than allowed"},
        {"16384 x 4097", tooMany, "a picture of 16384x4097 pixels is larger than allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        uint32_t width = 77;
        uint32_t height = 88;
        EXPECT_FALSE(CJPEGDecoder().ReadHeader(BytesOf(c.bytes), Size32(c.bytes), width, height));
        EXPECT_EQ(width, 77u);
        EXPECT_EQ(height, 88u);
        ImageBuffer image;
        ASSERT_TRUE(image.Allocate(2, 1));
        image.pixels[0] = 0x12345678;
        EXPECT_FALSE(CJPEGDecoder().Decode(BytesOf(c.bytes), Size32(c.bytes), image));
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.pixels[0], 0x12345678u);
        const std::string text = log.Content();
        EXPECT_NE(text.find("[imagelib][3]: Cannot decode JPEG: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// A Huffman-coded picture spends at least a bit on each 8x8 block, so a file of fewer bytes than an
// eighth of the blocks its header claims is refused before anything is allocated for them; one at the
// floor still decodes, damaged. The header alone still reads.
TEST(JPEGDecoder, AFileTooSmallForTheBlocksItClaimsIsRefused)
{
    // One grey block claiming 1024 x 1024 pixels: 16384 blocks, a floor of 2048 bytes.
    const std::string block = zqtest::WriteJPEG(Gradient(8, 8, 1));
    ASSERT_LT(block.size(), 2047u);
    struct Case
    {
        const char* what;
        std::size_t size; // made up to with bytes after the end marker
        bool decoded;
    };
    const Case cases[] = {
        {"a byte under the floor", 2047, false},
        {"at the floor", 2048, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = block;
        zqtest::SetJPEGSize(file, 1024, 1024);
        file.resize(c.size, '\0');
        zqtest::LogCapture log;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_TRUE(CJPEGDecoder().ReadHeader(BytesOf(file), Size32(file), width, height));
        EXPECT_EQ(width, 1024u);
        ImageBuffer image;
        CJPEGDecoder decoder;
        EXPECT_EQ(decoder.Decode(BytesOf(file), Size32(file), image), c.decoded);
        EXPECT_EQ(image.width, c.decoded ? 1024u : 0u);
        EXPECT_EQ(log.Contains(
                      "Cannot decode JPEG: 2047 bytes cannot hold the data of a picture of 1024x1024 pixels"),
                  !c.decoded)
            << log.Text();
        EXPECT_EQ(decoder.GetDamage().empty(), !c.decoded);
    }
}

TEST(JPEGDecoder, TheLargestAllowedSizeStillReadsItsHeader)
{
    std::string file = zqtest::WriteJPEG(Gradient(40, 22, 3));
    zqtest::SetJPEGSize(file, 16384, 4096);
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_TRUE(CJPEGDecoder().ReadHeader(BytesOf(file), Size32(file), width, height));
    EXPECT_EQ(width, 16384u);
    EXPECT_EQ(height, 4096u);
}

// Pictures decoded one after another in a program that never made a graphics device (a tool, a
// test): each decode frees the picture and the decoder's working memory, and the next takes them
// again. Kept by the process, they fault in no page; given back to the system, the memory of a
// 227×149 progressive picture is faulted in again at every decode (some sixty pages a round). In a
// process of its own, whose earlier allocations are all small: the C library's allocator adapts to
// the largest block freed so far.
TEST(JPEGDecoderDeathTest, PicturesDecodedInTurnFaultInNoNewMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = std::string(ZQ_TEST_DATA_DIR) + "/images/";
    const std::string item = zqtest::ReadFile(folder + "valid-progressive-227x149.jpg");
    const std::string icon = zqtest::ReadFile(folder + "valid-rgb.jpg");
    ASSERT_FALSE(item.empty());
    ASSERT_FALSE(icon.empty());
    const auto decodeInTurn = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            for (const std::string* file : {&item, &item, &icon}) {
                ImageBuffer image;
                if (!CJPEGDecoder().Decode(BytesOf(*file), Size32(*file), image))
                    std::_Exit(2);
            }
        }
    };
    const auto faults = [] {
        rusage usage = {};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    EXPECT_EXIT(
        {
            // The first round may touch memory for the first time.
            decodeInTurn(1);
            const long before = faults();
            decodeInTurn(20);
            const long faulted = faults() - before;
            std::fprintf(stderr, "%ld pages faulted in by 20 rounds\n", faulted);
            std::_Exit(faulted < 20 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
