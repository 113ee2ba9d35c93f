/*
 * Generates DejaVu Sans fonts with CFontGenerator and reads the resulting files back the way the
 * engine would. The description XML is parsed into a Description, whose rectangles are turned into
 * positions and sizes, and the PNG atlas is decoded to RGBA with libpng's simplified API for pixel
 * checks. The GeneratedFont fixture makes one 16-pixel font for the whole suite; its tests check
 * the character list, the metrics against the engine's layout, cell placement, atlas colour,
 * declarations and kerning. Standalone tests cover repeatable output, declared versus baked
 * colour, outline rings, refused options, refusal of oversized glyphs within a memory limit, and
 * writes that happen together or not at all.
 */
#include "tools/zqfontgen/FontGenerator.h"
#include "tools/zqfontgen/GlyphOutline.h"

#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "support/AsPlayer.h"
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using zq::core::CSettings;
using zq::core::CSettingsGroup;
using zq::tools::CFontGenerator;
using zq::tools::CGlyphOutline;
using zq::tools::FontGenOptions;

namespace {

const std::string kDejaVuSans = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";

FontGenOptions Options(const std::string& out, const std::string& name = "white_font_16", int size = 16)
{
    FontGenOptions options;
    options.fontPath = kDejaVuSans;
    options.size = size;
    options.name = name;
    options.outDir = out;
    return options;
}

// Stops at the first token that is not an integer: "1 2 x 3" gives {1, 2}, and an empty or missing
// attribute gives an empty list.
std::vector<int> Integers(const std::string& text)
{
    std::vector<int> out;
    std::istringstream in(text);
    for (int value; in >> value;)
        out.push_back(value);
    return out;
}

// Splits at every single space and keeps empty pieces: "ab  cd" gives {"ab", "", "cd"}, and ""
// gives {""}.
std::vector<std::string> SplitAtSpaces(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t start = 0;;) {
        const size_t space = text.find(' ', start);
        out.push_back(text.substr(start, space - start));
        if (space == std::string::npos)
            return out;
        start = space + 1;
    }
}

// The description read back the way the engine reads it: Rect's height is y2 - y1 + 1.
struct Glyph
{
    // The advance is read from the Width attribute. The cell's own width is Rect's x2 - x1,
    // without the + 1 that the height gets.
    int advance;
    int x, y, width, height;
};

struct Description
{
    // Padding is the amount of each cell taken up by empty margin; PixHeight includes the top and
    // bottom padding, as the metrics test works out.
    std::vector<int> padding; // left, top, right, bottom
    int space = 0, pixHeight = 0, baseline = 0, symbolGap = 0, lineGap = 0;
    std::vector<std::wstring> pairs;
    std::vector<int> amounts;
    std::map<wchar_t, Glyph> glyphs;
    // Code points in the order their Char elements appear in the file. A repeated code shows up
    // here twice, although the map keeps only the last one.
    std::vector<wchar_t> order;
};

// Accepts only a first element named Font whose children are all Char elements, each with a
// one-character Code and a four-number Rect. Anything else returns false, so a malformed
// description fails the fixture instead of giving partial data.
bool ReadDescription(const std::string& path, Description& out)
{
    CSettings settings;
    if (!settings.LoadXmlDirect(zq::misc::Utf8ToWide(path)))
        return false;
    const CSettingsGroup* font = settings.GetFirstChildRef();
    if (!font || !(font->GetId() == "Font"))
        return false;
    out.padding = Integers(font->GetValue("Padding"));
    out.space = font->GetValueAs<int>("Space");
    out.pixHeight = font->GetValueAs<int>("PixHeight");
    out.baseline = font->GetValueAs<int>("Baseline");
    out.symbolGap = font->GetValueAs<int>("SymbolGap");
    out.lineGap = font->GetValueAs<int>("LineGap");
    for (const std::string& pair : SplitAtSpaces(font->GetValue("KernPairs")))
        out.pairs.push_back(zq::misc::Utf8ToWide(pair));
    out.amounts = Integers(font->GetValue("KernData"));
    for (const CSettingsGroup* c = font->GetFirstChildRef(); c; c = c->GetNextSiblingRef()) {
        const std::wstring code = zq::misc::Utf8ToWide(c->GetValue("Code"));
        const std::vector<int> rect = Integers(c->GetValue("Rect"));
        if (!(c->GetId() == "Char") || code.size() != 1 || rect.size() != 4)
            return false;
        // Example: Rect "10 20 19 37" gives x 10, y 20, width 9 and height 18.
        out.glyphs[code[0]] = {c->GetValueAs<int>("Width"), rect[0], rect[1], rect[2] - rect[0],
                               rect[3] - rect[1] + 1};
        out.order.push_back(code[0]);
    }
    return true;
}

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Pixels are packed rows of 4 bytes each: in a picture 64 wide, (3, 2) starts at byte (2 * 64
    // + 3) * 4 = 524. Callers keep x and y inside the picture.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool DecodePng(const std::string& bytes, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    // The format is set after the header is read, so any PNG is converted to 8-bit RGBA.
    // PNG_IMAGE_SIZE then sizes the buffer for that format, and a row stride of 0 means the rows
    // are packed.
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The highest alpha in the rectangle; 0 means it is fully transparent. The border checks pass
// one-pixel-wide strips.
int MaxAlpha(const Picture& picture, int x, int y, int width, int height)
{
    int alpha = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column)
            alpha = std::max<int>(alpha, picture.At(column, row)[3]);
    }
    return alpha;
}

