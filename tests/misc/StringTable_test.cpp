/*
 * Tests the string table's lookups, placeholder formatting and XML parsing, then the order Load
 * takes over the game pack. A bindump image comes first, then the 16-bit image, then the XML. A
 * damaged image is refused and the XML is used instead. Tables built through BuildFromXml provide
 * the reference images, and WithTag relabels one for the bindump name. ScopedPack supplies the
 * files and LogCapture records logged messages, including the error box. Saving writes both images
 * into the current folder, which InFolder points at a temporary one.
 */
#include "engine/misc/StringTable.h"

#include "engine/core/GamePack.h"
#include "engine/core/Paths.h"
#include "engine/misc/StringTableImage.h"
#include "engine/misc/TextConvert.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using zq::misc::CStringTable;
using zq::misc::CStringTableImage;

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The error box's message; BoxShown looks for it in the captured log.
const char kBoxText[] = "strings.bindump is corrupted or contains wrong encoding.";

// Ids 0, 5, 7 and 12 in a file the way the game lays it out.
const std::string kStringsXml = std::string(kDeclaration)
                                + "<strings>\n"
                                  "  <string id=\"12\">twelve</string>\n"
                                  "  <string id=\"7\">seven</string>\n"
                                  "  <string id=\"5\">five &amp; &lt;more&gt;</string>\n"
                                  "  <string id=\"0\">zero</string>\n"
                                  "</strings>\n";

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Overwrites the first four bytes, the image's tag, in little-endian order and keeps the rest of
// the image.
std::string WithTag(std::string image, uint32_t tag)
{
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    return image;
}

// The image the table builds from kStringsXml.
std::string BuiltImage()
{
    CStringTable table;
    EXPECT_TRUE(table.BuildFromXml(kStringsXml.data(), kStringsXml.size()));
    return Bytes(table.GetBlock());
}

CStringTable& TableOf(CStringTable& table, const std::string& xml)
{
    EXPECT_TRUE(table.BuildFromXml(xml.data(), xml.size()));
    return table;
}

} // namespace

// A $ followed by digits is replaced by that id's string, and $$ gives a literal $. A $ with no
// digits after it reads id 0, as in $a, a trailing $, or $-1 where the minus is left as text.
// Leading zeros are ignored, and an unknown id gives the not-found message. 4294967307 is 2^32 +
// 11, yet it names 2147483647 rather than 11.
TEST(StringTable, FormatByStringsID)
{
    CStringTable table;
    TableOf(table, kStringsXml);
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"$$5", L"$5"},
        {L"$12 and $7", L"twelve and seven"},
        {L"$12$7", L"twelveseven"},
        {L"$5", L"five & <more>"},
        {L"[$007]", L"[seven]"},
        {L"$a", L"zeroa"},
        {L"cost: $", L"cost: zero"},
        {L"$$$7$$", L"$seven$"},
        {L"$999", L"String \"$999\" has not found!"},
        {L"$-1", L"zero-1"},
        // A digit run too long for an int names the largest int, never a wrapped-round id.
        {L"$99999999999999999999", L"String \"$2147483647\" has not found!"},
        {L"$4294967307", L"String \"$2147483647\" has not found!"},
        {L"$2147483647", L"String \"$2147483647\" has not found!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.FormatByStringsID(std::wstring(c.text)), c.expected) << zq::misc::WideToUtf8(c.text);
}

TEST(StringTable, NarrowTextsAreConvertedFirst)
{
    CStringTable table;
    TableOf(table, kStringsXml);
    // The narrow text is taken as UTF-8, so C3 A9 becomes U+00E9 before ids are replaced; a null
    // pointer gives an empty result.
    EXPECT_EQ(table.FormatByStringsID(std::string("caf\xC3\xA9 $7")), L"caf\u00E9 seven");
    EXPECT_EQ(table.FormatByStringsID("$12!"), L"twelve!");
    EXPECT_EQ(table.FormatByStringsID(static_cast<const char*>(nullptr)), L"");
}

