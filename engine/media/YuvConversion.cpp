/*
 * Converts Theora Y'CbCr planes to 32-bit pixels with fixed-point tables built in the constructor:
 * each component's contribution is looked up pre-scaled by 8192, summed, shifted back 13 bits and
 * clamped through a table. Row converts one picture row, reading half-size chroma planes at half
 * the column or row; Convert and ConvertWithAlpha run it over each visible row into a packed
 * buffer, the latter also filling the fourth byte from a second frame's luma.
 */
#include "engine/media/YuvConversion.h"

namespace zq::graphics {

namespace {

constexpr double K = 8192.0;

} // namespace

CYuvConversion::CYuvConversion()
{
    for (int i = 0; i < 256; ++i) {
        // Example: m_Y[235] = 9535.988 x 219 truncated to 2088381; with neutral chroma (128,
        // entries 0) this shifts down to 254.
        m_Y[i] = static_cast<int>((1.164 * K + 0.5) * (i - 16));
        m_RV[i] = static_cast<int>((1.596 * K + 0.5) * (i - 128));
        m_GU[i] = static_cast<int>((0.391 * K + 0.5) * (i - 128));
        m_GV[i] = static_cast<int>((0.813 * K + 0.5) * (i - 128));
        m_BU[i] = static_cast<int>((2.018 * K + 0.5) * (i - 128));
    }
    for (int i = 0; i < 1024; ++i) {
        const int v = i - 320;
        // Index i stands for i - 320: a sum of -5 gives 0, 300 gives 255.
        m_Clamp[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

uint8_t CYuvConversion::AlphaOfLuma(int luma)
{
    if (luma <= 16)
        return 0;
    if (luma >= 235)
        return 255;
    // Studio range to full: 125 gives 109 x 255 / 219 = 126.
    return static_cast<uint8_t>((luma - 16) * 255 / 219);
}

void CYuvConversion::Row(const th_ycbcr_buffer& yuv, const YuvPicture& picture, int row, uint8_t* out) const
{
    const int xShift = yuv[1].width < yuv[0].width ? 1 : 0;
    const int yShift = yuv[1].height < yuv[0].height ? 1 : 0;
    const uint8_t* clamp = m_Clamp + 320;
    const unsigned char* y = yuv[0].data + static_cast<ptrdiff_t>(row) * yuv[0].stride;
    const unsigned char* u = yuv[1].data + static_cast<ptrdiff_t>(row >> yShift) * yuv[1].stride;
    const unsigned char* v = yuv[2].data + static_cast<ptrdiff_t>(row >> yShift) * yuv[2].stride;
    // Columns cover the visible picture only, 4 output bytes each: bytes 0, 1 and 2 get blue,
    // green and red, byte 3 is left untouched.
    for (int c = picture.x; c < picture.x + picture.width; ++c, out += 4) {
        const int luma = m_Y[y[c]];
        const int cu = u[c >> xShift];
        const int cv = v[c >> xShift];
        // Arithmetic shifts of values within -320 .. 703 after scaling.
        out[0] = clamp[(luma + m_BU[cu]) >> 13];
        out[1] = clamp[(luma - (m_GU[cu] + m_GV[cv])) >> 13];
        out[2] = clamp[(luma + m_RV[cv]) >> 13];
    }
}

void CYuvConversion::Convert(const th_ycbcr_buffer& yuv, const YuvPicture& picture, uint32_t* pixels) const
{
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    for (int row = 0; row < picture.height; ++row)
        Row(yuv, picture, picture.y + row, out + static_cast<size_t>(row) * picture.width * 4);
}

void CYuvConversion::ConvertWithAlpha(const th_ycbcr_buffer& yuv, const YuvPicture& picture,
                                      const th_ycbcr_buffer& alpha, const YuvPicture& alphaPicture,
                                      uint32_t* pixels) const
{
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    for (int row = 0; row < picture.height; ++row) {
        uint8_t* line = out + static_cast<size_t>(row) * picture.width * 4;
        Row(yuv, picture, picture.y + row, line);
        const unsigned char* a =
            alpha[0].data + static_cast<ptrdiff_t>(alphaPicture.y + row) * alpha[0].stride + alphaPicture.x;
        // The alpha frame is read at its own picture offset; ConvertFrame has already checked that
        // its size matches.
        for (int c = 0; c < picture.width; ++c)
            line[c * 4 + 3] = AlphaOfLuma(a[c]);
    }
}

} // namespace zq::graphics