// One 16-pixel DejaVu Sans font made once for the suite, read back from its files.
class GeneratedFont : public ::testing::Test
{
protected:
    // Runs once for the suite. Results are stored rather than asserted here, and SetUp asserts
    // them in every test, so each test reports the generator's error. s_Read stays false without
    // reading if generation failed.
    static void SetUpTestSuite()
    {
        s_Dir = std::make_unique<zqtest::TempDir>();
        CFontGenerator generator;
        s_Generated = generator.Generate(Options(s_Dir->Path()));
        s_Error = generator.GetError();
        s_Missing = generator.GetMissing().size();
        s_Read = s_Generated && ReadDescription(s_Dir->File("white_font_16.xml"), s_Font) &&
                 DecodePng(zqtest::ReadFile(s_Dir->File("white_font_16.png")), s_Atlas);
    }
    // Dropping the TempDir removes the generated files once the suite is done.
    static void TearDownTestSuite() { s_Dir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Generated) << s_Error;
        ASSERT_TRUE(s_Read);
    }

    static std::unique_ptr<zqtest::TempDir> s_Dir;
    static bool s_Generated;
    static bool s_Read;
    static std::string s_Error;
    static size_t s_Missing;
    static Description s_Font;
    static Picture s_Atlas;
};

std::unique_ptr<zqtest::TempDir> GeneratedFont::s_Dir;
bool GeneratedFont::s_Generated = false;
bool GeneratedFont::s_Read = false;
std::string GeneratedFont::s_Error;
size_t GeneratedFont::s_Missing = 0;
Description GeneratedFont::s_Font;
Picture GeneratedFont::s_Atlas;

TEST_F(GeneratedFont, ListsEveryCharacterOnceInCodeOrder)
{
    // DejaVu Sans has them all; escaped ones (& < > " ') and Cyrillic read back to their code.
    EXPECT_EQ(s_Missing, 0u);
    std::vector<wchar_t> expected;
    for (uint32_t code : CFontGenerator::DefaultCharacters())
        expected.push_back(static_cast<wchar_t>(code));
    // The characters must be listed in exactly the order DefaultCharacters gives, with none
    // repeated or dropped.
    EXPECT_EQ(s_Font.order, expected);
    // Fixes the default set at 295 code points, so a change to DefaultCharacters shows up here.
    EXPECT_EQ(expected.size(), 95u + 94u + 96u + 10u);
    for (wchar_t c : {L'&', L'<', L'>', L'"', L'\'', L'Я', L'ё', L'ß', L'«', L'\u2014', L'\u2116'})
        EXPECT_EQ(s_Font.glyphs.count(c), 1u) << static_cast<int>(c);
    EXPECT_EQ(s_Font.glyphs.count(L'\u00AD'), 0u); // the soft hyphen is never drawn
}

