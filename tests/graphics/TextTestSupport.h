#pragma once

#include "engine/graphics/Font.h"
#include "engine/graphics/FontDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// A font for a 128 x 64 texture. Every letter advances 10 and is 12 pixels wide in its cell, which
// starts 2 pixels (the left padding) before the pen; with the symbol gap the pen moves 11 per letter
// and 7 per space. PixHeight 22 - 1 - 1 = 20, line height 22, lines 24 apart, baseline
// 20 - 4 = 16. V after A is kerned by -3.
inline const char* const kTextTestFont =
    "<?xml version=\"1.0\"?><Font Padding=\"2 1 3 1\" Space=\"6\" PixHeight=\"22\" Baseline=\"4\" "
    "SymbolGap=\"1\" LineGap=\"4\" KernPairs=\"AV\" KernData=\"-3\">"
    "<Char Code=\"a\" Width=\"10\" Rect=\"0 0 12 21\"/>"
    "<Char Code=\"b\" Width=\"10\" Rect=\"16 0 28 21\"/>"
    "<Char Code=\"c\" Width=\"10\" Rect=\"32 0 44 21\"/>"
    "<Char Code=\"x\" Width=\"10\" Rect=\"48 0 60 21\"/>"
    "<Char Code=\"A\" Width=\"10\" Rect=\"64 0 76 21\"/>"
    "<Char Code=\"V\" Width=\"10\" Rect=\"80 0 92 21\"/>"
    "</Font>";

// A font made straight from a description text for a texture of the size, without the font
// manager; its texture is the test's to set.
class DescribedFont {
public:
    DescribedFont(const std::string& description, int textureWidth, int textureHeight)
    {
        zq::graphics::CFontDescription parsed;
        m_Parsed = parsed.Parse(description.data(), description.size());
        m_Image = parsed.BuildImage(textureWidth, textureHeight);
        m_Font.SetImage(m_Image.data());
    }

    bool IsParsed() const { return m_Parsed; }
    zq::graphics::CFont& Font() { return m_Font; }
    // The glyph records, for tests that change what the font has.
    zq::graphics::FontGlyph* Glyphs()
    {
        return reinterpret_cast<zq::graphics::FontGlyph*>(m_Image.data() + sizeof(zq::graphics::FontImageHeader));
    }

private:
    bool m_Parsed = false;
    std::vector<uint8_t> m_Image;
    zq::graphics::CFont m_Font;
};

} // namespace zqtest
