#include "engine/graphics/PNGDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

// Rows are read as bytes B, G, R, A, which are the value 0xAARRGGBB only on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the PNG decoder's byte order assumes little-endian");

namespace zq::misc::imagelib {

namespace {

const char kKind[] = "PNG";

// Deflate writes at most 258 bytes for two bits (the longest match at distance 1, both codes one bit
// long): no zlib stream unpacks to more than 1032 times its size.
constexpr uint64_t kMaxInflateRatio = 1032;

// zlib's reason for a stream whose Adler-32 check is wrong.
const char kCheckFailure[] = "incorrect data check";

} // namespace

struct CPNGDecoder::Callbacks
{
    static void Error(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<CPNGDecoder*>(png_get_error_ptr(png));
        std::snprintf(self->m_Message, sizeof(self->m_Message), "%s", message ? message : "libpng error");
        png_longjmp(png, 1);
    }

    // The warnings of damaged data, by the text libpng gives them: a chunk skipped for its CRC,
    // compressed or image data past the picture's end, and any fault of the image data's zlib
    // stream found once every row is read (its Adler-32 check, a code past the last row), which
    // libpng tells as "IDAT: <zlib's reason>". Others (a gamma the library ignores) leave the
    // picture whole.
    static bool IsDamage(const char* message)
    {
        if (std::strncmp(message, "IDAT: ", 6) == 0)
            return true;
        for (const char* damage : {"CRC error", "Extra compressed data", "Too much image data"}) {
            if (std::strstr(message, damage))
                return true;
        }
        return false;
    }

    // A chunk whose length is more than the file holds (the chunk limit is the input's size): libpng
    // only warns and would allocate the length it claims before finding the file too short.
    static bool IsOverlong(const char* message) { return std::strstr(message, "chunk data is too large"); }

    static void Warning(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<CPNGDecoder*>(png_get_error_ptr(png));
        const char* text = message ? message : "";
        if (IsOverlong(text))
            self->Fail(text);
        if (IsDamage(text))
            self->NoteDamage(text);
        self->LogWarning(kKind, text);
    }

