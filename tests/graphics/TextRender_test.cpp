#include "TextTestSupport.h"

#include "engine/graphics/TextRender.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

using zq::graphics::CTextRender;
using zq::misc::Rect;
using zq::misc::Vector;

namespace {

// The box's corner; character rectangles are the pen plus this.
constexpr int kBoxX = 100;
constexpr int kBoxY = 50;

class TextRenderTest : public ::testing::Test {
protected:
    TextRenderTest() : m_Described(zqtest::kTextTestFont, 128, 64) {}
    void SetUp() override { ASSERT_TRUE(m_Described.IsParsed()); }

    const zq::graphics::CFont* Font() { return &m_Described.Font(); }

    zqtest::DescribedFont m_Described;
    CTextRender m_Text;
};

} // namespace

TEST_F(TextRenderTest, FlagsAreValidatedBeforeAnything)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool measure;
        bool valid;
        const char* log;
    };
    const Case cases[] = {
        {"word wrap, centred", 0x0048, false, true, nullptr},
        {"justified, bottom, word wrap, both lines", 0x3C08, false, true, nullptr},
        {"word wrap with 0x0002", 0x000A, false, false, "[graphics][2]: Invalid text wrapping flags"},
        {"word wrap with 0x0004", 0x000C, false, false, "[graphics][2]: Invalid text wrapping flags"},
        {"left and centre", 0x0060, false, false, "[graphics][2]: Invalid horizontal text alignment"},
        {"justify and right", 0x0880, false, false, "[graphics][2]: Invalid horizontal text alignment"},
        {"top and middle", 0x0300, false, false, "[graphics][2]: Invalid vertical text alignment"},
        {"measuring drops the alignment", 0x0060 | 0x0600, true, true, nullptr},
        {"measuring keeps the wrap check", 0x000A, true, false, "[graphics][2]: Invalid text wrapping flags"},
    };
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        const Rect<int> box(kBoxX, kBoxY, 200, 100);
        bool ok = false;
        if (c.measure) {
            Vector<int> size;
            ok = m_Text.CalcTextSize(Font(), L"ab", box, c.flags, 0, size);
        } else {
            Rect<int> rect;
            ok = m_Text.GetCharRect(Font(), L"ab", box, c.flags, 0, 0, rect);
        }
        EXPECT_EQ(ok, c.valid) << c.what;
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log)) << c.what << "\n" << log.Text();
        else
            EXPECT_FALSE(log.Contains("[graphics]")) << c.what << "\n" << log.Text();
    }
}

TEST_F(TextRenderTest, ANullTextIsRefusedByEveryCall)
{
    zqtest::LogCapture log;
    const Rect<int> box(0, 0, 100, 100);
    Rect<int> rect(1, 2, 3, 4);
    Vector<int> size(5, 6);
    int32_t index = 7;
    bool left = true, upper = true;
    EXPECT_FALSE(m_Text.GetCharRect(Font(), nullptr, box, 0, 0, 0, rect));
    EXPECT_FALSE(m_Text.HitTest(Font(), nullptr, box, 0, 0, Vector<int>(0, 0), true, index, left, upper));
    EXPECT_FALSE(m_Text.CalcTextSize(Font(), nullptr, box, 0, 0, size));
    EXPECT_EQ(rect, Rect<int>(1, 2, 3, 4));
    EXPECT_EQ(index, 7);
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("[graphics][3]: CTextRender::RenderText - invalid string pointer", at)) !=
                        std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, 3u) << text;
    // No font: nothing to lay out with.
    EXPECT_FALSE(m_Text.CalcTextSize(nullptr, L"ab", box, 0, 0, size));
}

