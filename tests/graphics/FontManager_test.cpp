/*
 * Loads a hand-written description from a scoped pack through the font manager, with FontTextures
 * supplying one texture named tex. The tests check the loaded fonts' metrics, glyphs, kerning and
 * string widths. They also cover the binary cache that SaveDumps writes beside the description and
 * that later loads prefer, and the fallback when that cache is damaged. Reloading, and the refusal
 * of a malformed description or an unusable texture, are tested too. FontTextures destroys the
 * singleton manager when it goes out of scope, so each pack, texture and declarations set forms
 * one independent load.
 */
#include "FontTestSupport.h"

#include "engine/core/ResourceDeclarations.h"
#include "engine/graphics/FontImage.h"
#include "support/CurrentFolder.h"
#include "support/FileSizeLimit.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using zq::core::CFontManager;
using zq::core::CResourceDeclarations;
using zq::graphics::CFont;
using zq::graphics::FontGlyph;

namespace {

// Padding gives left, top, right and bottom as 1 2 3 4, and the tests expect Pad to have no
// effect. KernPairs is matched pair by pair with KernData, so AV gets -2 and To gets -1. A's Width
// 10.9 becomes advance 10, and its Rect becomes x 10, y 20, width 7 and height 16. The space and
// newline Chars carry widths that the manager overrides.
const char* kDescription =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<Font Padding=\"1 2 3 4\" Pad=\"9 9 9 9\" Space=\"5\" PixHeight=\"30\" Baseline=\"20\" SymbolGap=\"1\" "
    "LineGap=\"3\" KernPairs=\"AV To Xy\" KernData=\"-2 -1\">"
    "<Char Code=\"A\" Width=\"10.9\" Rect=\"10 20 17 35\"/>"
    "<Char Code=\"V\" Width=\"9\" Widths=\"50\" Rect=\"0 0 9 9\"/>"
    "<Char Code=\"T\" Width=\"8\" Rect=\"20 0 28 9\"/>"
    "<Char Code=\" \" Width=\"40\" Rect=\"0 0 40 9\"/>"
    "<Char Code=\"&#x0A;\" Width=\"7\" Rect=\"0 0 7 9\"/>"
    "<Char Code=\"\xD0\x96\" Width=\"12\" Rect=\"50 10 62 29\"/>"
    "</Font>";

// Four declarations, one inside a group: main with a colour, twin on the same description without
// one, notex naming a texture the lookup cannot find, and nofile naming a description absent from
// the pack. The colour is a signed 32-bit ARGB value, so -16776961 reads as 0xFF0000FF.
const char* kDeclarations = "<?xml version=\"1.0\"?><fonts>"
                            "<font id=\"main\" image=\"tex\" file=\"fonts/main.xml\" color=\"-16776961\"/>"
                            "<group id=\"more\"><font id=\"twin\" image=\"tex\" file=\"fonts/main.xml\"/></group>"
                            "<font id=\"notex\" image=\"nothing\" file=\"fonts/main.xml\"/>"
                            "<font id=\"nofile\" image=\"tex\" file=\"fonts/none.xml\"/>"
                            "</fonts>";

// Loads the declarations into the manager; the count of declarations met.
int LoadDeclarations(CResourceDeclarations& declarations)
{
    declarations.LoadText(kDeclarations, std::strlen(kDeclarations), nullptr);
    int count = 0;
    // The count covers every declaration met, failed fonts included, which is why the tests expect
    // 4 while only main and twin load.
    CFontManager::Instance().LoadAll(declarations.GetRootGroup(), &count);
    return count;
}

// Copies the font's whole image block, whose length comes from the size field of the header at its
// start, so it can be compared byte for byte with a cache file.
std::string ImageBytes(const CFont& font)
{
    const uint8_t* image = font.GetImage();
    return std::string(reinterpret_cast<const char*>(image), zq::graphics::CFontImage::Header(image)->size);
}

} // namespace

