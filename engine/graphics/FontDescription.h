#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zq::graphics {

// A font description file read into glyphs and metrics, and the font image made from it.
//
//   <Font Padding="l t r b" Space=".." PixHeight=".." Baseline=".." SymbolGap=".." LineGap=".."
//         KernPairs="AV To" KernData="-2 -1" >
//   <Char Code="A" Width="10.5" Rect="x1 y1 x2 y2" />
//   </Font>
//
// Names are compared whole, ignoring case. Font attributes apply in document order (PixHeight
// subtracts the padding read so far, Baseline is taken from the PixHeight read so far).
class CFontDescription {
public:
    struct Glyph {
        uint16_t advance = 0;
        int16_t x = 0;
        int16_t y = 0;
        int16_t width = 0;
        int16_t height = 0;
        std::map<uint16_t, int16_t> kerning; // preceding code -> amount
    };

    // False when the XML is refused; what was read before the fault is kept.
    bool Parse(const char* text, std::size_t length);

    // The image for a texture surface of the size: frame rectangles in texture space, the space
    // and newline glyphs set, glyphs in code order followed by their kerning runs.
    std::vector<uint8_t> BuildImage(int surfaceWidth, int surfaceHeight) const;

    const std::map<uint16_t, Glyph>& GetGlyphs() const { return m_Glyphs; }
    int GetKernPairCount() const { return m_KernPairs; }

    // Called by the parser's callbacks.
    void OnFontAttribute(const std::string& name, const std::string& value);
    void OnCharAttribute(const std::string& name, const std::string& value);
    void OnCharEnd();

    int32_t pixHeight = 0;
    int32_t space = 0;
    int32_t lineGap = 0;
    int32_t symbolGap = 0;
    int32_t baseline = 0;
    int32_t paddingLeft = 0;
    int32_t paddingRight = 0;
    int32_t paddingTop = 0;
    int32_t paddingBottom = 0;

private:
    void ApplyKerning();

    std::map<uint16_t, Glyph> m_Glyphs;
    std::string m_KernPairsText;
    std::string m_KernData;
    int m_KernPairs = 0;
    // The Char being read.
    bool m_HasCode = false;
    uint16_t m_Code = 0;
    Glyph m_Char;
};

} // namespace zq::graphics
