/*
 * Tests how CResourceDeclarations turns XML text or pack files into a tree of DeclarationGroup
 * nodes that hold FontDeclaration entries. Each test loads through the Load helper (LoadText with
 * an explicit byte count and an optional group) or through LoadFile. It then walks the result from
 * GetRootGroup using GetChildren, FindChild and GetFontDeclarations. LogCapture records warnings
 * and refusals so their text can be checked, and ScopedPack supplies the files that LoadFile
 * reads. Together the tests fix name matching, which elements count, duplicate ids, placement into
 * a named group, all-or-nothing refusal of bad files and colour parsing.
 */
#include "engine/core/ResourceDeclarations.h"

#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <string>

using zq::core::CResourceDeclarations;
using zq::core::DeclarationGroup;
using zq::core::FontDeclaration;
using zq::misc::PooledName;

namespace {

// FindChild takes pooled names, so this wraps a literal as a PooledName for lookups.
PooledName Name(const char* text)
{
    return PooledName(PooledName::Text(text));
}

// Passes the string's data with its size, so the parser is not relying on a terminator. With the
// default null group, fonts land directly in the root group, as the tests that omit the argument
// show.
bool Load(CResourceDeclarations& declarations, const std::string& xml, const char* group = nullptr)
{
    return declarations.LoadText(xml.data(), xml.size(), group);
}

} // namespace

TEST(ResourceDeclarations, ReadsGroupsAndFontsInDocumentOrder)
{
    CResourceDeclarations declarations;
    // The inner font is written with mixed-case names (FONT, ID, Image, FILE) and is still read
    // with its id and file, so element and attribute names match regardless of case.
    ASSERT_TRUE(Load(declarations, "<?xml version=\"1.0\"?><fonts>"
                                   "<font id=\"top\" image=\"img\" file=\"fonts/a.xml\" color=\"-1\"/>"
                                   "<group id=\"menu\" flags=\"7\"><group id=\"deep\">"
                                   "<FONT ID=\"inner\" Image=\"i2\" FILE=\"fonts/b.xml\" color=\"16777215\"/>"
                                   "</group></group></fonts>"));
    const DeclarationGroup& root = declarations.GetRootGroup();
    ASSERT_EQ(root.GetFontDeclarations().size(), 1u);
    const FontDeclaration& top = root.GetFontDeclarations()[0];
    EXPECT_STREQ(top.GetId().c_str(), "top");
    EXPECT_STREQ(top.GetImage().c_str(), "img");
    EXPECT_EQ(top.GetFile(), "fonts/a.xml");
    // The colour text "-1" is read as a signed integer whose bits pack to 0xFFFFFFFF. Likewise
    // "16777215" at the inner font gives 0x00FFFFFF, which has a zero alpha byte.
    EXPECT_EQ(top.GetColor().ToARGB(), 0xFFFFFFFFu);

    const DeclarationGroup* menu = root.FindChild(Name("menu"), false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetFlags(), 0); // read, never interpreted
    // A non-recursive FindChild looks only at direct children. "deep" sits inside "menu", so only
    // the recursive search on the next line reaches it.
    EXPECT_EQ(root.FindChild(Name("deep"), false), nullptr);
    const DeclarationGroup* deep = root.FindChild(Name("deep"), true);
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->GetFontDeclarations().size(), 1u);
    const FontDeclaration& inner = deep->GetFontDeclarations()[0];
    EXPECT_STREQ(inner.GetId().c_str(), "inner");
    EXPECT_EQ(inner.GetFile(), "fonts/b.xml");
    EXPECT_EQ(inner.GetColor().ToARGB(), 0x00FFFFFFu);
}

// Names compare whole: a shorter or longer name, or an empty one, is another name.
TEST(ResourceDeclarations, ElementAndAttributeNamesMatchWhole)
{
    CResourceDeclarations declarations;
    // "fonts", "fon" and "groups" are neither group nor font, so font "d" inside "groups" has no
    // group and is dropped. On the last font, i, idx, imag, images, file_ and colorx are all
    // skipped, leaving only id "e".
    ASSERT_TRUE(Load(declarations, "<?xml version=\"1.0\"?><r>"
                                   "<fonts id=\"a\"/><fon id=\"b\"/><groups id=\"c\"><font id=\"d\"/></groups>"
                                   "<font i=\"x\" idx=\"y\" id=\"e\" imag=\"bad\" images=\"bad\" file_=\"bad\" colorx=\"5\"/>"
                                   "</r>"));
    const DeclarationGroup& root = declarations.GetRootGroup();
    EXPECT_TRUE(root.GetChildren().empty());
    ASSERT_EQ(root.GetFontDeclarations().size(), 1u);
    const FontDeclaration& font = root.GetFontDeclarations()[0];
    EXPECT_STREQ(font.GetId().c_str(), "e");
    EXPECT_TRUE(font.GetImage().empty());
    EXPECT_TRUE(font.GetFile().empty());
    // With no colour attribute, the colour defaults to 0xFFFFFFFF, the same bits that "-1" gives.
    EXPECT_EQ(font.GetColor().ToARGB(), 0xFFFFFFFFu);
}

TEST(ResourceDeclarations, ElementsWithoutAGroupAreIgnored)
{
    CResourceDeclarations declarations;
    // A font or group is taken only when its parent element is the document's root element or a
    // group. The entries inside <other> and inside font "b" are skipped, while "b" itself,
    // directly under the root element, is kept.
    ASSERT_TRUE(Load(declarations, "<?xml version=\"1.0\"?><r>"
                                   "<other><font id=\"a\"/><group id=\"g\"/></other>"
                                   "<font id=\"b\"><font id=\"c\"/><group id=\"h\"/></font></r>"));
    const DeclarationGroup& root = declarations.GetRootGroup();
    EXPECT_TRUE(root.GetChildren().empty());
    ASSERT_EQ(root.GetFontDeclarations().size(), 1u);
    EXPECT_STREQ(root.GetFontDeclarations()[0].GetId().c_str(), "b");
}