TEST(FontManager, LoadsFontsFromTheirDescription)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
    zqtest::LogCapture log;
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    EXPECT_EQ(LoadDeclarations(declarations), 4);
    CFontManager& manager = CFontManager::Instance();

    EXPECT_EQ(manager.GetItem("notex"), nullptr);
    EXPECT_EQ(manager.GetItem("nofile"), nullptr);
    EXPECT_NE(log.Text().find("[font][3]: Cannot find 'notex' font's texture 'nothing'"), std::string::npos);
    EXPECT_NE(log.Text().find("[font][3]: Cannot find 'nofile' font's properties file 'fonts/none.xml'"),
              std::string::npos);

    const CFont* font = manager.GetItem("main");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName().c_str(), "main");
    EXPECT_EQ(font->GetColor().ToARGB(), 0xFF0000FFu);
    // PixHeight 30 less top padding 2 and bottom padding 4 gives 24.
    EXPECT_EQ(font->GetPixHeight(), 24);
    EXPECT_EQ(font->GetBaseline(), 4);
    EXPECT_EQ(font->GetSpaceWidth(), 5);
    EXPECT_EQ(font->GetLineSpacing(), 3);
    EXPECT_EQ(font->GetSymbolGap(), 1);
    EXPECT_EQ(font->GetPaddingLeft(), 1);
    EXPECT_EQ(font->GetPaddingTop(), 2);
    EXPECT_EQ(font->GetPaddingRight(), 3);
    EXPECT_EQ(font->GetPaddingBottom(), 4);
    // A font built from its description owns its image, registered under the description's path;
    // the cache test below shows a cached load does not.
    EXPECT_TRUE(manager.IsImageOwned("fonts/main.xml"));

    // Fonts on one description share its image.
    const CFont* twin = manager.GetItem("twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetImage(), font->GetImage());
    // twin declares no colour, so it gets opaque white.
    EXPECT_EQ(twin->GetColor().ToARGB(), 0xFFFFFFFFu);

    const FontGlyph* a = font->FindGlyph(L'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->advance, 10);
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 20);
    EXPECT_EQ(a->width, 7);
    // Width is right minus left (17 - 10 = 7), while height is 16, one more than 35 - 20; v2 below
    // is (20 + 16) / 100 to match.
    EXPECT_EQ(a->height, 16);
    // Texture coordinates are the cell edges divided by the 200 x 100 texture size.
    EXPECT_FLOAT_EQ(a->u1, 10.0f / 200);
    EXPECT_FLOAT_EQ(a->v1, 20.0f / 100);
    EXPECT_FLOAT_EQ(a->u2, 17.0f / 200);
    EXPECT_FLOAT_EQ(a->v2, 36.0f / 100);
    ASSERT_NE(font->FindGlyph(0x416), nullptr);
    EXPECT_EQ(font->FindGlyph(0x416)->advance, 12);
    EXPECT_EQ(font->FindGlyph(L'B'), nullptr);
    // Only codes present in the description are found, and 0x10416 must not alias 0x416.
    EXPECT_EQ(font->FindGlyph(0x10416), nullptr);

    // Space and newline are the font's own, whatever the description says.
    const FontGlyph* space = font->FindGlyph(L' ');
    ASSERT_NE(space, nullptr);
    // The space advances by the font's Space value 5, not the Char's 40, and the newline below
    // advances by 0, not 7.
    EXPECT_EQ(space->advance, 5);
    EXPECT_EQ(space->width, 0);
    const FontGlyph* newline = font->FindGlyph(L'\n');
    ASSERT_NE(newline, nullptr);
    EXPECT_EQ(newline->advance, 0);
    EXPECT_EQ(newline->width, 0);
}

