/*
 * Turns a built FontData into the description text. The kerning pairs become two parallel strings,
 * one of character pairs and one of amounts. The metrics become attributes of the Font element,
 * and each glyph becomes a Char child holding its advance and its cell rectangle.
 */
#include "tools/zqfontgen/FontDescription.h"

#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

namespace zq::tools {

namespace {

std::string Utf8(uint32_t code)
{
    return misc::WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
}

// Joins the values with single spaces, so {1, 2, 3, 4} gives "1 2 3 4".
std::string Numbers(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out += (out.empty() ? "" : " ") + std::to_string(value);
    return out;
}

} // namespace

std::string CFontDescription::Build(const FontData& font)
{
    std::string pairs;
    std::string data;
    for (const FontKerningPair& pair : font.kerning) {
        if (pair.left == ' ' || pair.right == ' ')
            continue;
        // The n-th pair here, which is two characters, goes with the n-th amount in data.
        pairs += (pairs.empty() ? "" : " ") + Utf8(pair.left) + Utf8(pair.right);
        data += (data.empty() ? "" : " ") + std::to_string(pair.amount);
    }

    const FontMetrics& m = font.metrics;
    misc::CXmlWriter writer;
    {
        misc::CXmlElement root(writer, "Font");
        root.Attr("Padding", Numbers({m.paddingLeft, m.paddingTop, m.paddingRight, m.paddingBottom}).c_str());
        root.Attr("Space", m.space);
        root.Attr("PixHeight", m.pixHeight);
        root.Attr("Baseline", m.baseline);
        root.Attr("SymbolGap", m.symbolGap);
        root.Attr("LineGap", m.lineGap);
        root.AttrEscaped("KernPairs", pairs);
        root.Attr("KernData", data.c_str());
        for (const FontGlyph& glyph : font.glyphs) {
            misc::CXmlElement element(root, "Char");
            element.AttrEscaped("Code", Utf8(glyph.code));
            element.Attr("Width", glyph.advance);
            element.Attr(
                "Rect",
                Numbers({glyph.x, glyph.y, glyph.x + glyph.width, glyph.y + glyph.height - 1}).c_str());
        }
    }
    std::string text;
    writer.GetText(text);
    return text;
}

} // namespace zq::tools
