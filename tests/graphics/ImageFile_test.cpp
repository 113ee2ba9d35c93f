/*
 * Checks the image-file entry points (GetImageFileInfo, LoadImageFile, ReadPVRHeader and
 * CPVRImage::Load) against a few files whose bytes GameFiles builds at test time. Each test runs
 * twice: once with the files loose under a temporary directory and once packed into game.pack.
 * SetUp writes the files in the chosen form and reopens CGamePack on that directory, so both runs
 * read the same game paths through the same calls. The tests check the decoded results, and they
 * read the LogCapture text to see which refusals write an [imagelib] line.
 */
#include "engine/graphics/ImageFile.h"

#include "engine/core/GamePack.h"
#include "engine/graphics/PVRImage.h"
#include "graphics/ImageFixtures.h"
#include "tools/zqpack/PackBuilder.h"
#include "tools/zqpvr/PVRWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

using zq::core::CGamePack;
using zq::misc::imagelib::CPVRImage;
using zq::misc::imagelib::GetImageFileInfo;
using zq::misc::imagelib::ImageBuffer;
using zq::misc::imagelib::LoadImageFile;
using zq::misc::imagelib::ReadPVRHeader;
using zq::tools::CPVRWriter;

namespace {

// Six ARGB words for the 3 x 2 PNG, in row order; their alpha bytes include 0x00, 0x01, 0x80, 0xFE
// and 0xFF, and the test expects every word back unchanged.
const uint32_t kPngPixels[] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x01D0E0F0, 0xFEFFFFFF};

std::map<std::string, std::string> GameFiles()
{
    zqtest::PNGPicture png;
    png.width = 3;
    png.height = 2;
    // The shifts 16, 8, 0, 24 split each ARGB word into R, G, B, A samples for the default RGBA
    // colour type; 0x80405060 gives 0x40, 0x50, 0x60, 0x80.
    for (uint32_t argb : kPngPixels)
        for (int shift : {16, 8, 0, 24})
            png.samples.push_back(static_cast<uint16_t>(argb >> shift & 0xFF));
    const std::string pngBytes = zqtest::WritePNG(png);

    zqtest::JPEGPicture jpeg;
    jpeg.width = 16;
    jpeg.height = 8;
    // One flat colour (200, 100, 50) over the whole 16 x 8 picture, so any decoded pixel stays
    // near it despite lossy compression.
    jpeg.samples.assign(16 * 8 * 3, 0);
    for (std::size_t i = 0; i < jpeg.samples.size(); i += 3) {
        jpeg.samples[i] = 200;
        jpeg.samples[i + 1] = 100;
        jpeg.samples[i + 2] = 50;
    }
    const std::string jpegBytes = zqtest::WriteJPEG(jpeg);

    // d.pvr is a plain 4 x 4 file with 8 pixel bytes of 0x5A; e.pvrlzo is a 4 x 2 file with 16
    // bytes of 0x33, passed through PackLZO; the header test expects codes 11 and 5 for them.
    const std::string pvr = CPVRWriter::BuildPVR(4, 4, 32, std::string(8, '\x5A'));
    std::string pvrlzo;
    CPVRWriter::PackLZO(CPVRWriter::BuildPVR(4, 2, 2, std::string(16, '\x33')), pvrlzo);

    // c.jpeg and noext hold valid bytes but are refused by their names; bad.png is the first half
    // of a.png; bad.pvr lacks its last byte, so it holds 7 of the 8 pixel bytes its header claims.
    return {
        {"pics/a.png", pngBytes},
        {"pics/b.JPG", jpegBytes},
        {"pics/c.jpeg", jpegBytes},
        {"pics/noext", pngBytes},
        {"pics/bad.png", pngBytes.substr(0, pngBytes.size() / 2)},
        {"pics/d.pvr", pvr},
        {"pics/e.pvrlzo", pvrlzo},
        {"pics/bad.pvr", pvr.substr(0, pvr.size() - 1)},
    };
}

class ImageFileTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const auto files = GameFiles();
        // The ASSERT_EQ afterwards requires that the reopened CGamePack found a pack exactly when
        // one was written, so the Loose run cannot read a stale pack.
        if (GetParam()) {
            zq::tools::CPackBuilder builder;
            for (const auto& [path, bytes] : files)
                ASSERT_TRUE(builder.AddFile(path, bytes));
            ASSERT_TRUE(builder.Write(m_Dir.File("game.pack")));
        } else {
            std::filesystem::create_directories(m_Dir.File("pics"));
            for (const auto& [path, bytes] : files)
                ASSERT_TRUE(zqtest::WriteFile(m_Dir.File(path), bytes));
        }
        ASSERT_EQ(CGamePack::Reopen(m_Dir.Path()).IsPackLoaded(), GetParam());
    }

    zqtest::TempDir m_Dir;
    zqtest::LogCapture m_Log;
};

} // namespace