    static void ReadData(png_structp png, png_bytep out, size_t n)
    {
        auto* self = static_cast<CPNGDecoder*>(png_get_io_ptr(png));
        if (n > std::numeric_limits<uint32_t>::max() || self->Read(out, static_cast<uint32_t>(n)) != n)
            png_error(png, "Read Error");
    }
};

bool CPNGDecoder::ReadHeader(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height)
{
    return Run(data, size, &width, &height, nullptr);
}

bool CPNGDecoder::Decode(const uint8_t* data, uint32_t size, ImageBuffer& image)
{
    return Run(data, size, nullptr, nullptr, &image);
}

bool CPNGDecoder::Run(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height,
                      ImageBuffer* image)
{
    SetSource(data, size);
    Attempt attempt = ReadOnce(width, height, image, false);
    if (attempt == Attempt::CheckFailed) {
        // zlib checks the image data's Adler-32 once the stream ends: in the last row when the
        // check arrives with it, where libpng stops, or after the rows, where it only warns. Either
        // way every pixel came out of the stream, so the picture is read again without the check
        // and its damage told, as when libpng warns. A whole picture is read once.
        const std::string reason = m_Message;
        SetSource(data, size);
        NoteDamage(reason.c_str());
        LogWarning(kKind, reason.c_str());
        attempt = ReadOnce(width, height, image, true);
    }
    if (attempt != Attempt::Done) {
        LogFailure(kKind, m_Message);
        return false;
    }
    return true;
}

CPNGDecoder::Attempt CPNGDecoder::ReadOnce(uint32_t* width, uint32_t* height, ImageBuffer* image,
                                           bool ignoreCheck)
{
    m_Message[0] = '\0';
    m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Callbacks::Error, Callbacks::Warning);
    if (m_Png)
        m_Info = png_create_info_struct(m_Png);
    if (!m_Png || !m_Info) {
        Destroy();
        std::snprintf(m_Message, sizeof(m_Message), "cannot create the libpng reader");
        return Attempt::Failed;
    }
    // Only members are touched past this point, so nothing here is clobbered by the unwind.
    if (setjmp(png_jmpbuf(m_Png))) {
        Destroy();
        m_Target.Reset();
        return !ignoreCheck && std::strstr(m_Message, kCheckFailure) ? Attempt::CheckFailed : Attempt::Failed;
    }
    png_set_read_fn(m_Png, this, Callbacks::ReadData);
    png_set_user_limits(m_Png, kMaxImageSide, kMaxImageSide);
    // Only the chunks the pixels come from are read; every other one (text, colour profiles, any
    // unknown chunk) is skipped unread, so no chunk's length or compressed content sizes an
    // allocation of the library's. No chunk can be longer than the file.
    png_set_keep_unknown_chunks(m_Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(m_Png, m_Size);
    if (ignoreCheck)
        png_set_option(m_Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    ReadPicture(width, height, image == nullptr);
    Destroy();
    if (image)
        image->Swap(m_Target);
    m_Target.Reset();
    return Attempt::Done;
}

void CPNGDecoder::ReadPicture(uint32_t* width, uint32_t* height, bool headerOnly)
{
    png_read_info(m_Png, m_Info);
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int depth = 0;
    int colour = 0;
    png_get_IHDR(m_Png, m_Info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    if (!IsImageSizeAllowed(w, h)) {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "a picture of %ux%u pixels is larger than allowed", w, h);
        Fail(reason);
    }
    if (headerOnly) {
        *width = w;
        *height = h;
        return;
    }

    // The rows a picture of this size unpacks to (one filter byte and the packed pixels each; an
    // interlaced picture has more) cannot come from a zlib stream of fewer than 1/kMaxInflateRatio
    // as many bytes, so a file too small for them is refused before its pixels are allocated.
    const uint64_t channels = png_get_channels(m_Png, m_Info);
    const uint64_t rowBytes = (static_cast<uint64_t>(w) * channels * depth + 7) / 8 + 1;
    if (rowBytes * h > static_cast<uint64_t>(m_Size) * kMaxInflateRatio) {
        char reason[128];
        std::snprintf(reason, sizeof(reason),
                      "%u bytes cannot hold the image data of a picture of %ux%u pixels", m_Size, w, h);
        Fail(reason);
    }
    const bool transparency = png_get_valid(m_Png, m_Info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(m_Png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(m_Png);
    if (transparency)
        png_set_tRNS_to_alpha(m_Png);
    if (depth == 16)
        png_set_scale_16(m_Png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(m_Png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(m_Png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(m_Png);
    const int passes = png_set_interlace_handling(m_Png);
    png_read_update_info(m_Png, m_Info);
    if (png_get_rowbytes(m_Png, m_Info) != static_cast<std::size_t>(w) * 4 ||
        png_get_bit_depth(m_Png, m_Info) != 8 || png_get_channels(m_Png, m_Info) != 4)
        Fail("the rows do not convert to 32-bit pixels");
    if (!m_Target.Allocate(w, h))
        Fail("out of memory");
    // De-interlacing combines every pass into the same rows, so each pass walks all of them.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(m_Png,
                         reinterpret_cast<png_bytep>(m_Target.pixels + static_cast<std::size_t>(y) * w),
                         nullptr);
    png_read_end(m_Png, nullptr);
}

void CPNGDecoder::Fail(const char* reason)
{
    std::snprintf(m_Message, sizeof(m_Message), "%s", reason);
    png_longjmp(m_Png, 1);
}

void CPNGDecoder::Destroy()
{
    if (m_Png)
        png_destroy_read_struct(&m_Png, m_Info ? &m_Info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

} // namespace zq::misc::imagelib
