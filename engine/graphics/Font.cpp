/*
 * Reads a font's metrics and glyphs from a shared font image. SetImage copies the header metrics
 * into members, and the lookups binary-search the image's tables: glyphs by code, and each glyph's
 * kerning entries by previous code. Both tables must be sorted ascending, as
 * CFontDescription::BuildImage writes them from std::map. GetStringWidth adds up advance, symbol
 * gap and kerning per character.
 */
#include "engine/graphics/Font.h"

#include "engine/misc/TruncClamped.h"

#include <algorithm>

namespace zq::graphics {

void CFont::SetImage(const uint8_t* image)
{
    m_Image = image;
    // With a null image the metric members keep their earlier values.
    if (!image)
        return;
    const FontImageHeader* header = CFontImage::Header(image);
    m_PixHeight = header->pixHeight;
    m_Space = header->space;
    m_LineGap = header->lineGap;
    m_SymbolGap = header->symbolGap;
    m_Baseline = header->baseline;
    m_PaddingLeft = header->paddingLeft;
    m_PaddingRight = header->paddingRight;
    m_PaddingTop = header->paddingTop;
    m_PaddingBottom = header->paddingBottom;
}

const FontGlyph* CFont::GetGlyphTable() const
{
    return m_Image ? CFontImage::Glyphs(m_Image) : nullptr;
}

uint32_t CFont::GetGlyphCount() const
{
    return m_Image ? CFontImage::Header(m_Image)->glyphCount : 0;
}

const FontGlyph* CFont::FindGlyph(uint32_t code) const
{
    // Glyph codes in the image are 16-bit, so larger codes cannot match.
    if (!m_Image || code > 0xFFFF)
        return nullptr;
    const FontGlyph* first = GetGlyphTable();
    const FontGlyph* last = first + GetGlyphCount();
    // lower_bound gives the first glyph whose code is not below the sought one; a match still
    // needs an equal code.
    const FontGlyph* found = std::lower_bound(
        first, last, code, [](const FontGlyph& glyph, uint32_t value) { return glyph.code < value; });
    return found != last && found->code == code ? found : nullptr;
}

int CFont::GetKerning(const FontGlyph& glyph, uint32_t previous) const
{
    if (!m_Image || glyph.kernCount == 0 || previous > 0xFFFF)
        return 0;
    const FontKerning* first = CFontImage::Kerning(m_Image, glyph);
    const FontKerning* last = first + glyph.kernCount;
    const FontKerning* found = std::lower_bound(
        first, last, previous, [](const FontKerning& entry, uint32_t value) { return entry.previous < value; });
    return found != last && found->previous == previous ? found->amount : 0;
}

int CFont::GetStringWidth(const std::wstring& text) const
{
    int width = 0;
    uint32_t previous = 0;
    // A separate flag marks the first character, which gets no kerning, because code 0 can itself
    // occur in the text.
    bool hasPrevious = false;
    for (wchar_t ch : text) {
        const uint32_t code = static_cast<uint32_t>(ch);
        if (const FontGlyph* glyph = FindGlyph(code)) {
            // A font cache may hold any gap: the width stops at the int range.
            const int kerning = hasPrevious ? GetKerning(*glyph, previous) : 0;
            // For example, advance 10, symbol gap 1 and kerning -2 widen the string by 9.
            width = misc::ClampToInt(int64_t(width) + glyph->advance + m_SymbolGap + kerning);
        }
        // Updated even for a character without a glyph, so the next glyph's kerning looks up that
        // character.
        previous = code;
        hasPrevious = true;
    }
    return width;
}

} // namespace zq::graphics
