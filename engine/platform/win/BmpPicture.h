#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace zq::platform {

// A BMP picture in memory, read by SDL's loader once its headers are checked. The loader allocates
// and clears the pixels of the size a header claims before it reads a single row, so a 54-byte file
// claiming 16384x16384 at 32 bits took a gigabyte and half a minute before it was refused. Nothing
// the file cannot back reaches the loader:
// - rows stored as they are (BI_RGB, BI_BITFIELDS): the pixel data's offset plus rows x stride
//   must fit in the file;
// - run-length coded rows (BI_RLE8, BI_RLE4) expand without limit (two bytes end a picture of any
//   size), so the file's size bounds nothing: they are taken at sizes an icon can need only.
// The headers read are the ones the loader reads: the 14-byte file header, then the 12-byte core
// header (16-bit unsigned sizes, no compression) or an info header of 40 bytes or more (the V2 to V5
// headers add masks and colour spaces behind the same first 40 bytes).
class CBmpPicture
{
public:
    enum class Error
    {
        None,
        BadMagic,          // does not start with "BM"
        TooShort,          // shorter than the file header and the info header it names
        BadInfoSize,       // an info header of neither 12 nor 40 or more bytes
        BadSize,           // a width below 1 or a height of 0
        BadBitCount,       // a bit count the loader does not read
        BadCompression,    // one the loader has no decoder for, or run-length coding of another bit count
        RunLengthTooLarge, // run-length coded, and larger than kMaxRunLengthSide a side
        PixelsPastEnd,     // the rows of the size claimed reach past the end of the file
    };

    // What the headers claim; the fields read before a refusal are set.
    struct Header
    {
        uint32_t infoSize = 0;
        int64_t width = 0;
        int64_t height = 0; // negative: the rows are stored top-down
        uint16_t bitCount = 0;
        uint32_t compression = 0;
        // Where the rows start: the file header's offset, or, when that is 0, the end of the
        // headers (the loader then reads on after the masks and the palette, which only lie further).
        uint64_t pixelOffset = 0;
        // Bytes a stored row takes: 4-byte aligned; 12 and 15 bits a pixel are stored in 2 bytes.
        uint64_t stride = 0;
    };

    static constexpr uint32_t BI_RGB = 0;
    static constexpr uint32_t BI_RLE8 = 1;
    static constexpr uint32_t BI_RLE4 = 2;
    static constexpr uint32_t BI_BITFIELDS = 3;

    // The largest side of a run-length coded picture. A window icon is drawn a few dozen pixels a side,
    // 256 at the largest; 1024 leaves room for any icon set, and 1024 x 1024 at 32 bits is 4 MiB.
    static constexpr int64_t kMaxRunLengthSide = 1024;

    // Reads and checks the headers (64-bit arithmetic throughout); the header claimed goes to *header.
    static Error Check(const uint8_t* data, std::size_t size, Header* header = nullptr);
    // The refusal in words, with the numbers the file claims.
    static std::string Describe(Error error, const Header& header, std::size_t size);

    // The picture as SDL reads it, or null with the reason (the check's refusal or the loader's
    // error). The caller frees the surface.
    static SDL_Surface* Load(const void* data, std::size_t size, std::string& reason);
};

} // namespace zq::platform