// "Xy" has no amount: of pairs and amounts of different lengths only the shorter run counts.
TEST(FontManager, KerningAndMeasuring)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    LoadDeclarations(declarations);
    const CFont* font = CFontManager::Instance().GetItem("main");
    ASSERT_NE(font, nullptr);

    const FontGlyph* v = font->FindGlyph(L'V');
    ASSERT_NE(v, nullptr);
    // V after A gives AV's -2; T followed by V is no listed pair, so 0.
    EXPECT_EQ(font->GetKerning(*v, L'A'), -2);
    EXPECT_EQ(font->GetKerning(*v, L'T'), 0);
    // The pair's second character gets an empty glyph when the description has none.
    const FontGlyph* o = font->FindGlyph(L'o');
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->advance, 0);
    EXPECT_EQ(font->GetKerning(*o, L'T'), -1);
    const FontGlyph* y = font->FindGlyph(L'y');
    // y could only come from the Xy pair, which is dropped with its missing amount, so no glyph is
    // made for it.
    EXPECT_EQ(y, nullptr);

    // Each character adds its advance plus SymbolGap 1, then kerning against the previous
    // character: AV is 10 + 1 + 9 + 1 - 2 = 19. VA has no pair in that order, and B adds nothing
    // yet still separates A from V.
    struct Case {
        const wchar_t* text;
        int width;
    } cases[] = {
        {L"", 0},
        {L"AV", 10 + 1 + 9 + 1 - 2},
        {L"VA", 9 + 1 + 10 + 1},
        {L"A V", 10 + 1 + 5 + 1 + 9 + 1},
        {L"ABV", 10 + 1 + 9 + 1}, // B has no glyph yet is V's previous character
        {L"To", 8 + 1 + 0 + 1 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->GetStringWidth(c.text), c.width) << static_cast<const void*>(c.text);
}

TEST(FontManager, CacheRoundTripsAndIsUsedInsteadOfTheDescription)
{
    std::string image;
    {
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
        zqtest::FontTextures textures(200, 100);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        ASSERT_NE(CFontManager::Instance().GetItem("main"), nullptr);
        // The bytes built from the description are the reference that both the dump and the later
        // cached load must equal.
        image = ImageBytes(*CFontManager::Instance().GetItem("main"));

        // The dump goes to the description's path with ".bindump", relative to the current folder.
        std::filesystem::create_directories(pack.Dir().File("fonts"));
        bool saved = false;
        {
            // SaveDumps writes relative to the current folder, so the pack's folder is current
            // only during the save and is restored when folder goes out of scope.
            zqtest::CurrentFolder folder(pack.Dir().Path());
            saved = CFontManager::Instance().SaveDumps();
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(zqtest::ReadFile(pack.Dir().File("fonts/main.xml.bindump")), image);
    }
    // This description sets only Space 99. The font still measures with the cached values (space
    // 5, pixel height 24, AV 19), which shows the cache was read instead.
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", "<?xml version=\"1.0\"?><Font Space=\"99\"/>"},
                             {"fonts/main.xml.bindump", image}});
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    LoadDeclarations(declarations);
    const CFont* font = CFontManager::Instance().GetItem("main");
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(CFontManager::Instance().IsImageOwned("fonts/main.xml"));
    EXPECT_EQ(ImageBytes(*font), image);
    EXPECT_EQ(font->GetSpaceWidth(), 5);
    EXPECT_EQ(font->GetPixHeight(), 24);
    EXPECT_EQ(font->GetStringWidth(L"AV"), 19);
    // twin shares the cached image just as it shared the built one.
    EXPECT_EQ(CFontManager::Instance().GetItem("twin")->GetImage(), font->GetImage());
}

namespace fontcache {

// Saves the font's cache over an earlier one past a file size limit of 64 bytes: 0 when the save fails
// and the earlier cache is as it was, nothing else left beside it.
int SaveOverAnEarlierCachePastALimit()
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    LoadDeclarations(declarations);
    const CFont* font = CFontManager::Instance().GetItem("main");
    // Return code 2 means the setup failed; the image must exceed the 64-byte limit, or the save
    // could succeed under it.
    if (!font || ImageBytes(*font).size() <= 64)
        return 2;
    std::filesystem::create_directories(pack.Dir().File("fonts"));
    if (!zqtest::WriteFile(pack.Dir().File("fonts/main.xml.bindump"), "an earlier cache"))
        return 2;
    const zqtest::CurrentFolder folder(pack.Dir().Path());
    // Return code 3 when the limit cannot be set or SaveDumps reports success despite it; folder
    // stays current to the end of the function.
    if (!zqtest::LimitFileSizes(64) || CFontManager::Instance().SaveDumps())
        return 3;
    const bool kept = zqtest::ReadFile(pack.Dir().File("fonts/main.xml.bindump")) == "an earlier cache";
    // Return code 4 when the earlier cache changed or any other file is left beside it in the
    // fonts folder.
    return kept && zqtest::FolderListing(pack.Dir().File("fonts"), false).size() == 1 ? 0 : 4;
}

} // namespace fontcache

