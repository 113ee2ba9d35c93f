#pragma once

#include <theora/codec.h>

#include <cstdint>

namespace zq::graphics {

// The part of a coded frame that is the picture; the rest only pads the frame to whole blocks.
struct YuvPicture {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The fixed-point YUV to 32-bit conversion of the video objects: integer tables scaled by 8192, a
// clamp table indexed from -320. Chroma planes may be halved both ways (4:2:0), across only
// (4:2:2) or not at all (4:4:4); the plane sizes tell which. Pixels are 0xAARRGGBB words; only
// blue, green and red are written, alpha is left to the caller.
class CYuvConversion {
public:
    CYuvConversion();

    // The picture of the frame into picture.width x picture.height pixels.
    void Convert(const th_ycbcr_buffer& yuv, const YuvPicture& picture, uint32_t* pixels) const;
    // The same, with the alpha byte taken from the luma of the alpha frame's picture (same size).
    void ConvertWithAlpha(const th_ycbcr_buffer& yuv, const YuvPicture& picture, const th_ycbcr_buffer& alpha,
                          const YuvPicture& alphaPicture, uint32_t* pixels) const;

    // Luma to alpha: 0 up to 16, 255 from 235, scaled between.
    static uint8_t AlphaOfLuma(int luma);

private:
    // One picture row from luma row `row` of the frame.
    void Row(const th_ycbcr_buffer& yuv, const YuvPicture& picture, int row, uint8_t* out) const;

    int m_Y[256];
    int m_RV[256];
    int m_GU[256];
    int m_GV[256];
    int m_BU[256];
    uint8_t m_Clamp[1024];
};

} // namespace zq::graphics
