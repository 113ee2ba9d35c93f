#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace zq::tools {

// A glyph rendered to 8-bit coverage: the bitmap's offset from the pen on the baseline (left to the
// right, top upwards) and its rows, top row first.
struct RasterGlyph
{
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

// One TrueType (or other FreeType-readable) face at one pixel size, hinted and anti-aliased.
// Every measure is in whole pixels.
class CFontRasterizer
{
public:
    CFontRasterizer();
    ~CFontRasterizer();
    CFontRasterizer(const CFontRasterizer&) = delete;
    CFontRasterizer& operator=(const CFontRasterizer&) = delete;

    // Opens the face and sets the size of its em square in pixels. False, with GetError telling why,
    // for anything but a regular file (a FIFO would block the open), a file FreeType cannot read, a
    // TrueType or OpenType file cut short (a table past its end) or a size it cannot set.
    bool Open(const std::string& path, int pixelSize);

    // Above and below the baseline (both positive), and the face's own distance between baselines.
    int GetAscender() const { return m_Ascender; }
    int GetDescender() const { return m_Descender; }
    int GetLineHeight() const { return m_LineHeight; }
    // How far below the baseline the face wants its underline, at least one pixel.
    int GetUnderlineDrop() const { return m_UnderlineDrop; }

    bool HasGlyph(uint32_t code) const;
    // False, with GetError telling why, when the character has no glyph, FreeType fails on it or its
    // outline reaches over more than maxSide pixels a side: that is measured before FreeType makes
    // the bitmap, whose size a few bytes of outline points decide (a glyph of a 16-unit em spanning
    // 32000 units is a gigabyte at 16 pixels).
    bool Render(uint32_t code, RasterGlyph& glyph, int maxSide);
    // The pen adjustment when right follows left, 0 when the face has no kerning for the pair.
    int GetKerning(uint32_t left, uint32_t right) const;

    const std::string& GetError() const { return m_Error; }

private:
    bool Fail(const std::string& error);
    void Close();

    FT_LibraryRec_* m_Library = nullptr;
    FT_FaceRec_* m_Face = nullptr;
    std::string m_FontBytes; // the face reads them as long as it is open
    int m_Ascender = 0;
    int m_Descender = 0;
    int m_LineHeight = 0;
    int m_UnderlineDrop = 1;
    std::string m_Error;
};

} // namespace zq::tools