TEST(StringTable, EmptyAndOneStringTables)
{
    CStringTable empty;
    EXPECT_FALSE(empty.IsLoaded());
    // An empty table still answers every id, negative ones included, with the not-found message,
    // and it has nothing to save.
    EXPECT_STREQ(empty.GetString(0), L"String \"$0\" has not found!");
    EXPECT_STREQ(empty.GetString(-5), L"String \"$-5\" has not found!");
    EXPECT_FALSE(empty.SaveBinaryImages());

    CStringTable one;
    TableOf(one, std::string(kDeclaration) + "<s id=\"3\">three</s>");
    EXPECT_EQ(one.GetCount(), 1u);
    EXPECT_STREQ(one.GetString(3), L"three");
    // The ids just below and just above the only one both miss, so a lookup must match exactly.
    EXPECT_STREQ(one.GetString(2), L"String \"$2\" has not found!");
    EXPECT_STREQ(one.GetString(4), L"String \"$4\" has not found!");

    CStringTable none;
    TableOf(none, std::string(kDeclaration) + "<strings/>");
    // An XML file with no strings still counts as loaded, unlike a table that never read anything.
    EXPECT_TRUE(none.IsLoaded());
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_STREQ(none.GetString(0), L"String \"$0\" has not found!");
}

// Each body is wrapped in a root element. The id attribute is matched in any letter case and read
// like atoi: leading blanks and a sign are allowed, trailing letters are ignored, values saturate
// at the int limits, and a value with no leading digits gives 0. A null expected means the table
// must end up empty.
TEST(StringTable, XmlRules)
{
    const struct {
        const char* body;
        int id;
        const wchar_t* expected; // null: not in the table
    } cases[] = {
        {"<s ID=\"4\">upper-case id</s>", 4, L"upper-case id"},
        {"<anything id=\"4\">element names do not matter</anything>", 4, L"element names do not matter"},
        {"<s id=\"12abc\">digits first</s>", 12, L"digits first"},
        {"<s id=\" -3\">atoi form</s>", -3, L"atoi form"},
        {"<s id=\"99999999999\">nearest int</s>", 2147483647, L"nearest int"},
        {"<s id=\"-99999999999\">nearest int</s>", -2147483647 - 1, L"nearest int"},
        {"<s id=\"x\">not a number</s>", 0, L"not a number"},
        {"<s id=\"4\"></s>", 4, L""},
        {"<s id=\"4\">&#x41;&quot;</s>", 4, L"A\""},
        {"<s id=\"4\">caf\xC3\xA9 \xF0\x9F\x8E\xB2</s>", 4, L"caf\u00E9 \U0001F3B2"},
        // An element with a child element has no text of its own; the id waits for the next text.
        {"<s id=\"4\">lost<b/>lost</s><t>taken</t>", 4, L"taken"},
        {"<s id=\"4\"/><t>taken</t>", 4, L"taken"},
        {"<s id=\"4\"><!-- note -->lost</s>", 4, nullptr},
        {"<t>no id</t>", 0, nullptr},
        // A text ends at its first NUL.
        {"<s id=\"4\">a&#x0;b</s>", 4, L"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        CStringTable table;
        TableOf(table, std::string(kDeclaration) + "<root>" + c.body + "</root>");
        if (c.expected) {
            EXPECT_STREQ(table.GetString(c.id), c.expected);
        } else {
            EXPECT_EQ(table.GetCount(), 0u);
        }
    }
}

// 99999999999 saturates to 2147483647 both in the XML and in the placeholder, so either spelling
// finds the string.
TEST(StringTable, TooLongIdsMeetInTheLargestInt)
{
    CStringTable table;
    TableOf(table, std::string(kDeclaration) + "<s id=\"99999999999\">huge</s>");
    EXPECT_EQ(table.FormatByStringsID(std::wstring(L"$99999999999 $2147483647")), L"huge huge");
}

TEST(StringTable, DuplicateIdsGiveTheFirstInTheFile)
{
    CStringTable table;
    TableOf(table, std::string(kDeclaration) + "<r><s id=\"2\">b</s><s id=\"1\">first</s><s id=\"1\">second</s></r>");
    // Both strings for id 1 are kept, but a lookup returns the one earlier in the file.
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_STREQ(table.GetString(1), L"first");
    EXPECT_STREQ(table.GetString(2), L"b");
}

TEST(StringTable, MalformedXmlKeepsTheStringsReadBeforeTheFault)
{
    zqtest::LogCapture log;
    CStringTable table;
    const std::string xml = std::string(kDeclaration) + "<r><s id=\"1\">one</s><s id=\"2\">&bogus;</s>";
    // The unknown entity makes the build fail; the string read before it stays, and the second one
    // is not added.
    EXPECT_FALSE(table.BuildFromXml(xml.data(), xml.size()));
    EXPECT_STREQ(table.GetString(1), L"one");
    EXPECT_EQ(table.GetCount(), 1u);
}

namespace {

// Captures the log for each test so BoxShown can tell whether the corrupt-image error box was
// reported.
class StringTableLoad : public ::testing::Test {
protected:
    std::string Log() const { return m_Log.Text(); }
    bool BoxShown() const { return Log().find(kBoxText) != std::string::npos; }

    zqtest::LogCapture m_Log;
};

} // namespace

TEST_F(StringTableLoad, FromXmlWhenThereIsNoImage)
{
    zqtest::ScopedPack pack({{"properties/strings.xml", kStringsXml}});
    CStringTable table;
    table.Load();
    // With no image in the pack the table builds its block from the XML, decoding entities along
    // the way.
    EXPECT_TRUE(table.IsBuilt());
    EXPECT_STREQ(table.GetString(12), L"twelve");
    EXPECT_EQ(zq::misc::WideToUtf8(table.GetString(5)), "five & <more>");
    EXPECT_FALSE(BoxShown());
}

TEST_F(StringTableLoad, FromEitherImage)
{
    const std::string image = BuiltImage();
    const struct {
        const char* path;
        std::string bytes;
    } cases[] = {
        {"properties/strings.bindump", WithTag(image, CStringTableImage::kTagBindump)},
        {"properties/strings.xml.bin_utf16le", image},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The XML says otherwise, so a string read from it would show.
        zqtest::ScopedPack pack({{c.path, c.bytes}, {"properties/strings.xml", std::string(kDeclaration) + "<s id=\"7\">xml</s>"}});
        CStringTable table;
        table.Load();
        // IsBuilt is false when the block came from an image, and that block holds the image's
        // bytes unchanged.
        EXPECT_FALSE(table.IsBuilt());
        EXPECT_EQ(Bytes(table.GetBlock()), c.bytes);
        EXPECT_STREQ(table.GetString(7), L"seven");
        EXPECT_STREQ(table.GetString(0), L"zero");
    }
    EXPECT_FALSE(BoxShown());
}

TEST_F(StringTableLoad, BindumpComesFirst)
{
    CStringTable other;
    TableOf(other, std::string(kDeclaration) + "<s id=\"7\">from the 16-bit image</s>");
    // The two images disagree on id 7, so the result shows which one Load took.
    zqtest::ScopedPack pack({
        {"properties/strings.bindump", WithTag(BuiltImage(), CStringTableImage::kTagBindump)},
        {"properties/strings.xml.bin_utf16le", Bytes(other.GetBlock())},
    });
    CStringTable table;
    table.Load();
    EXPECT_STREQ(table.GetString(7), L"seven");
}

TEST_F(StringTableLoad, DamagedImagesAreRefusedLikeAWrongTagAndTheXmlIsUsed)
{
    const std::string image = BuiltImage();
    const std::string bindump = WithTag(image, CStringTableImage::kTagBindump);
    // Each case breaks one thing: a tag belonging to the other file name, a cut header, a missing
    // last byte or last terminator, two extra bytes, an entry count of 0x7FFFFFFF, or a first text
    // offset of 3, which lies inside the header.
    const struct {
        const char* path;
        std::string bytes;
    } cases[] = {
        {"properties/strings.bindump", image},          // the tag of the other name
        {"properties/strings.xml.bin_utf16le", bindump}, // likewise
        {"properties/strings.bindump", bindump.substr(0, 6)},
        {"properties/strings.bindump", bindump.substr(0, bindump.size() - 1)},
        {"properties/strings.xml.bin_utf16le", image.substr(0, image.size() - 2)},
        {"properties/strings.xml.bin_utf16le", image + std::string(2, 'x')},
        {"properties/strings.xml.bin_utf16le", image.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F") + image.substr(8)},
        {"properties/strings.bindump", bindump.substr(0, 12) + std::string("\x03\x00\x00\x00", 4) + bindump.substr(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " of " + std::to_string(c.bytes.size()) + " bytes");
        zqtest::LogCapture log;
        zqtest::ScopedPack pack({{c.path, c.bytes}, {"properties/strings.xml", std::string(kDeclaration) + "<s id=\"7\">xml</s>"}});
        CStringTable table;
        table.Load();
        // A refused image falls back to the XML, and the log holds both the error box and the
        // refusal line.
        EXPECT_TRUE(table.IsBuilt());
        EXPECT_STREQ(table.GetString(7), L"xml");
        const std::string text = log.Text();
        EXPECT_NE(text.find(std::string("caption: Error\nmessage: ") + kBoxText), std::string::npos) << text;
        EXPECT_NE(text.find("String table image refused"), std::string::npos);
    }
}

TEST_F(StringTableLoad, NothingToLoadLeavesTheTableEmpty)
{
    zqtest::ScopedPack pack({});
    CStringTable table;
    table.Load();
    // With neither an image nor an XML file the table stays unloaded and the failure is logged.
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_STREQ(table.GetString(1), L"String \"$1\" has not found!");
    EXPECT_NE(Log().find("[StringTable][3]: Failed to load StringTable data"), std::string::npos) << Log();
}

TEST_F(StringTableLoad, LooseFilesServeWithoutAPack)
{
    zqtest::ScopedPack pack({});
    // The pack holds nothing, so the image exists only as a loose file under the same path.
    pack.WriteLoose("properties/strings.xml.bin_utf16le", BuiltImage());
    CStringTable table;
    table.Load();
    EXPECT_STREQ(table.GetString(12), L"twelve");
}

namespace {

// Runs the body with the current folder inside a temporary one.
class InFolder {
public:
    // m_Dir is declared first, so the temporary folder exists before the current folder is saved
    // into m_Previous and switched to it.
    InFolder()
    {
        EXPECT_TRUE(zq::core::GetCurrentDirectoryPath(m_Previous));
        EXPECT_TRUE(zq::core::SetCurrentDirectoryPath(zq::misc::Utf8ToWide(m_Dir.Path())));
    }
    // The destructor body runs before m_Dir is destroyed, so the old folder becomes current again
    // while the temporary one still exists.
    ~InFolder() { zq::core::SetCurrentDirectoryPath(m_Previous); }
    std::string Read(const char* name) const { return zqtest::ReadFile(m_Dir.File(name)); }

private:
    zqtest::TempDir m_Dir;
    std::wstring m_Previous;
};

} // namespace

TEST_F(StringTableLoad, ImagesSavedFromXmlLoadBackTheSame)
{
    // The strings include a character outside the 16-bit range, a negative id, an empty text and
    // the largest int, and all of them must survive a save and a load.
    const std::string xml = std::string(kDeclaration)
                            + "<r><s id=\"40\">caf\xC3\xA9 \xF0\x9F\x8E\xB2</s><s id=\"-2\">minus</s><s id=\"3\"></s>"
                              "<s id=\"2147483647\">max</s></r>";
    CStringTable built;
    TableOf(built, xml);
    std::string utf16;
    std::string utf32;
    {
        InFolder folder;
        // SaveBinaryImages writes both files into the current folder, which is the temporary one
        // here.
        ASSERT_TRUE(built.SaveBinaryImages());
        utf16 = folder.Read("strings.xml.bin_utf16le");
        utf32 = folder.Read("strings.xml.bin_utf32le");
    }
    EXPECT_EQ(utf16, Bytes(built.GetBlock()));
    std::vector<uint8_t> expected32;
    // The 32-bit file must equal what ToUtf32 makes of the 16-bit block.
    ASSERT_TRUE(CStringTableImage::ToUtf32(built.GetBlock().data(), built.GetBlock().size(), expected32));
    EXPECT_EQ(utf32, Bytes(expected32));

    zqtest::ScopedPack pack({{"properties/strings.xml.bin_utf16le", utf16}});
    CStringTable loaded;
    loaded.Load();
    // The table is loaded from the saved image rather than rebuilt, yet it matches byte for byte
    // and string for string.
    EXPECT_FALSE(loaded.IsBuilt());
    EXPECT_EQ(loaded.GetBlock(), built.GetBlock());
    ASSERT_EQ(loaded.GetCount(), 4u);
    for (int id : {40, -2, 3, 2147483647})
        EXPECT_STREQ(loaded.GetString(id), built.GetString(id)) << id;
    EXPECT_STREQ(loaded.GetString(40), L"caf\u00E9 \U0001F3B2");
}

TEST_F(StringTableLoad, ASavedBindumpKeepsItsTagAndServesOnlyUnderItsOwnName)
{
    const std::string bindump = WithTag(BuiltImage(), CStringTableImage::kTagBindump);
    std::string saved;
    {
        zqtest::ScopedPack pack({{"properties/strings.bindump", bindump}});
        CStringTable table;
        table.Load();
        InFolder folder;
        ASSERT_TRUE(table.SaveBinaryImages());
        saved = folder.Read("strings.xml.bin_utf16le");
    }
    // A table taken from a bindump saves its block exactly as it came, bindump tag included, under
    // the 16-bit image's name.
    EXPECT_EQ(saved, bindump);

    zqtest::ScopedPack pack({{"properties/strings.xml.bin_utf16le", saved}});
    CStringTable table;
    table.Load();
    // Under that name the bindump tag is refused, and with no XML nothing loads; the error box is
    // still reported.
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_TRUE(BoxShown());
}

namespace {

// Runs the function at the table's hook between taking the lent bytes and checking them, while it
// lives.
class TakenHook {
public:
    // The hook is set through a static call, so it applies to whichever table loads while this
    // object lives; the destructor clears it.
    explicit TakenHook(std::function<void()> hook) { CStringTable::SetTakenHookForTests(std::move(hook)); }
    ~TakenHook() { CStringTable::SetTakenHookForTests(nullptr); }
};

} // namespace

// game.pack rewritten in place while the table is taken from it: the image's entry count changes
// right after the table took the bytes, between the true count and one short of it. What the table
// keeps is the bytes it checked: an image taken whole holds every string, one taken damaged is
// refused (the XML is used), whatever the pack says by then.
TEST(StringTable, AnImageRewrittenWhileItIsTakenIsCheckedAsCopied)
{
    const std::string image = WithTag(BuiltImage(), CStringTableImage::kTagBindump);
    // The true entry count, read as a little-endian 32-bit value at offset 4.
    const uint32_t count = CStringTableImage::Get32(reinterpret_cast<const uint8_t*>(image.data()) + 4);
    // Being one entry short is the damage here, the same case the image tests refuse as a count
    // too small for the texts.
    const struct {
        uint32_t taken;   // the count in the pack as the table takes the bytes
        uint32_t written; // the count written over it right after
        bool whole;
    } cases[] = {
        {count, count - 1, true},
        {count - 1, count, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taken) + " rewritten to " + std::to_string(c.written));
        zqtest::LogCapture log;
        std::string bytes = image;
        bytes.replace(4, 4, zqtest::Le32(c.taken));
        const std::string xml = std::string(kDeclaration) + "<s id=\"7\">xml</s>";
        zqtest::ScopedPack pack({{"properties/strings.bindump", bytes}, {"properties/strings.xml", xml}});
        int rewrites = 0;
        const TakenHook hook([&] {
            // Overwrites the count in the pack file right after the table took the bytes.
            pack.RewriteFile("properties/strings.bindump", 4, zqtest::Le32(c.written));
            ++rewrites;
        });
        CStringTable table;
        table.Load();
        // A single rewrite shows the hook ran exactly once during the load.
        EXPECT_EQ(rewrites, 1);
        // IsBuilt tells which path was taken: false when the checked copy was kept, true for the
        // XML fallback.
        EXPECT_EQ(table.IsBuilt(), !c.whole) << log.Text();
        if (c.whole) {
            EXPECT_EQ(Bytes(table.GetBlock()), image);
            EXPECT_EQ(table.GetCount(), count);
            EXPECT_STREQ(table.GetString(12), L"twelve");
            EXPECT_STREQ(table.GetString(0), L"zero");
        } else {
            EXPECT_STREQ(table.GetString(7), L"xml");
            EXPECT_TRUE(log.Contains("String table image refused")) << log.Text();
        }
    }
}
