#include "engine/media/YuvConversion.h"

namespace zq::graphics {

namespace {

constexpr double K = 8192.0;

} // namespace

CYuvConversion::CYuvConversion()
{
    for (int i = 0; i < 256; ++i) {
        m_Y[i] = static_cast<int>((1.164 * K + 0.5) * (i - 16));
        m_RV[i] = static_cast<int>((1.596 * K + 0.5) * (i - 128));
        m_GU[i] = static_cast<int>((0.391 * K + 0.5) * (i - 128));
        m_GV[i] = static_cast<int>((0.813 * K + 0.5) * (i - 128));
        m_BU[i] = static_cast<int>((2.018 * K + 0.5) * (i - 128));
    }
    for (int i = 0; i < 1024; ++i) {
        const int v = i - 320;
        m_Clamp[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

uint8_t CYuvConversion::AlphaOfLuma(int luma)
{
    if (luma <= 16)
        return 0;
    if (luma >= 235)
        return 255;
    return static_cast<uint8_t>((luma - 16) * 255 / 219);
}

void CYuvConversion::Row(const unsigned char* y, const unsigned char* u, const unsigned char* v, int width,
                         uint8_t* out) const
{
    const uint8_t* clamp = m_Clamp + 320;
    for (int c = 0; c < width; ++c, out += 4) {
        const int luma = m_Y[y[c]];
        const int cu = u[c / 2];
        const int cv = v[c / 2];
        // Arithmetic shifts of values within -320 .. 703 after scaling.
        out[0] = clamp[(luma + m_BU[cu]) >> 13];
        out[1] = clamp[(luma - (m_GU[cu] + m_GV[cv])) >> 13];
        out[2] = clamp[(luma + m_RV[cv]) >> 13];
    }
}

void CYuvConversion::Convert(const th_ycbcr_buffer& yuv, uint32_t* pixels) const
{
    const int width = yuv[0].width;
    const unsigned char* y = yuv[0].data;
    const unsigned char* u = yuv[1].data;
    const unsigned char* v = yuv[2].data;
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    for (int row = 0; row < yuv[0].height; ++row) {
        Row(y, u, v, width, out + static_cast<size_t>(row) * width * 4);
        y += yuv[0].stride;
        if (row & 1) {
            u += yuv[1].stride;
            v += yuv[2].stride;
        }
    }
}

void CYuvConversion::ConvertWithAlpha(const th_ycbcr_buffer& yuv, const th_ycbcr_buffer& alpha,
                                      uint32_t* pixels) const
{
    const int width = yuv[0].width;
    const unsigned char* y = yuv[0].data;
    const unsigned char* u = yuv[1].data;
    const unsigned char* v = yuv[2].data;
    const unsigned char* a = alpha[0].data;
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    for (int row = 0; row < yuv[0].height; ++row) {
        uint8_t* line = out + static_cast<size_t>(row) * width * 4;
        Row(y, u, v, width, line);
        for (int c = 0; c < width; ++c)
            line[c * 4 + 3] = AlphaOfLuma(a[c]);
        y += yuv[0].stride;
        a += alpha[0].stride;
        if (row & 1) {
            u += yuv[1].stride;
            v += yuv[2].stride;
        }
    }
}

} // namespace zq::graphics
