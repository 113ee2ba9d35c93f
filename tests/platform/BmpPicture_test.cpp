/*
 * Checks that CBmpPicture::Check and CBmpPicture::Load agree on BMP bytes built in memory by
 * zqtest::WriteBmp. Load must return a surface of the header's size exactly when Check returns
 * Error::None. Otherwise Load must return null, with a reason equal to what Describe gives for
 * that error, header and length. A second test loads two stored test-data files and compares the
 * exact wording of their refusals.
 */
#include "engine/platform/win/BmpPicture.h"

#include "support/BmpBytes.h"
#include "support/KeptInputs.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

using zq::platform::CBmpPicture;
using Error = CBmpPicture::Error;

namespace {

// Pixel filler: only the byte count matters to the checks, never the pixel values.
std::string Zeros(std::size_t n)
{
    return std::string(n, '\0');
}

// Run-length coded pixels that end the picture at once: two bytes, whatever its size.
const std::string kEndOfPicture("\0\1", 2);

// Sets only the fields the cases vary; compression 0 stores rows as they are, and infoSize 40 is
// the common info header.
zqtest::BmpFile Bmp(int32_t width, int32_t height, uint16_t bits, std::string pixels,
                    uint32_t compression = 0, uint32_t infoSize = 40)
{
    zqtest::BmpFile file;
    file.infoSize = infoSize;
    file.width = width;
    file.height = height;
    file.bitCount = bits;
    file.compression = compression;
    file.pixels = std::move(pixels);
    return file;
}

} // namespace

