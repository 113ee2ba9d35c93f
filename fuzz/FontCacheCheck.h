#pragma once

// One input of the font cache fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/font_cache/ through it.

#include "engine/graphics/Font.h"
#include "engine/graphics/FontImage.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

// Checks the bytes as a font cache; when accepted, every glyph must be found by its code and every
// kerning entry by its preceding code, and measuring every character must stay inside the block.
// Returns whether the cache was accepted. Any memory fault or broken promise aborts.
inline bool CheckFontCacheInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<uint8_t>(data, size);
    if (!zq::graphics::CFontImage::Check(copy.get(), size))
        return false;

    zq::graphics::CFont font;
    font.SetImage(copy.get());
    std::wstring text;
    for (uint32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const zq::graphics::FontGlyph& glyph = font.GetGlyphTable()[i];
        if (font.FindGlyph(glyph.code) != &glyph)
            std::abort();
        const zq::graphics::FontKerning* kerning = zq::graphics::CFontImage::Kerning(copy.get(), glyph);
        for (uint32_t k = 0; k < glyph.kernCount; ++k)
            if (font.GetKerning(glyph, kerning[k].previous) != kerning[k].amount)
                std::abort();
        text.push_back(static_cast<wchar_t>(glyph.code));
    }
    font.GetStringWidth(text);
    return true;
}

} // namespace zqfuzz