// A cache the disk does not take whole is not saved at all: the earlier one stays for the next start.
TEST(FontManagerDeathTest, ACacheThatCannotBeSavedWholeLeavesTheEarlierOne)
{
    // The threadsafe style runs the death test in a freshly started copy of the test program, so
    // the size limit and the manager's state stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The helper's result becomes the child's exit code, so a 2, 3 or 4 fails the test and names
    // the reason.
    EXPECT_EXIT(std::exit(fontcache::SaveOverAnEarlierCachePastALimit()), ::testing::ExitedWithCode(0), "");
}

// A damaged cache is reported and the description is read instead.
TEST(FontManager, DamagedCacheFallsBackToTheDescription)
{
    std::string image;
    {
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
        zqtest::FontTextures textures(200, 100);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        // A clean load's image, which each damaged case must fall back to.
        image = ImageBytes(*CFontManager::Instance().GetItem("main"));
    }
    std::string wrongTag = image;
    // Byte 3 lies in the header's tag; the value 2 makes the loader refuse the whole cache.
    wrongTag[3] = 2;
    std::string badKerning = image;
    // The first glyph's kerning run is moved past the end of the block.
    const uint32_t count = 5;
    const uint32_t offset = static_cast<uint32_t>(image.size());
    // The glyph records are 36 bytes each from offset 48, with the kerning count at +28 and its
    // offset at +32. Five entries starting at the block's own size lie wholly past its end.
    std::memcpy(&badKerning[48 + 28], &count, 4);
    std::memcpy(&badKerning[48 + 32], &offset, 4);
    // Five damaged caches: one trailing zero byte, one byte short, a wrong tag, an out-of-bounds
    // kerning run and an empty file. Each must be refused with the same log line.
    const std::string cases[] = {image + std::string(1, '\0'), image.substr(0, image.size() - 1), wrongTag,
                                 badKerning, ""};
    for (const std::string& cache : cases) {
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}, {"fonts/main.xml.bindump", cache}});
        zqtest::LogCapture log;
        zqtest::FontTextures textures(200, 100);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        const CFont* font = CFontManager::Instance().GetItem("main");
        ASSERT_NE(font, nullptr);
        // The image is rebuilt from the description, so the manager owns it again and its bytes
        // equal the clean load's.
        EXPECT_TRUE(CFontManager::Instance().IsImageOwned("fonts/main.xml"));
        EXPECT_EQ(ImageBytes(*font), image);
        EXPECT_NE(log.Text().find("'fonts/main.xml.bindump' has wrong format version or is corrupted."),
                  std::string::npos)
            << cache.size();
    }
}