TEST_F(GeneratedFont, MetricsFitTheEngineLayout)
{
    ASSERT_EQ(s_Font.padding.size(), 4u);
    for (int side : s_Font.padding)
        EXPECT_GE(side, 1);
    const int left = s_Font.padding[0];
    const int top = s_Font.padding[1];
    const int bottom = s_Font.padding[3];
    // For example, a PixHeight of 22 with top padding 2 and bottom padding 3 leaves 17 for the
    // line itself.
    const int stored = s_Font.pixHeight - top - bottom; // what the engine keeps as PixHeight
    EXPECT_GE(stored, 16);
    // The declared space width has to match the advance of the ' ' glyph.
    EXPECT_EQ(s_Font.space, s_Font.glyphs.at(L' ').advance);
    EXPECT_GT(s_Font.space, 0);
    EXPECT_GE(s_Font.lineGap, 0);
    EXPECT_EQ(s_Font.symbolGap, 0);

    // The engine draws a glyph as a quad one line tall from the line's top, padding-left before the pen.
    const Glyph& h = s_Font.glyphs.at(L'H');
    // Every cell is one full line tall; the cells test checks this for all glyphs.
    EXPECT_EQ(h.height, s_Font.pixHeight);
    // Scans the 'H' cell for the lowest row holding any ink and the leftmost inked column, both
    // counted from the cell's corner.
    int lowestInk = -1;
    int firstInkColumn = h.width;
    for (int row = 0; row < h.height; ++row) {
        for (int column = 0; column < h.width; ++column) {
            if (s_Atlas.At(h.x + column, h.y + row)[3] > 0) {
                lowestInk = row;
                firstInkColumn = std::min(firstInkColumn, column);
            }
        }
    }
    ASSERT_GE(lowestInk, 0);
    // 'H' stands on the baseline and starts at the pen (DejaVu's left bearing rounds to 1 or 2 pixels).
    EXPECT_GE(firstInkColumn - left, 0);
    EXPECT_LE(firstInkColumn - left, 2);
    // The underline, drawn at line top + (stored PixHeight - Baseline) + 8, lies below the baseline
    // and inside the descender.
    const int underline = stored - s_Font.baseline + 8;
    EXPECT_GT(underline, lowestInk);
    EXPECT_LE(underline, lowestInk + 3);
}

TEST_F(GeneratedFont, CellsLieApartInsideTheAtlasWithTransparentBorders)
{
    // Pointers into the static map stay valid, so the pairwise check can reuse the cells without
    // copying them.
    std::vector<const Glyph*> cells;
    for (const auto& [code, glyph] : s_Font.glyphs) {
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(glyph.height, s_Font.pixHeight);
        // At least two columns, so the left and right border strips checked below exist.
        ASSERT_GE(glyph.width, 2);
        ASSERT_GE(glyph.x, 0);
        ASSERT_GE(glyph.y, 0);
        ASSERT_LE(glyph.x + glyph.width, s_Atlas.width);
        ASSERT_LE(glyph.y + glyph.height, s_Atlas.height);
        // Ink on the border would be cut off or bleed into a neighbour when filtered.
        EXPECT_EQ(MaxAlpha(s_Atlas, glyph.x, glyph.y, glyph.width, 1), 0);
        EXPECT_EQ(MaxAlpha(s_Atlas, glyph.x, glyph.y + glyph.height - 1, glyph.width, 1), 0);
        EXPECT_EQ(MaxAlpha(s_Atlas, glyph.x, glyph.y, 1, glyph.height), 0);
        EXPECT_EQ(MaxAlpha(s_Atlas, glyph.x + glyph.width - 1, glyph.y, 1, glyph.height), 0);
        const int ink = MaxAlpha(s_Atlas, glyph.x, glyph.y, glyph.width, glyph.height);
        if (code == L' ')
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0);
        cells.push_back(&glyph);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            const Glyph& a = *cells[i];
            const Glyph& b = *cells[j];
            // Two cells are apart when one ends at or before the other begins on either axis;
            // cells whose edges touch count as apart. All pairs of the 295 cells are compared.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
}

