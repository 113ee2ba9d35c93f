/*
 * Validates a font image in place before any reader casts into it: first the header, then the
 * glyph table that follows it, then each glyph's kerning run.
 */
#include "engine/graphics/FontImage.h"

#include <cstring>

namespace zq::graphics {

bool CFontImage::Check(const uint8_t* data, std::size_t size)
{
    if (!data || size < sizeof(FontImageHeader) || reinterpret_cast<uintptr_t>(data) % 4 != 0)
        return false;
    const FontImageHeader* header = Header(data);
    if (header->tag != kTag || header->size != size)
        return false;
    // Summed in 64 bits so that a large glyph count cannot wrap below size. For example, three
    // glyphs end the table at 48 + 3 * 36 = 156 bytes.
    const uint64_t tableEnd = sizeof(FontImageHeader) + uint64_t(header->glyphCount) * sizeof(FontGlyph);
    if (tableEnd > size)
        return false;
    const FontGlyph* glyphs = Glyphs(data);
    for (uint32_t i = 0; i < header->glyphCount; ++i) {
        const FontGlyph& glyph = glyphs[i];
        if (i > 0 && glyphs[i - 1].code >= glyph.code)
            return false;
        if (glyph.kernCount == 0)
            continue;
        if (glyph.kernOffset < tableEnd || glyph.kernOffset % 4 != 0 ||
            glyph.kernOffset + uint64_t(glyph.kernCount) * sizeof(FontKerning) > size)
            return false;
        const FontKerning* kerning = Kerning(data, glyph);
        for (uint32_t k = 1; k < glyph.kernCount; ++k)
            if (kerning[k - 1].previous >= kerning[k].previous)
                return false;
    }
    return true;
}

} // namespace zq::graphics