TEST_P(ImageFileTest, PicturesAreChosenByExtensionAndDecoded)
{
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(GetImageFileInfo("pics/a.png", width, height));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    ImageBuffer image;
    ASSERT_TRUE(LoadImageFile("pics/a.png", image));
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    // Decoded pixels come back as the same ARGB words as kPngPixels, in row order.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.pixels[i], kPngPixels[i]) << i;

    // The extension is compared without regard to case.
    ASSERT_TRUE(GetImageFileInfo("pics/b.JPG", width, height));
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 8u);
    ASSERT_TRUE(LoadImageFile("pics/b.JPG", image));
    ASSERT_EQ(image.width, 16u);
    // An interior pixel of the flat JPEG: alpha is opaque, and each colour channel lies within 4
    // of its source value.
    const uint32_t p = image.Pixel(7, 3);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 200, 4);
    EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), 100, 4);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 4);

    // Refused without decoding: other extensions, none, a missing file; outputs stay as they were.
    for (const char* path :
         {"pics/c.jpeg", "pics/noext", "pics/missing.png", "pics/missing.jpg", "pics/a.png.bak"}) {
        SCOPED_TRACE(path);
        uint32_t w = 5;
        uint32_t h = 6;
        EXPECT_FALSE(GetImageFileInfo(path, w, h));
        EXPECT_EQ(w, 5u);
        EXPECT_EQ(h, 6u);
        ImageBuffer untouched;
        EXPECT_FALSE(LoadImageFile(path, untouched));
        EXPECT_EQ(untouched.pixels, nullptr);
    }
    // Refusal by extension and a missing file both stay silent in the log.
    EXPECT_EQ(m_Log.Content().find("[imagelib]"), std::string::npos) << m_Log.Content();

    // A damaged file is logged with its path.
    EXPECT_FALSE(LoadImageFile("pics/bad.png", image));
    // The failed decode leaves the buffer as the earlier JPEG load left it.
    EXPECT_EQ(image.width, 16u);
    EXPECT_NE(m_Log.Content().find("[imagelib][3]: Cannot decode PNG \"pics/bad.png\": Read Error"),
              std::string::npos)
        << m_Log.Content();
}

TEST_P(ImageFileTest, PVRFilesArePackedOrPlainByTheirPath)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t code = 0;
    ASSERT_TRUE(ReadPVRHeader("pics/d.pvr", &width, &height, &code));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 4u);
    EXPECT_EQ(code, 11u);
    ASSERT_TRUE(ReadPVRHeader("pics/e.pvrlzo", &width, &height, &code));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(code, 5u);
    // Null outputs are accepted; the header is still read and succeeds.
    EXPECT_TRUE(ReadPVRHeader("pics/e.pvrlzo", nullptr, nullptr, nullptr));

    CPVRImage image;
    ASSERT_TRUE(image.Load("pics/d.pvr"));
    ASSERT_EQ(image.GetPixelBytes(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetPixels()), 8), std::string(8, '\x5A'));
    ASSERT_TRUE(image.Load("pics/e.pvrlzo"));
    ASSERT_EQ(image.GetPixelBytes(), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetPixels()), 16), std::string(16, '\x33'));

    // Each case is a missing file, an empty path or a truncated file. The width output stays
    // untouched, and the image reports not loaded even though it held e.pvrlzo before.
    for (const char* path : {"pics/missing.pvr", "", "pics/bad.pvr"}) {
        SCOPED_TRACE(path);
        uint32_t w = 5;
        EXPECT_FALSE(ReadPVRHeader(path, &w, nullptr, nullptr));
        EXPECT_EQ(w, 5u);
        EXPECT_FALSE(image.Load(path));
        EXPECT_FALSE(image.IsLoaded());
    }
    EXPECT_FALSE(image.Load(nullptr));
    EXPECT_NE(m_Log.Content().find(
                  "[imagelib][3]: Cannot read PVR \"pics/bad.pvr\": the file holds 7 bytes of pixels "
                  "but claims 8"),
              std::string::npos)
        << m_Log.Content();
}

// Runs every test with false ("Loose") and true ("Pack"); the lambda names the instances.
INSTANTIATE_TEST_SUITE_P(LooseAndPacked, ImageFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Pack" : "Loose";
                         });
