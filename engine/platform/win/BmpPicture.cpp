/*
 * Checks a BMP's headers against the file's own size before SDL's loader sees it. Check reads the
 * file and info headers into a Header and returns the first refusal. Describe turns a refusal and
 * the claimed numbers into a sentence. Load runs the check and hands only accepted data to
 * SDL_LoadBMP_RW.
 */
#include "engine/platform/win/BmpPicture.h"

#include <SDL.h>

#include <climits>

namespace zq::platform {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t U16At(const uint8_t* p)
{
    // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The bit counts the loader reads; 1, 2 and 4 bits are expanded to a byte a pixel.
bool IsReadBitCount(uint16_t bits)
{
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 15:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

bool IsRunLength(uint32_t compression)
{
    return compression == CBmpPicture::BI_RLE8 || compression == CBmpPicture::BI_RLE4;
}

} // namespace

CBmpPicture::Error CBmpPicture::Check(const uint8_t* data, std::size_t size, Header* out)
{
    Header local;
    // Fills the caller's Header when one is given, so Describe can report the fields read before a
    // refusal; the reset clears any earlier values.
    Header& header = out ? *out : local;
    header = Header();
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M')
        return Error::BadMagic;
    // Enough for the file header and the info header's 4-byte size, the least needed to learn how
    // much more to read.
    if (size < kFileHeaderSize + 4)
        return Error::TooShort;
    const uint8_t* info = data + kFileHeaderSize;
    header.infoSize = U32At(info);
    if (header.infoSize != kCoreHeaderSize && header.infoSize < kInfoHeaderSize)
        return Error::BadInfoSize;
    // Summed in 64 bits, so an infoSize near 2^32 cannot wrap past size. Passing this check also
    // covers every field read below; the last of them ends at byte 20 of the info header.
    const uint64_t headersEnd = kFileHeaderSize + static_cast<uint64_t>(header.infoSize);
    if (headersEnd > size)
        return Error::TooShort;

    if (header.infoSize == kCoreHeaderSize) {
        header.width = U16At(info + 4);
        header.height = U16At(info + 6);
        header.bitCount = U16At(info + 10);
        header.compression = BI_RGB;
    } else {
        // Read as signed 32-bit, so a width with its top bit set turns negative and is refused as
        // BadSize.
        header.width = static_cast<int32_t>(U32At(info + 4));
        header.height = static_cast<int32_t>(U32At(info + 8));
        header.bitCount = U16At(info + 14);
        header.compression = U32At(info + 16);
    }
    const uint32_t offset = U32At(data + 10);
    header.pixelOffset = offset != 0 ? offset : headersEnd;

    if (header.width < 1 || header.height == 0)
        return Error::BadSize;
    if (!IsReadBitCount(header.bitCount))
        return Error::BadBitCount;
    // Held in 64 bits, so negating the lowest 32-bit height cannot overflow.
    const int64_t rows = header.height < 0 ? -header.height : header.height;

    if (IsRunLength(header.compression)) {
        // RLE8 needs 8-bit pixels and RLE4 needs 4-bit ones. The side limit takes the place of the
        // size check here, and the stride stays 0.
        if (header.bitCount != (header.compression == BI_RLE8 ? 8 : 4))
            return Error::BadCompression;
        if (header.width > kMaxRunLengthSide || rows > kMaxRunLengthSide)
            return Error::RunLengthTooLarge;
        return Error::None;
    }
    // Every other compression would be read as plain rows: the loader has no decoder for them.
    if (header.compression != BI_RGB && header.compression != BI_BITFIELDS)
        return Error::BadCompression;

    // 12 and 15 bits count as 16. For 3 pixels at 24 bits the stride is (72 + 31) / 32 * 4 = 12
    // bytes. A width of at least 1 makes it at least 4, so the division below never divides by 0.
    const uint64_t bits = header.bitCount == 12 || header.bitCount == 15 ? 16 : header.bitCount;
    // A row is at most 2^31 pixels of 32 bits, so the stride fits in 34 bits; rows x stride is
    // compared by division, which no claim can overflow.
    header.stride = (static_cast<uint64_t>(header.width) * bits + 31) / 32 * 4;
    // pixelOffset is compared first so that size - pixelOffset cannot wrap. The 54-byte file
    // claiming 16384 x 16384 at 32 bits has a stride of 65536, and (54 - 54) / 65536 = 0 rows fit,
    // so it is refused here.
    if (header.pixelOffset > size ||
        static_cast<uint64_t>(rows) > (size - header.pixelOffset) / header.stride)
        return Error::PixelsPastEnd;
    return Error::None;
}

std::string CBmpPicture::Describe(Error error, const Header& header, std::size_t size)
{
    // The same absolute height Check used, so the message counts the rows as the check did.
    const int64_t rows = header.height < 0 ? -header.height : header.height;
    const std::string pixels = std::to_string(header.width) + "x" + std::to_string(rows) +
                               (header.height < 0 ? " pixels (top-down)" : " pixels");
    switch (error) {
    case Error::None:
        return "no error";
    case Error::BadMagic:
        return "the file does not start with \"BM\"";
    case Error::TooShort:
        return "the file's " + std::to_string(size) + " bytes are fewer than its headers";
    case Error::BadInfoSize:
        return "an info header of " + std::to_string(header.infoSize) + " bytes is none of the known ones";
    case Error::BadSize:
        return "a picture of " + pixels + " is no picture (the width must be positive, the height not 0)";
    case Error::BadBitCount:
        return std::to_string(header.bitCount) + " bits a pixel are not read";
    case Error::BadCompression:
        return "compression " + std::to_string(header.compression) + " of " +
               std::to_string(header.bitCount) + "-bit pixels is not read";
    case Error::RunLengthTooLarge:
        return "a run-length coded picture of " + pixels + " is larger than an icon can need (at most " +
               std::to_string(kMaxRunLengthSide) + " a side)";
    case Error::PixelsPastEnd:
        return std::to_string(size) + " bytes cannot hold the rows of a picture of " + pixels + " of " +
               std::to_string(header.bitCount) + " bits from byte " + std::to_string(header.pixelOffset);
    }
    return "unknown error";
}

SDL_Surface* CBmpPicture::Load(const void* data, std::size_t size, std::string& reason)
{
    Header header;
    const Error error = Check(static_cast<const uint8_t*>(data), size, &header);
    if (error != Error::None) {
        reason = Describe(error, header, size);
        return nullptr;
    }
    // SDL_RWFromConstMem takes the size as an int.
    if (size > INT_MAX) {
        reason = "the file's " + std::to_string(size) + " bytes are more than the loader reads";
        return nullptr;
    }
    // The 1 has SDL_LoadBMP_RW close the memory stream when it is done, whether it succeeds or
    // fails.
    SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (!surface)
        reason = SDL_GetError();
    return surface;
}

} // namespace zq::platform
