#pragma once

// One input of the text layout fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/text_layout/ through it.
//
// Layout (little-endian): u32 flags, i16 box width, i16 box height, u16 length, i16 index,
// i16 point x, i16 point y, then the font description (UTF-8 XML) up to a NUL byte, then the text
// as UTF-16 units. Scripts hand the layout any text and flags, and a font description comes from
// the game's files.

#include "engine/graphics/Font.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/TextRender.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace zqfuzz {

// Measures, hit-tests, finds character cells of the text and fits it to the box; any memory fault,
// endless walk or answer outside the text aborts. Returns whether the flags were accepted for a walk that keeps
// them (measuring drops the alignment).
inline bool CheckTextLayoutInput(const uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 16;
    if (size < kHeader)
        return false;
    auto u16 = [&](std::size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); };
    auto i16 = [&](std::size_t at) { return static_cast<int16_t>(u16(at)); };
    const uint32_t flags = u16(0) | static_cast<uint32_t>(u16(2)) << 16;
    const zq::misc::Rect<int> box(3, 5, i16(4), i16(6));
    const uint32_t length = u16(8);
    const int32_t index = i16(10);
    const zq::misc::Vector<int> point(i16(12), i16(14));

    std::size_t at = kHeader;
    const std::size_t descriptionStart = at;
    while (at < size && data[at] != 0)
        ++at;
    const std::string description(reinterpret_cast<const char*>(data + descriptionStart), at - descriptionStart);
    ++at;
    std::wstring text;
    for (; at + 1 < size; at += 2)
        text.push_back(static_cast<wchar_t>(u16(at)));

    zq::graphics::CFontDescription parsed;
    parsed.Parse(description.data(), description.size());
    std::vector<uint8_t> image = parsed.BuildImage(256, 256);
    zq::graphics::CFont font;
    font.SetImage(image.data());

    // The layout reads up to the length or the first NUL, whichever comes first.
    const uint32_t whole = static_cast<uint32_t>(std::wcslen(text.c_str()));
    const uint32_t shown = length == 0 || length > whole ? whole : length;
    zq::graphics::CTextRender layout;
    zq::misc::Vector<int> textSize;
    if (layout.CalcTextSize(&font, text.c_str(), box, flags, length, textSize) && (textSize.x < 0 || textSize.y < 0))
        std::abort();

    bool accepted = false;
    for (bool exact : {true, false}) {
        int32_t hit = -2;
        bool left = false, upper = false;
        accepted = layout.HitTest(&font, text.c_str(), box, flags, length, point, exact, hit, left, upper);
        if (accepted && (hit < -1 || hit >= static_cast<int32_t>(shown)))
            std::abort();
    }
    zq::misc::Rect<int> cell;
    // Only empty text has a cell at or past its end.
    if (layout.GetCharRect(&font, text.c_str(), box, flags, length, index, cell) && shown != 0 && index >= 0 &&
        static_cast<uint32_t>(index) >= shown)
        std::abort();
    if (layout.GetLastCharRect(&font, text.c_str(), box, flags, length, cell) != accepted)
        std::abort();
    // A fitted text is the text, or parts of its lines each ended by an ellipsis of at most three
    // characters.
    std::wstring fitted;
    if (layout.FitText(&font, text.c_str(), box, flags, length, fitted) != accepted)
        std::abort();
    std::size_t lines = 1;
    for (uint32_t i = 0; i < shown; ++i)
        lines += text[i] == L'\n';
    if (fitted.size() > shown + 3 * lines)
        std::abort();
    return accepted;
}

} // namespace zqfuzz
