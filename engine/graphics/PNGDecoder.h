#pragma once

#include "engine/graphics/ImageDecoder.h"

#include <cstdint>

struct png_struct_def;
struct png_info_def;

namespace zq::misc::imagelib {

// PNG through libpng: every colour type and bit depth becomes 8-bit A8R8G8B8 (palette, grey and
// tRNS transparency expanded, 16-bit channels scaled down, interlaced pictures de-interlaced, alpha
// 0xFF where the file has none). Pictures larger than kMaxImageSide / kMaxImagePixels are refused,
// as is a file cut short or too small for the rows its size needs. Only the chunks the pixels come
// from are read (IHDR, PLTE, tRNS, IDAT, IEND); a chunk claiming more bytes than the file holds is
// refused at once. Damage the library reads past with a warning (a chunk whose CRC is wrong, image
// data beyond the picture, a wrong Adler-32 check of the image data) is told by GetDamage.
class CPNGDecoder : public CImageDecoder
{
public:
    bool ReadHeader(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height) override;
    bool Decode(const uint8_t* data, uint32_t size, ImageBuffer& image) override;

private:
    struct Callbacks;

    enum class Attempt
    {
        Done,
        Failed,
        // Stopped by the image data's Adler-32 check, which the next attempt leaves out.
        CheckFailed
    };

    bool Run(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height, ImageBuffer* image);
    // One reading of the source set, its reason in m_Message when it fails.
    Attempt ReadOnce(uint32_t* width, uint32_t* height, ImageBuffer* image, bool ignoreCheck);
    // The library calls between setjmp and the end; any failure unwinds to Run.
    void ReadPicture(uint32_t* width, uint32_t* height, bool headerOnly);
    [[noreturn]] void Fail(const char* reason);
    void Destroy();

    png_struct_def* m_Png = nullptr;
    png_info_def* m_Info = nullptr;
    ImageBuffer m_Target;
    char m_Message[256] = {};
};

} // namespace zq::misc::imagelib