TEST_F(GeneratedFont, AtlasIsWhiteAndMatchesItsDeclaration)
{
    CSettings resources;
    ASSERT_TRUE(resources.LoadXmlDirect(zq::misc::Utf8ToWide(s_Dir->File("resources.xml"))));
    const CSettingsGroup& surface = resources.GetChild("surface", true);
    EXPECT_EQ(surface.GetValue("path"), "fonts/white_font_16.png");
    EXPECT_EQ(surface.GetValueAs<int>("width"), s_Atlas.width);
    EXPECT_EQ(surface.GetValueAs<int>("height"), s_Atlas.height);
    const CSettingsGroup& part = resources.GetChild("part", true);
    EXPECT_EQ(part.GetValueAs<int>("rect_w"), s_Atlas.width);
    EXPECT_EQ(part.GetValueAs<int>("rect_h"), s_Atlas.height);
    // Power-of-two sides.
    EXPECT_EQ(s_Atlas.width & (s_Atlas.width - 1), 0);
    EXPECT_EQ(s_Atlas.height & (s_Atlas.height - 1), 0);
    // Every pixel's RGB is white whatever its alpha, so the glyph shapes live only in alpha, and
    // the colour comes from the declaration.
    for (size_t i = 0; i < s_Atlas.rgba.size(); i += 4)
        ASSERT_TRUE(s_Atlas.rgba[i] == 255 && s_Atlas.rgba[i + 1] == 255 && s_Atlas.rgba[i + 2] == 255)
            << i / 4;

    CSettings fonts;
    ASSERT_TRUE(fonts.LoadXmlDirect(zq::misc::Utf8ToWide(s_Dir->File("fonts.xml"))));
    const CSettingsGroup& font = fonts.GetChild("font", true);
    EXPECT_EQ(font.GetValue("id"), "white_font_16");
    EXPECT_EQ(font.GetValue("image"), "white_font_16");
    EXPECT_EQ(font.GetValue("file"), "fonts/white_font_16.xml");
    // "-1" is the default colour 0xFFFFFFFF read as a signed 32-bit number.
    EXPECT_EQ(font.GetValue("color"), "-1");
    EXPECT_EQ(resources.GetChild("image", true).GetValue("id"), "white_font_16");
}

TEST_F(GeneratedFont, KerningPairsComeFromTheFace)
{
    // Pairs and amounts are parallel lists, matched by index.
    ASSERT_EQ(s_Font.pairs.size(), s_Font.amounts.size());
    ASSERT_GT(s_Font.pairs.size(), 100u);
    std::map<std::wstring, int> kerning;
    for (size_t i = 0; i < s_Font.pairs.size(); ++i) {
        const std::wstring& pair = s_Font.pairs[i];
        ASSERT_EQ(pair.size(), 2u) << i;
        EXPECT_EQ(s_Font.glyphs.count(pair[0]), 1u) << i;
        EXPECT_EQ(s_Font.glyphs.count(pair[1]), 1u) << i;
        EXPECT_NE(s_Font.amounts[i], 0) << i;
        // emplace returns false for a pair seen before, which catches a pair written twice.
        EXPECT_TRUE(kerning.emplace(pair, s_Font.amounts[i]).second) << "repeated pair " << i;
    }
    ASSERT_EQ(kerning.count(L"AV"), 1u);
    EXPECT_LT(kerning[L"AV"], 0);
    ASSERT_EQ(kerning.count(L"To"), 1u);
    EXPECT_LT(kerning[L"To"], 0);
    // Order matters: a full stop tucks under a y before it, not after it.
    EXPECT_EQ(kerning.count(L"y."), 1u);
    EXPECT_EQ(kerning.count(L".y"), 0u);
}

TEST(FontGenerator, SameInputGivesIdenticalFiles)
{
    zqtest::TempDir first;
    zqtest::TempDir second;
    CFontGenerator generator;
    ASSERT_TRUE(generator.Generate(Options(first.Path()))) << generator.GetError();
    ASSERT_TRUE(generator.Generate(Options(second.Path()))) << generator.GetError();
    for (const char* file : {"white_font_16.png", "white_font_16.xml", "fonts.xml", "resources.xml"}) {
        const std::string bytes = zqtest::ReadFile(first.File(file));
        EXPECT_FALSE(bytes.empty()) << file;
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing the whole binary
        // file.
        EXPECT_TRUE(bytes == zqtest::ReadFile(second.File(file))) << file;
    }
}

