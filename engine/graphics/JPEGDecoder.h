#pragma once

#include "engine/graphics/ImageDecoder.h"

#include <cstdint>
#include <memory>

namespace zq::misc::imagelib {

// JPEG through libjpeg, always converted to RGB (grey pictures too) and stored as opaque
// A8R8G8B8. CMYK and YCCK pictures are refused, as are pictures larger than kMaxImageSide /
// kMaxImagePixels. A file cut short is decoded with its missing tail taken as the end of the
// picture, and corrupt data as the library fills it in (it warns; GetDamage tells); an empty one is
// refused.
class CJPEGDecoder : public CImageDecoder
{
public:
    CJPEGDecoder();
    ~CJPEGDecoder() override;

    bool ReadHeader(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height) override;
    bool Decode(const uint8_t* data, uint32_t size, ImageBuffer& image) override;

private:
    struct State;
    struct Callbacks;

    bool Run(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height, ImageBuffer* image);
    // The library calls between setjmp and the end; any failure unwinds to Run.
    void ReadPicture(uint32_t* width, uint32_t* height, bool headerOnly);
    [[noreturn]] void Fail(const char* reason);

    std::unique_ptr<State> m_State;
    ImageBuffer m_Target;
};

} // namespace zq::misc::imagelib
