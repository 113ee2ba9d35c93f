#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/FontImage.h"
#include "engine/misc/String.h"

#include <cstdint>
#include <string>

namespace zq::graphics {

class CTexture;

// One usable font: its name, colour, texture and metrics, with its glyphs and kerning in a font
// image that the font manager owns and fonts on the same description file share.
class CFont {
public:
    // Points the font at an image (checked or built by the font manager) and copies its metrics.
    void SetImage(const uint8_t* image);
    const uint8_t* GetImage() const { return m_Image; }

    const String<char, 88>& GetName() const { return m_Name; }
    void SetName(const String<char, 88>& name) { m_Name = name; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    CTexture* GetTexture() const { return m_Texture; }
    void SetTexture(CTexture* texture) { m_Texture = texture; }

    int GetPixHeight() const { return m_PixHeight; }
    int GetSpaceWidth() const { return m_Space; }
    int GetLineSpacing() const { return m_LineGap; }
    int GetSymbolGap() const { return m_SymbolGap; }
    int GetBaseline() const { return m_Baseline; }
    int GetPaddingLeft() const { return m_PaddingLeft; }
    int GetPaddingRight() const { return m_PaddingRight; }
    int GetPaddingTop() const { return m_PaddingTop; }
    int GetPaddingBottom() const { return m_PaddingBottom; }

    // The glyph with the code (binary search), or null. Codes beyond 16 bits have none.
    const FontGlyph* FindGlyph(uint32_t code) const;
    const FontGlyph* GetGlyphTable() const;
    uint32_t GetGlyphCount() const;
    // What the pen moves when the glyph follows the character: 0 when there is no entry.
    int GetKerning(const FontGlyph& glyph, uint32_t previous) const;

    // Sum of advance, symbol gap and kerning over the characters that have glyphs; the others add
    // nothing but still count as the previous character.
    int GetStringWidth(const std::wstring& text) const;

private:
    const uint8_t* m_Image = nullptr;
    String<char, 88> m_Name;
    Color m_Color;
    CTexture* m_Texture = nullptr;
    int m_PixHeight = 0;
    int m_Space = 0;
    int m_LineGap = 0;
    int m_SymbolGap = 0;
    int m_Baseline = 0;
    int m_PaddingLeft = 0;
    int m_PaddingRight = 0;
    int m_PaddingTop = 0;
    int m_PaddingBottom = 0;
};

} // namespace zq::graphics