TEST(FontGenerator, ColourGoesToTheDeclarationOrIntoTheAtlas)
{
    struct Case
    {
        bool bake;
        const char* declared;
        uint8_t red, green, blue;
        int maxAlpha;
    };
    // Without baking, the colour 0x80FF0000 is declared as its signed value and the glyphs stay
    // white at full alpha. With baking, the atlas takes the red and the alpha 0x80 = 128 caps
    // every pixel's alpha, while the declaration falls back to white.
    const Case cases[] = {
        {false, "-2130771968", 255, 255, 255, 255}, // 0x80FF0000 declared, glyphs white
        {true, "-1", 255, 0, 0, 128},               // glyphs red at half alpha, declared white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bake);
        zqtest::TempDir dir;
        FontGenOptions options = Options(dir.Path(), "red", 12);
        options.color = 0x80FF0000;
        options.bakeColor = c.bake;
        CFontGenerator generator;
        ASSERT_TRUE(generator.Generate(options)) << generator.GetError();
        CSettings fonts;
        ASSERT_TRUE(fonts.LoadXmlDirect(zq::misc::Utf8ToWide(dir.File("fonts.xml"))));
        EXPECT_EQ(fonts.GetChild("font", true).GetValue("color"), c.declared);
        Picture atlas;
        ASSERT_TRUE(DecodePng(zqtest::ReadFile(dir.File("red.png")), atlas));
        int maxAlpha = 0;
        for (size_t i = 0; i < atlas.rgba.size(); i += 4) {
            ASSERT_TRUE(atlas.rgba[i] == c.red && atlas.rgba[i + 1] == c.green && atlas.rgba[i + 2] == c.blue)
                << i / 4;
            maxAlpha = std::max<int>(maxAlpha, atlas.rgba[i + 3]);
        }
        EXPECT_EQ(maxAlpha, c.maxAlpha);
    }
}

// An outlined font against the plain one from the same face: every glyph's ink the same, over a ring
// of the outline colour as wide as asked, inside cells that grew to hold it; the lines keep their
// height and the glyphs stand the ring's width further apart.
TEST(FontGenerator, OutlineRingsTheGlyphsUnderTheirInk)
{
    zqtest::TempDir dir;
    FontGenOptions plainOptions = Options(dir.Path() + "/plain", "hint", 18);
    FontGenOptions ringOptions = plainOptions;
    ringOptions.outDir = dir.Path() + "/ring";
    ringOptions.outline = 2;
    ringOptions.outlineColor = 0xFF203040;
    Description plain, ring;
    Picture plainAtlas, ringAtlas;
    // Both fonts are built and read back by the same steps. The tuples hold pointers, so the
    // structured bindings fill plain, ring and their atlases.
    for (auto [options, font, atlas] : {std::tuple(&plainOptions, &plain, &plainAtlas), std::tuple(&ringOptions, &ring, &ringAtlas)}) {
        CFontGenerator generator;
        ASSERT_TRUE(generator.Generate(*options)) << generator.GetError();
        ASSERT_TRUE(ReadDescription(options->outDir + "/hint.xml", *font));
        ASSERT_TRUE(DecodePng(zqtest::ReadFile(options->outDir + "/hint.png"), *atlas));
    }
    ASSERT_EQ(ring.padding.size(), 4u);
    EXPECT_EQ(plain.symbolGap, 0);
    // The glyphs are spaced by the outline's width of 2, while 750 checks that the line height
    // without padding is unchanged.
    EXPECT_EQ(ring.symbolGap, 2);
    EXPECT_EQ(ring.pixHeight - ring.padding[1] - ring.padding[3], plain.pixHeight - plain.padding[1] - plain.padding[3]);

    // Letters of upright stems: the ring's width is measured across them.
    for (wchar_t code : {L'H', L'l', L'E'}) {
        SCOPED_TRACE(static_cast<char>(code));
        const Glyph& p = plain.glyphs.at(code);
        const Glyph& r = ring.glyphs.at(code);
        EXPECT_EQ(r.advance, p.advance);
        // The atlas pixels of a point of the glyph, from the pen at the top of the ink line.
        const auto plainAt = [&](int x, int y) { return plainAtlas.At(p.x + plain.padding[0] + x, p.y + plain.padding[1] + y); };
        const auto ringAt = [&](int x, int y) { return ringAtlas.At(r.x + ring.padding[0] + x, r.y + ring.padding[1] + y); };
        int rows = 0;
        for (int y = -plain.padding[1]; y < p.height - plain.padding[1]; ++y) {
            int firstInk = -1, firstFull = -1;
            for (int x = -plain.padding[0]; x < p.width - plain.padding[0]; ++x) {
                const int alpha = plainAt(x, y)[3];
                // Where the plain glyph is fully inked, the outlined glyph must be opaque white:
                // its ink is drawn over the ring.
                if (alpha == 255) {
                    const uint8_t* over = ringAt(x, y);
                    ASSERT_TRUE(over[0] == 255 && over[1] == 255 && over[2] == 255 && over[3] == 255) << x << "," << y;
                }
                // The first partly inked column and the first fully inked column of the row. Rows
                // with no full ink are skipped, so only rows across solid strokes are measured.
                firstInk = firstInk < 0 && alpha > 0 ? x : firstInk;
                firstFull = firstFull < 0 && alpha == 255 ? x : firstFull;
            }
            if (firstFull < 0)
                continue;
            ++rows;
            // Beside the ink: the ring, opaque next to full ink, in its own colour where the glyph
            // has none, and nothing three pixels out.
            EXPECT_EQ(ringAt(firstFull - 1, y)[3], 255) << y;
            const uint8_t* beside = ringAt(firstInk - 1, y);
            EXPECT_TRUE(beside[0] == 0x20 && beside[1] == 0x30 && beside[2] == 0x40 && beside[3] > 0) << y;
            EXPECT_EQ(ringAt(firstInk - 3, y)[3], 0) << y;
        }
        // More than five measured rows, so that the checks above ran over the stems rather than
        // being skipped.
        EXPECT_GT(rows, 5);
    }
    // The ring stays inside its cell, whose border stays transparent.
    for (const auto& [code, glyph] : ring.glyphs) {
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(MaxAlpha(ringAtlas, glyph.x, glyph.y, glyph.width, 1), 0);
        EXPECT_EQ(MaxAlpha(ringAtlas, glyph.x, glyph.y + glyph.height - 1, glyph.width, 1), 0);
        EXPECT_EQ(MaxAlpha(ringAtlas, glyph.x, glyph.y, 1, glyph.height), 0);
        EXPECT_EQ(MaxAlpha(ringAtlas, glyph.x + glyph.width - 1, glyph.y, 1, glyph.height), 0);
    }
}