TEST(ResourceDeclarations, RepeatedIdInOneFileKeepsTheFirstWithAWarning)
{
    zqtest::LogCapture log;
    CResourceDeclarations declarations;
    // Ids must be unique across one file's groups. The second "f" is dropped even though it sits
    // in group "g", while "k" next to it is kept, and the warning carries the [resdecl][2] tag.
    ASSERT_TRUE(Load(declarations, "<?xml version=\"1.0\"?><r><font id=\"f\" file=\"one\"/>"
                                   "<group id=\"g\"><font id=\"f\" file=\"two\"/><font id=\"k\"/></group></r>"));
    const DeclarationGroup& root = declarations.GetRootGroup();
    ASSERT_EQ(root.GetFontDeclarations().size(), 1u);
    EXPECT_EQ(root.GetFontDeclarations()[0].GetFile(), "one");
    const DeclarationGroup* group = root.FindChild(Name("g"), false);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetFontDeclarations().size(), 1u);
    EXPECT_STREQ(group->GetFontDeclarations()[0].GetId().c_str(), "k");
    EXPECT_NE(log.Text().find("[resdecl][2]: Resource declaration \"f\" already loaded."), std::string::npos)
        << log.Text();

    // Another file may repeat it.
    ASSERT_TRUE(Load(declarations, "<?xml version=\"1.0\"?><r><font id=\"f\"/></r>"));
    // The repeat check covers one file at a time, so the second load appends another "f" to the
    // root.
    EXPECT_EQ(declarations.GetRootGroup().GetFontDeclarations().size(), 2u);
}

TEST(ResourceDeclarations, LoadFileIntoNamedGroupFromThePack)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/fonts.xml", "<?xml version=\"1.0\"?><fonts><font id=\"a\"/></fonts>"},
                             {"properties/more.xml", "<?xml version=\"1.0\"?><fonts><font id=\"b\"/></fonts>"}});
    CResourceDeclarations declarations;
    // A file missing from the pack adds nothing, not even the named group.
    declarations.LoadFile("properties/missing.xml", "extra");
    EXPECT_TRUE(declarations.GetRootGroup().GetChildren().empty());

    declarations.LoadFile("properties/fonts.xml", "extra");
    declarations.LoadFile("properties/more.xml", "extra");
    declarations.LoadFile("properties/fonts.xml", "");
    const DeclarationGroup& root = declarations.GetRootGroup();
    // Two loads into "extra" share one child group, with fonts in file order ("b" second). The
    // load with an empty group name goes to the root, just like a null name.
    ASSERT_EQ(root.GetChildren().size(), 1u);
    const DeclarationGroup& extra = root.GetChildren().front();
    EXPECT_STREQ(extra.GetId().c_str(), "extra");
    ASSERT_EQ(extra.GetFontDeclarations().size(), 2u);
    EXPECT_STREQ(extra.GetFontDeclarations()[1].GetId().c_str(), "b");
    ASSERT_EQ(root.GetFontDeclarations().size(), 1u);
    EXPECT_STREQ(root.GetFontDeclarations()[0].GetId().c_str(), "a");
}

TEST(ResourceDeclarations, AFileTheParserRefusesAddsNothing)
{
    // Cut before the root element closes: the group and font before the fault are not the file.
    const std::string cut = "<?xml version=\"1.0\"?><fonts id=\"renamed\"><group id=\"g\"/><font id=\"c\"/>";
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/broken.xml", cut}});
    zqtest::LogCapture log;
    CResourceDeclarations declarations;
    // LoadText reports the refusal as false. The same text through LoadFile, with or without a
    // group name, must also leave the tree as it was.
    EXPECT_FALSE(Load(declarations, cut));
    declarations.LoadFile("properties/broken.xml", "named");
    declarations.LoadFile("properties/broken.xml", nullptr);
    const DeclarationGroup& root = declarations.GetRootGroup();
    EXPECT_TRUE(root.GetChildren().empty()); // not even the named group
    EXPECT_TRUE(root.GetFontDeclarations().empty());
    // The root element's id attribute is not applied to the root group when the file is refused.
    EXPECT_STRNE(root.GetId().c_str(), "renamed");
    EXPECT_TRUE(log.Contains("XML rejected at byte")) << log.Text();
    // Two lines are logged: the parser's message with the byte position, then a refusal line
    // tagged [resdecl][3] that names the file.
    EXPECT_TRUE(log.Contains("[resdecl][3]: Resource declarations of properties/broken.xml refused")) << log.Text();
}

TEST(ResourceDeclarations, ColorTextIsThePackedValue)
{
    struct Case {
        const char* text;
        uint32_t argb;
    } cases[] = {{"-1", 0xFFFFFFFFu}, {"16777215", 0x00FFFFFFu}, {"-16776961", 0xFF0000FFu}, {"", 0u},
                 {"4294967295", 0xFFFFFFFFu}};
    // ParseColor reads the text as a 32-bit integer. Negative values give their two's-complement
    // bits (-16776961 is 0xFF0000FF), "4294967295" yields the same bits as "-1", and empty text
    // gives 0. That 0 differs from the 0xFFFFFFFF default of a font with no colour attribute.
    for (const Case& c : cases)
        EXPECT_EQ(FontDeclaration::ParseColor(c.text).ToARGB(), c.argb) << c.text;
}
