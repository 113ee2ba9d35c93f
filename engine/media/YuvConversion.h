#pragma once

#include <theora/codec.h>

#include <cstdint>

namespace zq::graphics {

// The fixed-point YUV 4:2:0 to 32-bit conversion of the video objects: integer tables scaled by
// 8192, a clamp table indexed from -320. Pixels are 0xAARRGGBB words; only blue, green and red
// are written, alpha is left to the caller.
class CYuvConversion {
public:
    CYuvConversion();

    // The whole luma plane of the frame into width x height pixels.
    void Convert(const th_ycbcr_buffer& yuv, uint32_t* pixels) const;
    // The same, with the alpha byte taken from the alpha frame's luma (same size).
    void ConvertWithAlpha(const th_ycbcr_buffer& yuv, const th_ycbcr_buffer& alpha, uint32_t* pixels) const;

    // Luma to alpha: 0 up to 16, 255 from 235, scaled between.
    static uint8_t AlphaOfLuma(int luma);

private:
    void Row(const unsigned char* y, const unsigned char* u, const unsigned char* v, int width, uint8_t* out) const;

    int m_Y[256];
    int m_RV[256];
    int m_GU[256];
    int m_GV[256];
    int m_BU[256];
    uint8_t m_Clamp[1024];
};

} // namespace zq::graphics
