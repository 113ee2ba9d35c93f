/*
 * Reads a font description in XML into metrics and a map of glyphs by code, then packs them into a
 * font image. Parser callbacks mark each depth as a Font or Char element; Font attributes set the
 * metrics and keep the kerning texts, while Char attributes fill one pending glyph that is stored
 * when the element's attributes end. After parsing, ApplyKerning pairs the KernPairs list with the
 * KernData list. BuildImage adds space and newline glyphs and lays out the header, the code-sorted
 * glyph table, and then each glyph's kerning entries.
 */
#include "engine/graphics/FontDescription.h"

#include "engine/core/Declaration.h"
#include "engine/graphics/FontImage.h"
#include "engine/misc/NumberText.h"
#include "engine/misc/TruncClamped.h"
#include "engine/misc/XmlParser.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zq::graphics {

namespace {

using core::NameIs;

// The first character of UTF-8 text, 0 when there is none or it is malformed; *used gets its bytes.
uint32_t DecodeUtf8(const std::string& text, size_t at, size_t* used)
{
    *used = 1;
    // *used is already 1 here, so a caller that skips a bad or missing character moves on by one
    // byte.
    if (at >= text.size())
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const size_t left = text.size() - at;
    if (s[0] < 0x80)
        return s[0];
    int extra = 0;
    uint32_t code = 0;
    // A lead byte 110xxxxx brings one continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if ((s[0] & 0xE0) == 0xC0) {
        extra = 1;
        code = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        extra = 2;
        code = s[0] & 0x0F;
    } else if ((s[0] & 0xF8) == 0xF0) {
        extra = 3;
        code = s[0] & 0x07;
    } else {
        // A lone continuation byte or a longer lead byte gives 0.
        return 0;
    }
    // A sequence cut short by the end of the text gives 0.
    if (left < size_t(extra) + 1)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    *used = size_t(extra) + 1;
    return code;
}

