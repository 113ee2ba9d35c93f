#include "graphics/ImageFixtures.h"

#include "support/BmpBytes.h"
#include "support/ProbeRun.h"

#include <gtest/gtest.h>

#include <string>

// A file that claims far more than it holds (a chunk of a gigabyte in a 45-byte PNG, a picture of
// 2^26 pixels in a few bytes of PNG, JPEG or BMP, or in a BMP's run-length coding, which expands
// without limit) is refused before any memory is taken for the claim: the decode grows the process
// by no more than a decoder's own working memory. A whole picture takes what its pixels need, which
// shows the probe sees the memory a decode takes.
TEST(PictureMemory, AFileThatClaimsMoreThanItHoldsTakesNoMemoryForTheClaim)
{
    const std::string images = std::string(ZQ_TEST_DATA_DIR) + "/images/";
    zqtest::PNGPicture pixel;
    pixel.width = 1;
    pixel.height = 1;
    pixel.samples = {1, 2, 3, 4};
    std::string hugePNG = zqtest::WritePNG(pixel);
    zqtest::SetPNGSize(hugePNG, 16384, 4096);
    std::string hugeJPEG = zqtest::ReadFile(images + "valid-progressive.jpg");
    ASSERT_FALSE(hugeJPEG.empty());
    zqtest::SetJPEGSize(hugeJPEG, 16384, 4096);
    // 4096 x 4096 pixels of one bit, which zlib packs into a few kilobytes.
    zqtest::PNGPicture blank;
    blank.width = 4096;
    blank.height = 4096;
    blank.colourType = 0;
    blank.bitDepth = 1;
    blank.samples.assign(std::size_t(4096) * 4096, 0);
    const std::string blankPNG = zqtest::WritePNG(blank);
    ASSERT_LT(blankPNG.size(), 64u * 1024);

    // 4096 x 4096 pixels of one bit, which the BMP loader expands to a byte each.
    zqtest::BmpFile blankBmp;
    blankBmp.width = 4096;
    blankBmp.height = 4096;
    blankBmp.bitCount = 1;
    blankBmp.pixels.assign(std::size_t(4096) / 8 * 4096, '\0');
    // The 12-byte core header, whose sizes are 16-bit.
    zqtest::BmpFile coreBmp;
    coreBmp.infoSize = 12;
    coreBmp.width = 16384;
    coreBmp.height = 16384;
    coreBmp.bitCount = 32;

    constexpr long kMiB = zqtest::kMiBInKiB;
    const zqtest::DecodeMemoryCase cases[] = {
        {"a text chunk of 1 GiB", "png", zqtest::ReadFile(images + "invalid-text-length.png"), false, 0,
         16 * kMiB},
        {"a PNG of 16384x4096", "png", hugePNG, false, 0, 16 * kMiB},
        {"a progressive JPEG of 16384x4096", "jpg", hugeJPEG, false, 0, 16 * kMiB},
        {"a whole PNG of 4096x4096", "png", blankPNG, true, 64 * kMiB, 96 * kMiB},
        {"a BMP of 16384x16384 at 32 bits in 54 bytes", "bmp",
         zqtest::ReadFile(images + "invalid-pixels-past-end.bmp"), false, 0, 16 * kMiB},
        {"a core-header BMP of 16384x16384 in 26 bytes", "bmp", zqtest::WriteBmp(coreBmp), false, 0,
         16 * kMiB},
        {"a run-length coded BMP of 16384x16384", "bmp",
         zqtest::ReadFile(images + "invalid-run-length-too-large.bmp"), false, 0, 16 * kMiB},
        {"a whole BMP of 4096x4096", "bmp", zqtest::WriteBmp(blankBmp), true, 16 * kMiB, 32 * kMiB},
    };
    zqtest::TempDir folder;
    for (const zqtest::DecodeMemoryCase& c : cases)
        zqtest::ExpectDecodeMemory(c, folder.Path());
}