TEST(FontGenerator, RefusesBadInputAndWritesNothing)
{
    zqtest::TempDir scratch;
    // 4096 copies of one byte: a readable file that is not a font.
    ASSERT_TRUE(zqtest::WriteFile(scratch.File("notafont.ttf"), std::string(4096, '\x5A')));
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*change)(FontGenOptions&, const std::string& scratch);
    };
    const Case cases[] = {
        {"missing font file", [](FontGenOptions& o, const std::string& s) { o.fontPath = s + "/none.ttf"; }},
        {"file that is not a font",
         [](FontGenOptions& o, const std::string& s) { o.fontPath = s + "/notafont.ttf"; }},
        {"size 0", [](FontGenOptions& o, const std::string&) { o.size = 0; }},
        {"negative outline", [](FontGenOptions& o, const std::string&) { o.outline = -1; }},
        {"outline too wide",
         [](FontGenOptions& o, const std::string&) { o.outline = CGlyphOutline::kMaxWidth + 1; }},
        {"size too big",
         [](FontGenOptions& o, const std::string&) { o.size = CFontGenerator::kMaxSize + 1; }},
        {"empty name", [](FontGenOptions& o, const std::string&) { o.name.clear(); }},
        {"name with a slash", [](FontGenOptions& o, const std::string&) { o.name = "a/b"; }},
        {"name starting with a dot", [](FontGenOptions& o, const std::string&) { o.name = ".hidden"; }},
        {"name longer than an id",
         [](FontGenOptions& o, const std::string&) { o.name = std::string(88, 'n'); }},
        {"pack folder going up", [](FontGenOptions& o, const std::string&) { o.packDir = "fonts/../x"; }},
        {"absolute pack folder", [](FontGenOptions& o, const std::string&) { o.packDir = "/fonts"; }},
        {"cache path past the pack's limit",
         [](FontGenOptions& o, const std::string&) {
             // Each part is valid on its own; only the path they make together is refused.
             o.packDir = std::string(60, 'p');
             o.name = std::string(40, 'n');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir out;
        // The output goes to a folder that does not exist yet, so its absence afterwards shows the
        // refusal created nothing, not even that folder.
        FontGenOptions options = Options(out.Path() + "/fonts");
        c.change(options, scratch.Path());
        CFontGenerator generator;
        EXPECT_FALSE(generator.Generate(options));
        EXPECT_FALSE(generator.GetError().empty());
        EXPECT_FALSE(std::filesystem::exists(out.Path() + "/fonts"));
    }
}

// A face's outline points, not its file size, decide how large its glyphs are: a few hundred bytes
// (tests/data/font_file/make.py) claim a glyph of 8000 pixels a side, or 95 of 3000, at 16 pixels.
// What cannot fit the largest atlas is refused as it is measured, before FreeType makes its bitmap
// (the first) or the next glyph is made (the second): the refusal takes a few MiB, where making the
// glyphs took 125 MiB and 850 MiB (a glyph of 32000 pixels, 4 GiB and minutes). A whole face takes
// what its atlas needs, which shows the probe sees the memory the font takes.
TEST(FontGenerator, AFaceWhoseGlyphsCannotFitTheAtlasIsRefusedBeforeTheyAreMade)
{
    const std::string fonts = std::string(ZQ_TEST_DATA_DIR) + "/font_file/";
    // Each case gives a font file's bytes, whether it should be accepted and a memory ceiling in
    // KiB: 16, 8 and 64 MiB. DejaVu Sans has to be accepted, while the two crafted files must be
    // refused.
    const zqtest::DecodeMemoryCase cases[] = {
        {"DejaVu Sans", "font", zqtest::ReadFile(kDejaVuSans), true, 512, 16 * zqtest::kMiBInKiB},
        {"a glyph larger than the atlas", "font", zqtest::ReadFile(fonts + "one_huge_glyph.ttf"), false, 0,
         8 * zqtest::kMiBInKiB},
        {"glyphs that together do not fit the atlas", "font", zqtest::ReadFile(fonts + "large_glyphs.ttf"),
         false, 0, 64 * zqtest::kMiBInKiB},
    };
    zqtest::TempDir folder;
    for (const zqtest::DecodeMemoryCase& c : cases)
        zqtest::ExpectDecodeMemory(c, folder.Path());

    CFontGenerator generator;
    zq::tools::FontData font;
    FontGenOptions options = Options(folder.Path() + "/out");
    options.fontPath = fonts + "one_huge_glyph.ttf";
    // Build alone refuses the huge glyph, and the message gives the code point, the glyph's size
    // and the 4096-pixel limit.
    EXPECT_FALSE(generator.Build(options, font));
    EXPECT_EQ(generator.GetError(), "the glyph for U+0041 is 8000x8000 pixels, more than 4096 a side");
}

// The atlas, its description and the declarations are written together or not at all: declarations
// the player may not write leave no atlas behind, nor the folder made for it.
TEST(FontGenerator, DeclarationsThatCannotBeWrittenLeaveNoAtlasEither)
{
    zqtest::TempDir dir;
    std::filesystem::create_directories(dir.File("decl"));
    // The player gets both folders, but decl's mode 0500 leaves its owner only read and search
    // rights, so fonts.xml cannot be created inside it.
    ASSERT_TRUE(zqtest::AsPlayer::Give(dir.Path()));
    ASSERT_TRUE(zqtest::AsPlayer::Give(dir.File("decl")));
    ASSERT_EQ(::chmod(dir.File("decl").c_str(), 0500), 0);
    FontGenOptions options = Options(dir.File("fonts"));
    options.declarationsDir = dir.File("decl");
    // The lambda runs as the player and returns "" only when Generate fails with exactly the
    // permission error on the declarations file.
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  CFontGenerator generator;
                  if (generator.Generate(options))
                      return "written";
                  const std::string expected = "cannot write " + dir.File("decl/fonts.xml") + ": Permission denied";
                  return generator.GetError() == expected ? "" : "wrong reason: " + generator.GetError();
              }),
              "");
    ::chmod(dir.File("decl").c_str(), 0700);
    // The folder made for the atlas is gone, and decl holds nothing, so no part of the write
    // remains.
    EXPECT_FALSE(std::filesystem::exists(dir.File("fonts")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("decl")));
}

} // namespace