// game.pack rewritten in place under fonts taken from its cache, each time one field of the cache
// turned hostile: the fonts go on reading what was checked, so they measure as before.
TEST(FontManager, ACacheRewrittenInPlaceIsNotReadAgain)
{
    std::string image;
    {
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
        zqtest::FontTextures textures(200, 100);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        image = ImageBytes(*CFontManager::Instance().GetItem("main"));
    }
    struct Case {
        const char* field;
        std::size_t at;
        uint32_t value;
    };
    // The offsets are stored size at 4, glyph count at 44, and, in each 36-byte glyph record from
    // 48, kerning count at +28 and offset at +32. Each value is far beyond what the block holds.
    const Case cases[] = {
        {"glyph count", 44, 0xFFFFFFFF},
        {"first glyph's kerning count", 48 + 28, 0x40000000},
        {"first glyph's kerning offset", 48 + 32, 0xFFFFFFF0},
        {"second glyph's kerning offset", 48 + 36 + 32, 0x7FFFFFF0},
        {"stored size", 4, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // The cache alone, so that it starts at a 4-byte boundary of the pack, where it can be read in place.
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml.bindump", image}});
        zqtest::FontTextures textures(200, 100);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        const CFont* font = CFontManager::Instance().GetItem("main");
        ASSERT_NE(font, nullptr);
        ASSERT_FALSE(CFontManager::Instance().IsImageOwned("fonts/main.xml"));
        // The text uses kerned pairs, the empty o glyph, space, the 0x416 glyph and a newline, so
        // every kind of glyph record takes part in the width.
        const std::wstring text = L"AVTo \x416\nAV";
        const int width = font->GetStringWidth(text);

        // Four little-endian bytes of the pack file are rewritten while the font is loaded; width,
        // glyph count and image bytes must stay as they were checked at load.
        pack.RewriteFile("fonts/main.xml.bindump", c.at, zqtest::Le32(c.value));
        EXPECT_EQ(font->GetStringWidth(text), width) << c.field;
        uint32_t glyphCount = 0;
        // The expected glyph count is read from the untouched image at offset 44.
        std::memcpy(&glyphCount, image.data() + 44, 4);
        EXPECT_EQ(font->GetGlyphCount(), glyphCount) << c.field;
        EXPECT_EQ(ImageBytes(*font), image) << c.field;
    }
}

TEST(FontManager, ReloadKeepsTheFontObject)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    LoadDeclarations(declarations);
    CFontManager& manager = CFontManager::Instance();
    const CFont* before = manager.GetItem("main");
    ASSERT_NE(before, nullptr);
    const std::string more = "<?xml version=\"1.0\"?><r><font id=\"main\" image=\"tex\" file=\"fonts/main.xml\" "
                             "color=\"-1\"/><font id=\"new\" image=\"tex\" file=\"fonts/main.xml\"/></r>";
    CResourceDeclarations changed;
    changed.LoadText(more.data(), more.size(), nullptr);
    int count = 0;
    // Both changed declarations are counted. The existing main keeps its object and takes colour
    // -1, opaque white, while new is added.
    manager.ReloadGroup(changed.GetRootGroup(), false, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(manager.GetItem("main"), before);
    EXPECT_EQ(before->GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_NE(manager.GetItem("new"), nullptr);
}

TEST(FontManager, ADescriptionTheParserRefusesGivesNoFont)
{
    // Cut after two of its characters: a font with the rest missing would draw holes.
    const std::string whole = kDescription;
    // Cutting before the third Char leaves the Font element unclosed, so the parser rejects the
    // text and no partial font is kept.
    const std::string cut = whole.substr(0, whole.find("<Char Code=\"T\""));
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", cut}});
    zqtest::LogCapture log;
    zqtest::FontTextures textures(200, 100);
    CResourceDeclarations declarations;
    LoadDeclarations(declarations);
    EXPECT_EQ(CFontManager::Instance().GetItem("main"), nullptr);
    // No image is registered under the description either, so nothing of the refused load stays in
    // the manager.
    EXPECT_FALSE(CFontManager::Instance().HasImage("fonts/main.xml"));
    EXPECT_TRUE(log.Contains("XML rejected at byte")) << log.Text();
    EXPECT_TRUE(log.Contains("[font][3]: Font 'main' properties file 'fonts/main.xml' cannot be read")) << log.Text();
}

TEST(FontManager, UnusableTextureGivesNoFont)
{
    struct Case {
        uint16_t width;
        uint16_t height;
        uint16_t rects;
        const char* line;
    } cases[] = {{0, 0, 1, "[font][3]: Font 'main' has no texture"},
                 {200, 100, 2, "[font][3]: Font 'main' texture 'tex' has more than one frame"}};
    for (const Case& c : cases) {
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
        zqtest::LogCapture log;
        zqtest::FontTextures textures(c.width, c.height, c.rects);
        CResourceDeclarations declarations;
        LoadDeclarations(declarations);
        EXPECT_EQ(CFontManager::Instance().GetItem("main"), nullptr) << c.line;
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << c.line;
    }
}