// Where the pen meets each character, read back as the character's rectangle: the box corner
// plus the pen, the glyph's advance wide and PixHeight tall.
TEST_F(TextRenderTest, LinesAreBrokenAlignedAndKerned)
{
    struct Pen {
        int index, x, y;
    };
    struct Case {
        const char* what;
        const wchar_t* text;
        int width, height;
        uint32_t flags;
        std::vector<Pen> pens;
    };
    const Case cases[] = {
        {"left", L"ab", 200, 100, 0, {{0, 0, 0}, {1, 11, 0}}},
        {"centred", L"ab", 200, 100, 0x0040, {{0, 89, 0}, {1, 100, 0}}},
        {"right", L"ab", 200, 100, 0x0080, {{0, 178, 0}, {1, 189, 0}}},
        {"centred, wider than the box", L"aaaaa", 40, 100, 0x0040, {{0, 0, 0}, {4, 44, 0}}},
        {"right, each line its own", L"a\nab", 100, 100, 0x0080, {{0, 89, 0}, {2, 78, 24}, {3, 89, 24}}},
        {"bottom", L"ab", 200, 100, 0x0400, {{0, 0, 76}}},
        {"middle", L"ab", 200, 100, 0x0200, {{0, 0, 38}}},
        {"middle, a final newline makes two lines", L"x\n", 200, 100, 0x0200, {{0, 0, 26}}},
        {"bottom, taller than the box", L"a\na\na\na\na", 200, 100, 0x0400, {{0, 0, 0}, {8, 0, 96}}},
        {"newline", L"a\nb", 200, 100, 0, {{1, 11, 0}, {2, 0, 24}}},
        {"kerning", L"AV", 200, 100, 0, {{0, 0, 0}, {1, 8, 0}}},
        {"kerning only in its order", L"VA", 200, 100, 0, {{1, 11, 0}}},
        {"no kerning across a missing glyph", L"A?V", 200, 100, 0, {{2, 11, 0}}},
        {"word wrap at spaces", L"ab ab ab", 40, 100, 0x0008,
         {{0, 0, 0}, {2, 22, 0}, {3, 0, 24}, {4, 11, 24}, {6, 0, 48}, {7, 11, 48}}},
        {"word wrap at the space that reaches the width", L"ab ab", 29, 100, 0x0008, {{2, 22, 0}, {3, 0, 24}}},
        {"word wrap, centred", L"ab ab", 40, 100, 0x0048, {{0, 9, 0}, {3, 9, 24}, {4, 20, 24}}},
        {"a long word breaks after the letter reaching the width", L"aaaaa", 25, 100, 0x0008,
         {{2, 22, 0}, {3, 0, 24}, {4, 11, 24}}},
        {"a box narrower than a letter", L"ab", 5, 100, 0x0008, {{0, 0, 0}, {1, 0, 24}}},
        {"without word wrap a line runs past the box", L"ab ab", 20, 100, 0, {{3, 29, 0}}},
        // 47 wide with three whitespace (two spaces and the end): (100 - 47) / 2 after each space.
        {"justified", L"a b c", 100, 100, 0x0800, {{0, 0, 0}, {1, 11, 0}, {2, 44, 0}, {3, 55, 0}, {4, 88, 0}}},
        {"justified needs two spaces", L"a b", 100, 100, 0x0800, {{2, 18, 0}}},
        {"justified never squeezes", L"a b c", 20, 100, 0x0800, {{2, 18, 0}, {4, 36, 0}}},
    };
    for (const Case& c : cases) {
        const Rect<int> box(kBoxX, kBoxY, c.width, c.height);
        for (const Pen& pen : c.pens) {
            Rect<int> rect;
            ASSERT_TRUE(m_Text.GetCharRect(Font(), c.text, box, c.flags, 0, pen.index, rect))
                << c.what << " index " << pen.index;
            const zq::graphics::FontGlyph* glyph = Font()->FindGlyph(static_cast<uint32_t>(c.text[pen.index]));
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(rect, Rect<int>(kBoxX + pen.x, kBoxY + pen.y, glyph->advance, 20))
                << c.what << " index " << pen.index << ": " << rect.x - kBoxX << ", " << rect.y - kBoxY;
        }
    }
}