// The headers are read as SDL's loader reads them, and only a picture the file backs reaches it: rows
// stored as they are must lie in the file (4-byte aligned rows, 12 and 15 bits stored in 2 bytes, the
// last row's padding too, as the loader reads it), run-length coded ones are taken at icon sizes.
// Every picture the check passes, the loader reads at the size claimed.
TEST(BmpPicture, OnlyPicturesTheFileBacksReachTheLoader)
{
    // Takes the file by value, so each case changes its own copy. The int64_t offset lets a case
    // pass UINT32_MAX.
    const auto withOffset = [](zqtest::BmpFile file, int64_t offset) {
        file.pixelOffset = offset;
        return file;
    };
    const auto withInfoSize = [](zqtest::BmpFile file, uint32_t infoSize) {
        file.infoSize = infoSize;
        return file;
    };
    // Worked sizes for the cases: 33 pixels of 1 bit need 5 bytes, padded to 8, so 16 for two
    // rows. 17 pixels of 15 bits need 34 bytes, padded to 36, so 72 for two rows, and 71 is one
    // short. 24-bit rows of 12 bytes where the last lacks its padding give 12 + 9 = 21.
    const struct
    {
        const char* what;
        std::string bytes;
        // The result Check must return; Error::None also means Load must succeed.
        Error error;
    } cases[] = {
        // 3 pixels of 24 bits: 9 bytes a row, stored in 12.
        {"a whole picture", zqtest::WriteBmp(Bmp(3, 2, 24, Zeros(24))), Error::None},
        {"a whole top-down picture", zqtest::WriteBmp(Bmp(3, -2, 24, Zeros(24))), Error::None},
        {"a whole picture of the core header", zqtest::WriteBmp(Bmp(3, 2, 24, Zeros(24), 0, 12)),
         Error::None},
        {"a whole V5 header with bit fields", zqtest::WriteBmp(Bmp(3, 2, 32, Zeros(24), 3, 124)),
         Error::None},
        {"a whole picture of 1 bit a pixel", zqtest::WriteBmp(Bmp(33, 2, 1, Zeros(16))), Error::None},
        {"pixels at offset 0 start after the headers",
         zqtest::WriteBmp(withOffset(Bmp(3, 2, 24, Zeros(24)), 0)), Error::None},
        {"a run-length coded icon of the largest size",
         zqtest::WriteBmp(Bmp(1024, -1024, 8, kEndOfPicture, 1)), Error::None},

        {"16384x16384 of 32 bits in 54 bytes", zqtest::WriteBmp(Bmp(16384, 16384, 32, "")),
         Error::PixelsPastEnd},
        {"the core header's 16384x16384", zqtest::WriteBmp(Bmp(16384, 16384, 32, "", 0, 12)),
         Error::PixelsPastEnd},
        {"the last row without its padding", zqtest::WriteBmp(Bmp(3, 2, 24, Zeros(21))),
         Error::PixelsPastEnd},
        {"15 bits stored in 2 bytes", zqtest::WriteBmp(Bmp(17, 2, 15, Zeros(71))), Error::PixelsPastEnd},
        {"rows past an offset near the end", zqtest::WriteBmp(withOffset(Bmp(3, 2, 24, Zeros(24)), 60)),
         Error::PixelsPastEnd},
        {"an offset past the end", zqtest::WriteBmp(withOffset(Bmp(3, 2, 24, Zeros(24)), UINT32_MAX)),
         Error::PixelsPastEnd},
        {"a height of -2^31", zqtest::WriteBmp(Bmp(1, INT32_MIN, 8, Zeros(64))), Error::PixelsPastEnd},
        {"rows of nearly 2^64 bytes", zqtest::WriteBmp(Bmp(INT32_MAX, INT32_MIN, 32, Zeros(64))),
         Error::PixelsPastEnd},
        {"a run-length picture one pixel too wide", zqtest::WriteBmp(Bmp(1025, 1, 8, kEndOfPicture, 1)),
         Error::RunLengthTooLarge},
        {"a top-down run-length picture one row too tall",
         zqtest::WriteBmp(Bmp(1, -1025, 4, kEndOfPicture, 2)), Error::RunLengthTooLarge},
        {"8-bit run-length coding of 4-bit pixels", zqtest::WriteBmp(Bmp(4, 4, 4, kEndOfPicture, 1)),
         Error::BadCompression},
        {"4-bit run-length coding of 32-bit pixels", zqtest::WriteBmp(Bmp(4, 4, 32, kEndOfPicture, 2)),
         Error::BadCompression},
        {"JPEG compression", zqtest::WriteBmp(Bmp(3, 2, 24, Zeros(24), 4)), Error::BadCompression},
        {"48 bits a pixel", zqtest::WriteBmp(Bmp(3, 2, 48, Zeros(48))), Error::BadBitCount},
        {"a width of 0", zqtest::WriteBmp(Bmp(0, 2, 24, Zeros(24))), Error::BadSize},
        {"a negative width", zqtest::WriteBmp(Bmp(-3, 2, 24, Zeros(24))), Error::BadSize},
        {"a height of 0", zqtest::WriteBmp(Bmp(3, 0, 24, Zeros(24))), Error::BadSize},
        {"an info header of 39 bytes", zqtest::WriteBmp(withInfoSize(Bmp(3, 2, 24, Zeros(24)), 39)),
         Error::BadInfoSize},
        {"a V5 header cut short", zqtest::WriteBmp(Bmp(3, 2, 24, "", 0, 124)).substr(0, 100),
         Error::TooShort},
        {"a file header alone", zqtest::WriteBmp(Bmp(3, 2, 24, "")).substr(0, 17), Error::TooShort},
        {"no BMP", "PK\3\4 a zip file", Error::BadMagic},
        {"no bytes", "", Error::BadMagic},
    };
    for (const auto& c : cases) {
        // Tags any failing expectation with the case's name, since all cases share one test.
        SCOPED_TRACE(c.what);
        // Check takes unsigned bytes while Load takes the string's char data, so both see the same
        // buffer.
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        // Filled by Check and used afterwards both for the expected surface size and for the
        // expected refusal text.
        CBmpPicture::Header header;
        EXPECT_EQ(CBmpPicture::Check(data, c.bytes.size(), &header), c.error);
        std::string reason;
        // Load gets the same bytes on its own, so a mismatch between it and Check shows up as a
        // failed expectation.
        SDL_Surface* surface = CBmpPicture::Load(c.bytes.data(), c.bytes.size(), reason);
        if (c.error == Error::None) {
            ASSERT_NE(surface, nullptr) << reason;
            EXPECT_EQ(surface->w, header.width);
            // A negative height marks a top-down picture, and the surface holds its magnitude: -2
            // rows gives h == 2.
            EXPECT_EQ(surface->h, header.height < 0 ? -header.height : header.height);
        } else {
            EXPECT_EQ(surface, nullptr);
            // The refusal text must match Describe word for word for the same error, header and
            // byte count.
            EXPECT_EQ(reason, CBmpPicture::Describe(c.error, header, c.bytes.size()));
        }
        // Runs for both outcomes; SDL_FreeSurface accepts a null surface.
        SDL_FreeSurface(surface);
    }
}

// The refusal names what the file claims, so the log tells why the icon is missing.
TEST(BmpPicture, TheRefusalSaysWhatTheFileClaims)
{
    // 54 bytes is a 14-byte file header plus a 40-byte info header, leaving no pixel bytes at all.
    const std::string huge =
        zqtest::ReadFile(zqtest::TestDataPath("images") + "/invalid-pixels-past-end.bmp");
    ASSERT_EQ(huge.size(), 54u);
    std::string reason;
    EXPECT_EQ(CBmpPicture::Load(huge.data(), huge.size(), reason), nullptr);
    EXPECT_EQ(reason,
              "54 bytes cannot hold the rows of a picture of 16384x16384 pixels of 32 bits from byte 54");

    // The same reason string is passed again, so the exact match below requires Load to replace
    // its earlier text rather than add to it.
    const std::string runs =
        zqtest::ReadFile(zqtest::TestDataPath("images") + "/invalid-run-length-too-large.bmp");
    EXPECT_EQ(CBmpPicture::Load(runs.data(), runs.size(), reason), nullptr);
    EXPECT_EQ(reason,
              "a run-length coded picture of 16384x16384 pixels is larger than an icon can need (at most "
              "1024 a side)");
}