std::vector<std::string> SplitAtSpaces(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= yields one empty part for empty text, and an empty part between two adjacent
    // spaces: "a  b" gives "a", "", "b".
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<long> Integers(const std::string& text, size_t count)
{
    std::vector<long> values;
    std::istringstream in(text);
    long value = 0;
    // Reading stops at the first text that is not a number, and the rest is filled with 0: "1 2 x"
    // for four gives 1, 2, 0, 0.
    while (values.size() < count && in >> value)
        values.push_back(value);
    values.resize(count, 0);
    return values;
}

int16_t ToInt16(long value)
{
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// The flags are kept per depth because attribute callbacks report only the depth of their element.
struct ParseState {
    CFontDescription* description;
    bool inChar[misc::CXmlParser::kMaxDepth];
    bool inFont[misc::CXmlParser::kMaxDepth];
};

void OnElementStart(void* user, misc::XmlElementRecord* records, int depth)
{
    auto& state = *static_cast<ParseState*>(user);
    if (depth < 0 || depth >= misc::CXmlParser::kMaxDepth)
        return;
    const std::string_view name(records[depth].name, size_t(records[depth].nameLength));
    // Both flags are set at each element start, which replaces those of an earlier sibling at the
    // same depth.
    state.inFont[depth] = NameIs(name, "Font");
    state.inChar[depth] = NameIs(name, "Char");
}

void OnAttribute(void* user, misc::XmlElementRecord*, int depth, const misc::XmlSlice& name,
                 const misc::XmlSlice& value, bool)
{
    auto& state = *static_cast<ParseState*>(user);
    if (depth < 0 || depth >= misc::CXmlParser::kMaxDepth)
        return;
    const std::string key(name.data, size_t(name.length));
    const std::string text(value.data, size_t(value.length));
    if (state.inFont[depth])
        state.description->OnFontAttribute(key, text);
    else if (state.inChar[depth])
        state.description->OnCharAttribute(key, text);
}

void OnAttributesDone(void* user, misc::XmlElementRecord*, int depth)
{
    auto& state = *static_cast<ParseState*>(user);
    // The glyph is stored once its element's attributes are read, so a Char carries everything in
    // its attributes.
    if (depth >= 0 && depth < misc::CXmlParser::kMaxDepth && state.inChar[depth])
        state.description->OnCharEnd();
}

} // namespace

void CFontDescription::OnFontAttribute(const std::string& name, const std::string& value)
{
    // The order is left, top, right, bottom; Padding must come before PixHeight to be subtracted
    // from it.
    if (NameIs(name, "Padding")) {
        const std::vector<long> v = Integers(value, 4);
        paddingLeft = int32_t(v[0]);
        paddingTop = int32_t(v[1]);
        paddingRight = int32_t(v[2]);
        paddingBottom = int32_t(v[3]);
    } else if (NameIs(name, "Space")) {
        space = misc::ParseInt(value);
    } else if (NameIs(name, "PixHeight")) {
        // Any numbers may stand here: the metrics stop at the int range.
        pixHeight = misc::ClampToInt(int64_t(misc::ParseInt(value)) - paddingTop - paddingBottom);
    } else if (NameIs(name, "Baseline")) {
        // Attributes are applied in document order: PixHeight 40 after Padding "0 2 0 3" gives 35,
        // and then Baseline 8 gives 27.
        baseline = misc::ClampToInt(int64_t(pixHeight) - misc::ParseInt(value));
    } else if (NameIs(name, "SymbolGap")) {
        symbolGap = misc::ParseInt(value);
    } else if (NameIs(name, "LineGap")) {
        lineGap = misc::ParseInt(value);
    } else if (NameIs(name, "KernPairs")) {
        // The kerning texts are only kept here; ApplyKerning reads them once parsing is over.
        m_KernPairsText = value;
    } else if (NameIs(name, "KernData")) {
        m_KernData = value;
    }
}

void CFontDescription::OnCharAttribute(const std::string& name, const std::string& value)
{
    if (NameIs(name, "Code")) {
        size_t used = 0;
        // Only the first character of Code counts, and malformed text decodes to 0, which stores
        // nothing.
        const uint32_t code = DecodeUtf8(value, 0, &used);
        // The image holds 16-bit codes: characters beyond them cannot be stored.
        m_HasCode = code != 0 && code <= 0xFFFF;
        m_Code = static_cast<uint16_t>(code);
    } else if (NameIs(name, "Width")) {
        const double width = std::atof(value.c_str());
        // width != width is the NaN test; the width is then clamped to 0..65535 and truncated.
        m_Char.advance = static_cast<uint16_t>(width < 0 || width != width ? 0 : width > 65535 ? 65535 : width);
    } else if (NameIs(name, "Rect")) {
        const std::vector<long> v = Integers(value, 4);
        m_Char.x = ToInt16(v[0]);
        m_Char.y = ToInt16(v[1]);
        // Rect is left, top, right, bottom: "10 20 18 35" gives x 10, y 20, width 8 and height 16.
        m_Char.width = ToInt16(long(ToInt16(v[2])) - ToInt16(v[0]));
        m_Char.height = ToInt16(long(ToInt16(v[3])) - ToInt16(v[1]) + 1);
    }
}

void CFontDescription::OnCharEnd()
{
    // A later Char with the same code replaces the earlier glyph.
    if (m_HasCode)
        m_Glyphs[m_Code] = m_Char;
    m_HasCode = false;
    // The pending glyph is cleared so that the next Char starts empty.
    m_Char = Glyph();
}

bool CFontDescription::Parse(const char* text, std::size_t length)
{
    ParseState state{this, {}, {}};
    const bool parsed =
        misc::CXmlParser::Parse(text, length, &state, OnElementStart, OnAttribute, OnAttributesDone, nullptr, nullptr);
    // Kerning is applied after parsing because storing a Char replaces its glyph and would drop
    // kerning set earlier; it is applied even when parsing failed.
    ApplyKerning();
    return parsed;
}

void CFontDescription::ApplyKerning()
{
    const std::vector<std::string> pairs = SplitAtSpaces(m_KernPairsText);
    const std::vector<std::string> data = SplitAtSpaces(m_KernData);
    // Pairs without an amount (or amounts without a pair) are dropped.
    const size_t count = std::min(pairs.size(), data.size());
    for (size_t i = 0; i < count; ++i) {
        size_t usedA = 0;
        size_t usedB = 0;
        // The first character of a pair is the previous one and the second is the glyph that
        // follows, so "AV" with -2 gives glyph 'V' the entry 'A' -> -2.
        const uint32_t a = DecodeUtf8(pairs[i], 0, &usedA);
        const uint32_t b = DecodeUtf8(pairs[i], usedA, &usedB);
        if (a == 0 || b == 0 || a > 0xFFFF || b > 0xFFFF)
            continue;
        // operator[] adds an empty glyph for a code that had no Char, and that glyph then goes
        // into the image.
        m_Glyphs[uint16_t(b)].kerning[uint16_t(a)] = ToInt16(std::atol(data[i].c_str()));
        ++m_KernPairs;
    }
}

std::vector<uint8_t> CFontDescription::BuildImage(int surfaceWidth, int surfaceHeight) const
{
    // A copy, since BuildImage is const; the space and newline glyphs replace any parsed Char with
    // code 32 or 10.
    std::map<uint16_t, Glyph> glyphs = m_Glyphs;
    Glyph spaceGlyph;
    spaceGlyph.advance = static_cast<uint16_t>(space);
    glyphs[32] = spaceGlyph;
    glyphs[10] = Glyph();

    size_t kernEntries = 0;
    for (const auto& item : glyphs)
        kernEntries += item.second.kerning.size();
    // The layout is the header, then one FontGlyph per code, then all kerning entries glyph after
    // glyph.
    const size_t size = sizeof(FontImageHeader) + glyphs.size() * sizeof(FontGlyph) + kernEntries * sizeof(FontKerning);
    std::vector<uint8_t> image(size, 0);

    // The values are given in the order of FontImageHeader's members.
    FontImageHeader header{CFontImage::kTag, uint32_t(size), pixHeight,   space,        lineGap,       symbolGap,
                           baseline,         paddingLeft,    paddingRight, paddingTop, paddingBottom, uint32_t(glyphs.size())};
    std::memcpy(image.data(), &header, sizeof(header));

    const float w = float(surfaceWidth);
    const float h = float(surfaceHeight);
    size_t glyphAt = sizeof(FontImageHeader);
    size_t kernAt = glyphAt + glyphs.size() * sizeof(FontGlyph);
    // std::map iterates codes in ascending order, which gives the sorted glyph and kerning tables
    // that CFont binary-searches.
    for (const auto& [code, source] : glyphs) {
        FontGlyph glyph{};
        glyph.code = code;
        glyph.advance = source.advance;
        glyph.x = source.x;
        glyph.y = source.y;
        glyph.width = source.width;
        glyph.height = source.height;
        // Texture coordinates are fractions of the surface: x 64 on a 256-wide surface gives u1
        // 0.25.
        glyph.u1 = float(source.x) / w;
        glyph.v1 = float(source.y) / h;
        glyph.u2 = float(source.x + source.width) / w;
        glyph.v2 = float(source.y + source.height) / h;
        glyph.kernCount = uint32_t(source.kerning.size());
        // The offset is counted from the start of the image and points at this glyph's first
        // kerning entry.
        glyph.kernOffset = uint32_t(kernAt);
        std::memcpy(image.data() + glyphAt, &glyph, sizeof(glyph));
        glyphAt += sizeof(glyph);
        for (const auto& [previous, amount] : source.kerning) {
            const FontKerning entry{previous, amount};
            std::memcpy(image.data() + kernAt, &entry, sizeof(entry));
            kernAt += sizeof(entry);
        }
    }
    return image;
}

} // namespace zq::graphics