TEST_F(TextRenderTest, CharacterRectanglesAtTheEdges)
{
    const Rect<int> box(kBoxX, kBoxY, 200, 100);
    Rect<int> rect;
    // Empty text: the box's corner.
    EXPECT_TRUE(m_Text.GetCharRect(Font(), L"", box, 0x0240, 0, 0, rect));
    EXPECT_EQ(rect, Rect<int>(kBoxX, kBoxY, 0, 0));
    EXPECT_FALSE(m_Text.GetCharRect(Font(), L"ab", box, 0, 0, 2, rect));
    // A character without a glyph has the next one's cell; after the last glyph there is none.
    ASSERT_TRUE(m_Text.GetCharRect(Font(), L"a?b", box, 0, 0, 1, rect));
    EXPECT_EQ(rect, Rect<int>(kBoxX + 11, kBoxY, 10, 20));
    EXPECT_FALSE(m_Text.GetCharRect(Font(), L"a?", box, 0, 0, 1, rect));
    // The newline has a cell at the line's end.
    ASSERT_TRUE(m_Text.GetCharRect(Font(), L"ab\nb", box, 0, 0, 2, rect));
    EXPECT_EQ(rect, Rect<int>(kBoxX + 22, kBoxY, 0, 20));
    // A length cuts the text, and ends at the text's NUL when it is longer.
    EXPECT_FALSE(m_Text.GetCharRect(Font(), L"abab", box, 0, 2, 2, rect));
    EXPECT_FALSE(m_Text.GetCharRect(Font(), L"ab", box, 0, 10, 3, rect));
    EXPECT_TRUE(m_Text.GetCharRect(Font(), L"ab", box, 0, 10, 1, rect));
}

TEST_F(TextRenderTest, ANewlineWithoutAGlyphStillEndsItsLine)
{
    zq::graphics::FontGlyph* glyphs = m_Described.Glyphs();
    ASSERT_EQ(glyphs[0].code, 10);
    glyphs[0].code = 9;
    ASSERT_EQ(Font()->FindGlyph(10), nullptr);
    const Rect<int> box(kBoxX, kBoxY, 200, 100);
    Rect<int> rect;
    ASSERT_TRUE(m_Text.GetCharRect(Font(), L"a\nb", box, 0, 0, 1, rect));
    EXPECT_EQ(rect, Rect<int>(kBoxX + 11, kBoxY, 0, 20));
    ASSERT_TRUE(m_Text.GetCharRect(Font(), L"a\nb", box, 0x0200, 0, 2, rect));
    EXPECT_EQ(rect, Rect<int>(kBoxX, kBoxY + 26 + 24, 10, 20));
    int32_t index = 0;
    bool left = false, upper = false;
    ASSERT_TRUE(m_Text.HitTest(Font(), L"a\nb", box, 0, 0, Vector<int>(40, 3), false, index, left, upper));
    EXPECT_EQ(index, 1);
}

TEST_F(TextRenderTest, HitTestingFindsTheCharacterAndItsHalves)
{
    // "ab" on lines 0..22 and 24..46; cells [0, 10] and [11, 21], the first newline at 22.
    struct Case {
        int x, y;
        bool exact;
        int32_t index;
        bool left, upper;
    };
    const Case cases[] = {
        {3, 5, true, 0, true, true},       {8, 15, true, 0, false, false},   {10, 5, true, 0, false, true},
        {11, 5, true, 1, true, true},      {5, 22, true, 0, false, false},   {50, 5, true, -1, false, false},
        {3, 23, true, -1, false, false},   {3, 30, true, 3, true, true},     {15, 5, false, 1, true, true},
        {50, 5, false, 2, false, true},    {50, 40, false, 4, false, false}, {-20, 5, false, 0, true, true},
        {3, -5, false, -1, false, false},  {3, 47, false, -1, false, false},
    };
    const Rect<int> box(kBoxX, kBoxY, 200, 100);
    for (const Case& c : cases) {
        int32_t index = 99;
        bool left = !c.left, upper = !c.upper;
        ASSERT_TRUE(m_Text.HitTest(Font(), L"ab\nab", box, 0, 0, Vector<int>(c.x, c.y), c.exact, index, left, upper));
        const std::string what = std::to_string(c.x) + ", " + std::to_string(c.y) + (c.exact ? " exact" : " nearest");
        EXPECT_EQ(index, c.index) << what;
        EXPECT_EQ(left, c.left) << what;
        EXPECT_EQ(upper, c.upper) << what;
    }
}

