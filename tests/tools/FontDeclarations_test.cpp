/*
 * Tests how the font generator records each font it makes in a folder's fonts.xml and
 * resources.xml. Fonts generated into one folder are merged, and generating a name again replaces
 * its entry. A separate declarations folder with its own pack prefix keeps the declarations apart
 * from the atlas files. Existing declaration files in shapes the cases give (a font inside a
 * group, a word for a colour, cut-short XML, another resource group, an image with parts) make
 * Generate fail while leaving them and the folder unchanged. CFontDeclarations is also checked to
 * read back exactly what it saves.
 */
#include "tools/zqfontgen/FontDeclarations.h"
#include "tools/zqfontgen/FontGenerator.h"

#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using zq::core::CSettings;
using zq::core::CSettingsGroup;
using zq::tools::CFontDeclarations;
using zq::tools::CFontGenerator;
using zq::tools::FontGenOptions;

namespace {

// The colour defaults to 0xFFFFFFFF, which the declarations hold as the signed value "-1", as the
// expected entries below show.
FontGenOptions DeclarationOptions(const std::string& out, const std::string& name, int size, uint32_t color = 0xFFFFFFFF)
{
    FontGenOptions options;
    options.fontPath = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
    options.size = size;
    options.name = name;
    options.color = color;
    options.outDir = out;
    return options;
}

// "id:image:file:color" of every font element, in file order.
std::vector<std::string> Fonts(const std::string& path)
{
    CSettings settings;
    std::vector<std::string> out;
    // A file that fails to load gives an empty list, so a comparison with the expected entries
    // fails instead of reading on.
    if (!settings.LoadXmlDirect(zq::misc::Utf8ToWide(path)))
        return out;
    // Only the direct children of <fonts> are listed, so a font nested deeper would not show up
    // here.
    const CSettingsGroup& root = settings.GetChild("fonts");
    for (const CSettingsGroup* f = root.GetFirstChildRef(); f; f = f->GetNextSiblingRef())
        out.push_back(f->GetValue("id") + ":" + f->GetValue("image") + ":" + f->GetValue("file") + ":" +
                      f->GetValue("color"));
    return out;
}

// "path wxh" of every surface, then "id>path" of every image of the fonts group.
std::vector<std::string> Resources(const std::string& path)
{
    CSettings settings;
    std::vector<std::string> out;
    if (!settings.LoadXmlDirect(zq::misc::Utf8ToWide(path)))
        return out;
    const CSettingsGroup& root = settings.GetChild("resources");
    for (const CSettingsGroup* s = root.GetChild("surfaces").GetFirstChildRef(); s;
         s = s->GetNextSiblingRef())
        out.push_back(s->GetValue("path") + " " + s->GetValue("width") + "x" + s->GetValue("height"));
    const CSettingsGroup& group = root.GetChild("group");
    // The group's id goes in before its images, so one list also tells which group the images were
    // read from.
    out.push_back("group " + group.GetValue("id"));
    for (const CSettingsGroup* i = group.GetFirstChildRef(); i; i = i->GetNextSiblingRef())
        out.push_back(i->GetValue("id") + ">" + i->GetValue("path"));
    return out;
}

TEST(FontDeclarations, FontsOfOneFolderAreMergedAndReplacedById)
{
    zqtest::TempDir dir;
    CFontGenerator generator;
    ASSERT_TRUE(generator.Generate(DeclarationOptions(dir.Path(), "white_font_16", 16))) << generator.GetError();
    ASSERT_TRUE(generator.Generate(DeclarationOptions(dir.Path(), "small", 10, 0xFF102030))) << generator.GetError();
    // Again, in another colour: replaced, not added.
    ASSERT_TRUE(generator.Generate(DeclarationOptions(dir.Path(), "small", 10, 0xFF405060))) << generator.GetError();

    // Entries come out ordered by id ("small" before "white_font_16"), not in the order they were
    // generated. The third call's colour has replaced the second's, and the int32_t cast turns
    // 0xFF405060 into the negative decimal the file holds.
    EXPECT_EQ(Fonts(dir.File("fonts.xml")),
              (std::vector<std::string>{"small:small:fonts/small.xml:" + std::to_string(int32_t(0xFF405060)),
                                        "white_font_16:white_font_16:fonts/white_font_16.xml:-1"}));
    const std::vector<std::string> resources = Resources(dir.File("resources.xml"));
    // Five entries: two surfaces, the group line and two images. The surfaces are checked by
    // prefix only, because their sizes depend on how the glyphs were packed.
    ASSERT_EQ(resources.size(), 5u);
    EXPECT_EQ(resources[0].rfind("fonts/small.png ", 0), 0u);
    EXPECT_EQ(resources[1].rfind("fonts/white_font_16.png ", 0), 0u);
    EXPECT_EQ(resources[2], "group fonts");
    EXPECT_EQ(resources[3], "small>fonts/small.png");
    EXPECT_EQ(resources[4], "white_font_16>fonts/white_font_16.png");

    // The declarations can live apart from the files, under another pack folder.
    zqtest::TempDir declarations;
    FontGenOptions options = DeclarationOptions(dir.Path() + "/ui", "white_font_16", 16);
    // The pack prefix "data/ui/" takes the place of "fonts/" in the declared file path.
    options.packDir = "data/ui/";
    options.declarationsDir = declarations.Path();
    ASSERT_TRUE(generator.Generate(options)) << generator.GetError();
    EXPECT_EQ(Fonts(declarations.File("fonts.xml")),
              (std::vector<std::string>{"white_font_16:white_font_16:data/ui/white_font_16.xml:-1"}));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/ui/white_font_16.png"));
    // The atlas lands under ui, while fonts.xml is written only to the separate declarations
    // folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ui/fonts.xml"));
}

TEST(FontDeclarations, FilesNotWrittenByTheToolAreLeftAlone)
{
    const char* const fonts = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct Case
    {
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"fonts.xml", std::string(fonts) + "<fonts><group id=\"ui\"><font id=\"a\" image=\"a\" "
                                           "file=\"a.xml\" color=\"-1\"/></group></fonts>\n"},
        {"fonts.xml",
         std::string(fonts) + "<fonts><font id=\"a\" image=\"a\" file=\"a.xml\" color=\"white\"/></fonts>\n"},
        {"fonts.xml", std::string(fonts) + "<fonts><font id=\"a\"\n"}, // cut short
        {"resources.xml", std::string(fonts) +
                              "<resources><surfaces><surface path=\"bg.png\" width=\"1\" height=\"1\"/>"
                              "</surfaces><group id=\"backgrounds\"/></resources>\n"},
        {"resources.xml",
         std::string(fonts) +
             "<resources><surfaces/><group id=\"fonts\"><image id=\"a\" path=\"a.png\">"
             "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"8\" rect_h=\"8\"/></image></group></resources>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zqtest::TempDir dir;
        ASSERT_TRUE(zqtest::WriteFile(dir.File(c.file), c.text));
        CFontGenerator generator;
        // The refusal comes before anything is written: the file's text is unchanged and no atlas
        // exists afterwards.
        EXPECT_FALSE(generator.Generate(DeclarationOptions(dir.Path(), "white_font_16", 16)));
        EXPECT_NE(generator.GetError().find(c.file), std::string::npos) << generator.GetError();
        EXPECT_EQ(zqtest::ReadFile(dir.File(c.file)), c.text);
        EXPECT_FALSE(std::filesystem::exists(dir.File("white_font_16.png")));
    }
}

TEST(FontDeclarations, ReadsBackWhatItWrites)
{
    CFontDeclarations written;
    // The id "a&b" makes Save escape the ampersand and Load unescape it. The colour 0x00FFFFFF,
    // with zero alpha, checks that the full unsigned value survives.
    written.Set({"a&b", "tex", "fonts/a.xml", 0x00FFFFFF}, {"tex", "fonts/a.png", 64, 32});
    written.Set({"c", "tex2", "fonts/c.xml", 0xFF000000},
                {"tex2", "fonts/a.png", 128, 64}); // same picture: replaces tex
    zqtest::TempDir dir;
    ASSERT_TRUE(written.Save(dir.Path())) << written.GetError();
    CFontDeclarations read;
    ASSERT_TRUE(read.Load(dir.Path())) << read.GetError();
    // Equal rebuilt XML on both sides shows that Load recovered everything Save wrote.
    EXPECT_EQ(read.BuildFontsXml(), written.BuildFontsXml());
    EXPECT_EQ(read.BuildResourcesXml(), written.BuildResourcesXml());
    ASSERT_EQ(read.GetFonts().size(), 2u);
    EXPECT_EQ(read.GetFonts().at("a&b").color, 0x00FFFFFFu);
    ASSERT_EQ(read.GetAtlases().size(), 1u);
    EXPECT_EQ(read.GetAtlases().at("tex2").width, 128);
}

} // namespace
