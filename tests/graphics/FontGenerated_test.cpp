/*
 * Runs the font generator on DejaVu Sans at size 16 and writes its declaration and description
 * into a temporary folder. It serves both from a scoped pack and loads them through the font
 * manager. The FontData filled by Build is the reference: the loaded font's colour, metrics, glyph
 * cells and kerning must all match it. The kerning list must be non-empty so that the kerning loop
 * checks something.
 */
#include "FontTestSupport.h"

#include "engine/core/ResourceDeclarations.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"
#include "tools/zqfontgen/FontGenerator.h"

#include <gtest/gtest.h>

#include <string>

using zq::core::CFontManager;
using zq::core::CResourceDeclarations;
using zq::graphics::CFont;

// A font made by the generator from DejaVu Sans loads with the generator's own glyphs, cells,
// kerning and metrics.
TEST(FontGenerated, GeneratorFontLoadsAsGenerated)
{
    zqtest::TempDir out;
    zq::tools::FontGenOptions options;
    options.fontPath = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    options.size = 16;
    options.name = "tex";
    options.color = 0xFF112233;
    options.outDir = out.Path();
    zq::tools::CFontGenerator generator;
    zq::tools::FontData data;
    ASSERT_TRUE(generator.Build(options, data)) << generator.GetError();
    ASSERT_TRUE(generator.Generate(options)) << generator.GetError();
    ASSERT_FALSE(data.kerning.empty());

    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{
        {"properties/fonts.xml", zqtest::ReadFile(out.File("fonts.xml"))},
        {"fonts/tex.xml", zqtest::ReadFile(out.File("tex.xml"))}});
    // The texture is sized to the generator's atlas, so the loaded glyph cells map onto the same
    // pixels; the casts narrow both sizes to 16 bits.
    zqtest::FontTextures textures(static_cast<uint16_t>(data.atlasWidth), static_cast<uint16_t>(data.atlasHeight));
    CResourceDeclarations declarations;
    declarations.LoadFile("properties/fonts.xml", nullptr);
    int count = 0;
    CFontManager::Instance().LoadAll(declarations.GetRootGroup(), &count);
    // FontTextures answers only the name tex, so the generated declaration must name that image
    // for its one font to load.
    EXPECT_EQ(count, 1);
    const CFont* font = CFontManager::Instance().GetItem("tex");
    ASSERT_NE(font, nullptr);

    EXPECT_EQ(font->GetColor().ToARGB(), options.color);
    // The loaded pixel height leaves out the top and bottom padding, as with PixHeight 30 and
    // paddings 2 and 4 giving 24 in the description tests.
    EXPECT_EQ(font->GetPixHeight(), data.metrics.pixHeight - data.metrics.paddingTop - data.metrics.paddingBottom);
    EXPECT_EQ(font->GetSpaceWidth(), data.metrics.space);
    EXPECT_EQ(font->GetPaddingLeft(), data.metrics.paddingLeft);
    for (const zq::tools::FontGlyph& glyph : data.glyphs) {
        // Space (32) and newline (10) are skipped because the manager builds its own glyphs for
        // them instead of the description's.
        if (glyph.code == 32 || glyph.code == 10)
            continue;
        const zq::graphics::FontGlyph* found = font->FindGlyph(glyph.code);
        ASSERT_NE(found, nullptr) << glyph.code;
        EXPECT_EQ(found->advance, glyph.advance) << glyph.code;
        EXPECT_EQ(found->x, glyph.x) << glyph.code;
        EXPECT_EQ(found->y, glyph.y) << glyph.code;
        EXPECT_EQ(found->width, glyph.width) << glyph.code;
        EXPECT_EQ(found->height, glyph.height) << glyph.code;
    }
    for (const zq::tools::FontKerningPair& pair : data.kerning) {
        const zq::graphics::FontGlyph* right = font->FindGlyph(pair.right);
        ASSERT_NE(right, nullptr);
        // GetKerning takes the right-hand glyph and the left-hand code, so each generated pair is
        // looked up from its right side.
        EXPECT_EQ(font->GetKerning(*right, pair.left), pair.amount) << pair.left << " " << pair.right;
    }
}