TEST_F(TextRenderTest, TextSizeIsTheWidestLineAndTheLastLinesBottom)
{
    struct Case {
        const wchar_t* text;
        uint32_t flags;
        Vector<int> size;
    };
    const Case cases[] = {
        // (PixHeight + line gap) + PixHeight + padding top + padding bottom.
        {L"ab\na", 0, {22, 24 + 22}},
        {L"a\nab", 0x0480, {22, 46}},
        {L"ab\n", 0, {22, 22}},
        {L"", 0, {0, 0}},
        // Measuring neither wraps nor aligns nor justifies.
        {L"ab ab ab", 0x0048, {80, 22}},
        {L"a b c", 0x0800, {47, 22}},
    };
    for (const Case& c : cases) {
        Vector<int> size(-1, -1);
        ASSERT_TRUE(m_Text.CalcTextSize(Font(), c.text, Rect<int>(kBoxX, kBoxY, 40, 10), c.flags, 0, size));
        EXPECT_EQ(size.x, c.size.x) << &c - cases;
        EXPECT_EQ(size.y, c.size.y) << &c - cases;
    }
}

TEST_F(TextRenderTest, MetricsPastTheIntRangeStopAtItsEnd)
{
    // A font cache may hold any metric: lines 4e9 apart and letters 2e9 apart.
    zqtest::DescribedFont huge("<?xml version=\"1.0\"?><Font PixHeight=\"2000000000\" SymbolGap=\"2000000000\" "
                               "LineGap=\"2000000000\"><Char Code=\"a\" Width=\"10\" Rect=\"0 0 12 21\"/></Font>",
                               128, 64);
    ASSERT_TRUE(huge.IsParsed());
    const zq::graphics::CFont* font = &huge.Font();
    EXPECT_EQ(font->GetStringWidth(L"a"), 2000000010);
    EXPECT_EQ(font->GetStringWidth(L"aa"), INT_MAX);

    const Rect<int> box(kBoxX, kBoxY, 40, 10);
    Vector<int> size;
    ASSERT_TRUE(m_Text.CalcTextSize(font, L"aa\naa\naa", box, 0, 0, size));
    EXPECT_EQ(size.x, INT_MAX);
    EXPECT_EQ(size.y, INT_MAX);

    // Three lines far taller than the box start at its top even when aligned to its bottom; the
    // third letter and the second line stand at the end of the range.
    struct Case {
        int32_t index;
        int x, y;
    };
    const Case cases[] = {{0, kBoxX, kBoxY}, {1, kBoxX + 2000000010, kBoxY}, {2, INT_MAX, kBoxY}, {4, kBoxX, INT_MAX}};
    for (const Case& c : cases) {
        Rect<int> cell;
        ASSERT_TRUE(m_Text.GetCharRect(font, L"aaa\naa\naa", box, CTextRender::TextBottom, 0, c.index, cell))
            << c.index;
        EXPECT_EQ(cell.x, c.x) << c.index;
        EXPECT_EQ(cell.y, c.y) << c.index;
    }
}

// The last cell is the one the layout gives the last character that has one: characters without a
// glyph after it add nothing, and there may be any number of them.
TEST_F(TextRenderTest, TheLastCellIsTheLastCharacterWithOne)
{
    const struct {
        std::wstring text;
        uint32_t flags;
        Rect<int> cell;
    } cases[] = {
        {L"ab", 0, {kBoxX + 11, kBoxY, 10, 20}},
        {L"a??", 0, {kBoxX, kBoxY, 10, 20}},
        {L"ab ab\x01\x01", 0x0008, {kBoxX + 11, kBoxY + 24, 10, 20}},
        // A line break has a cell at its line's end.
        {L"ab\n\x01", 0, {kBoxX + 22, kBoxY, 0, 20}},
        {L"", 0, {kBoxX, kBoxY, 0, 0}},
        {L"??", 0, {kBoxX, kBoxY, 0, 0}},
        {L"b" + std::wstring(100000, L'\t'), 0x0048, {kBoxX + 14, kBoxY, 10, 20}},
    };
    for (const auto& c : cases) {
        Rect<int> cell(-1, -1, -1, -1);
        ASSERT_TRUE(m_Text.GetLastCharRect(Font(), c.text.c_str(), Rect<int>(kBoxX, kBoxY, 40, 100), c.flags, 0, cell))
            << &c - cases;
        EXPECT_EQ(cell, c.cell) << &c - cases << ": " << cell.x - kBoxX << ", " << cell.y - kBoxY;
    }
    Rect<int> cell;
    EXPECT_FALSE(m_Text.GetLastCharRect(Font(), L"ab", Rect<int>(0, 0, 40, 100), 0x0060, 0, cell));
}

// A text fitted to a box: letters 11 wide, a space 7, the ellipsis 11; lines 24 apart, a wrapped
// line's cell 20 high and a measured one 22.
TEST_F(TextRenderTest, ATextIsFittedToTheBoxAndCutWithAnEllipsis)
{
    zqtest::DescribedFont described(std::string(zqtest::kTextTestFont).insert(
                                        std::string(zqtest::kTextTestFont).find("</Font>"),
                                        "<Char Code=\"\u2026\" Width=\"10\" Rect=\"96 0 108 21\"/>"),
                                    128, 64);
    ASSERT_TRUE(described.IsParsed());
    const zq::graphics::CFont* font = &described.Font();
    const struct {
        const char* what;
        const wchar_t* text;
        int width, height;
        uint32_t flags;
        const wchar_t* fitted;
    } cases[] = {
        {"a text that fits", L"ab ab\nab", 100, 100, 0, L"ab ab\nab"},
        {"as wide as the box", L"aaaa", 44, 30, 0, L"aaaa"},
        {"a line wider than the box", L"aaaaaaaaaa", 50, 30, 0, L"aaa\u2026"},
        {"without the blank before the cut", L"ab abab", 45, 30, 0, L"ab\u2026"},
        {"each line cut at the edge", L"aaaaaa\nab\naaaaaa", 50, 100, 0x0080, L"aaa\u2026\nab\naaa\u2026"},
        {"the lines below the box left out", L"ab\nab\nab", 100, 50, 0, L"ab\nab\u2026"},
        {"a box lower than a line shows one", L"ab\nab", 100, 5, 0, L"ab\u2026"},
        {"wrapped lines need no cut", L"ab ab ab", 40, 100, 0x0008, L"ab ab ab"},
        // The ellipsis stays on the last line: below the width that would wrap it.
        {"wrapped lines below the box left out", L"ab ab ab ab", 40, 44, 0x0008, L"ab ab\u2026"},
        {"a wrapped long word", L"aaaaaaaaaaaa", 40, 20, 0x0048, L"aa\u2026"},
        {"characters without a glyph are as wide as nothing", L"a\x01\x01\x01\x01\x01", 11, 30, 0,
         L"a\x01\x01\x01\x01\x01"},
        {"a box narrower than the ellipsis", L"ab", 5, 30, 0, L"\u2026"},
    };
    CTextRender text;
    for (const auto& c : cases) {
        std::wstring fitted = L"old";
        ASSERT_TRUE(text.FitText(font, c.text, Rect<int>(kBoxX, kBoxY, c.width, c.height), c.flags, 0, fitted))
            << c.what;
        EXPECT_EQ(fitted, c.fitted) << c.what;
        // What is shown fits: as wide as the box at most, and as many lines as it has room for.
        if (fitted != c.text && (c.flags & CTextRender::TextWordWrap)) {
            Rect<int> last;
            ASSERT_TRUE(text.GetLastCharRect(font, fitted.c_str(), Rect<int>(0, 0, c.width, c.height), c.flags, 0, last));
            EXPECT_LE(last.y + last.height, std::max(c.height, 20)) << c.what;
        }
    }

    // A font without the ellipsis ends the cut with three full stops; this one draws none of them.
    std::wstring fitted;
    ASSERT_TRUE(m_Text.FitText(Font(), L"aaaaaaaaaa", Rect<int>(0, 0, 50, 30), 0, 0, fitted));
    EXPECT_EQ(fitted, L"aaaa...");
    // The length cuts the text first; flags are validated as every call does.
    ASSERT_TRUE(m_Text.FitText(Font(), L"abab", Rect<int>(0, 0, 50, 30), 0, 2, fitted));
    EXPECT_EQ(fitted, L"ab");
    EXPECT_FALSE(m_Text.FitText(Font(), L"ab", Rect<int>(0, 0, 50, 30), 0x0060, 0, fitted));
    EXPECT_FALSE(m_Text.FitText(nullptr, L"ab", Rect<int>(0, 0, 50, 30), 0, 0, fitted));
}
