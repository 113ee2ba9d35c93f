/*
 * Tests that CXmlWriter, filled through scoped CXmlElement objects, builds byte-exact text in
 * fixed-size blocks. It also checks that the text parses back through CXmlParser with values
 * unchanged, and that saving goes through the atomic file layer. Disk failures are injected with
 * ScopedDiskCalls, and they must leave the old file and no temporary file. The fixture opens the
 * engine log inside the temporary folder, so dropped attributes and failed saves can be found as
 * log lines afterwards.
 */
#include "engine/misc/XmlWriter.h"

#include "engine/core/Log.h"
#include "engine/graphics/Color.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlParser.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlValueText.h"
#include "engine/platform/sys/AtomicFile.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using zq::misc::CXmlElement;
using zq::misc::CXmlParser;
using zq::misc::CXmlWriter;
using zq::misc::XmlElementRecord;
using zq::misc::XmlSlice;

namespace {

// A writer built with true starts its text with this line; for writers built with false, the tests
// prepend it themselves before parsing.
const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Fails the calling test if GetText reports false, but still returns whatever text it got.
std::string Text(const CXmlWriter& w)
{
    std::string text;
    EXPECT_TRUE(w.GetText(text));
    return text;
}

// The document read back through the engine's parser: "element(name=value ...)" per element, in
// document order, with the nesting depth in front.
struct ReadBack {
    // For each element, its depth digit and name, then the name of each of its attributes, each
    // followed by a space.
    std::string tree;
    // Attribute values in document order, kept apart from the tree so they can be compared
    // exactly, NUL bytes included.
    std::vector<std::string> values;

    // The parser passes the record array and the current depth; r[d] is the element just started.
    static void Start(void* u, XmlElementRecord* r, int d)
    {
        static_cast<ReadBack*>(u)->tree += std::to_string(d) + std::string(r[d].name, r[d].nameLength) + " ";
    }
    static void Attribute(void* u, XmlElementRecord*, int, const XmlSlice& n, const XmlSlice& v, bool)
    {
        ReadBack& self = *static_cast<ReadBack*>(u);
        self.tree += std::string(n.data, n.length) + " ";
        self.values.emplace_back(v.data, v.length);
    }

    bool Parse(const std::string& xml)
    {
        return CXmlParser::Parse(xml.data(), xml.size(), this, Start, Attribute, nullptr, nullptr, nullptr);
    }
};

class XmlWriterTest : public ::testing::Test {
protected:
    // TearDown closes the log before the fixture's members are destroyed, so the log file inside
    // m_Dir is closed first.
    void SetUp() override { zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_Dir.File("log.zqlog"))); }
    void TearDown() override
    {
        zq::diag::CLog::Instance().Close();
    }

    // Reads the whole log file again on each call, so it holds every line written up to that
    // point.
    std::string Log() const { return zqtest::ReadFile(m_Dir.File("log.zqlog")); }
    std::wstring Path(const std::string& name) const { return zq::misc::Utf8ToWide(m_Dir.File(name)); }

    zqtest::TempDir m_Dir;
};

} // namespace

TEST_F(XmlWriterTest, TextIsByteExact)
{
    struct Case {
        const char* what;
        void (*build)(CXmlWriter&);
        bool declaration;
        std::string text;
    };
    // Each case builds in a writer of its own; an element's text is finished when its CXmlElement
    // leaves the lambda's scope. An element with children ends its start tag with " >", and one
    // without ends as " />".
    const Case cases[] = {
        {"declaration and attributes",
         [](CXmlWriter& w) {
             CXmlElement e(w, "e");
             e.Attr("a", 1);
             e.Attr("b", "x");
         },
         true, kUtf8Decl + "<e a=\"1\" b=\"x\" />\n"},
        {"a child closes the start tag; the end tag follows",
         [](CXmlWriter& w) {
             CXmlElement p(w, "p");
             CXmlElement c(p, "c");
         },
         false, "<p >\n<c />\n</p>\n"},
        {"nesting, attributes before children, siblings",
         [](CXmlWriter& w) {
             CXmlElement root(w, "options");
             root.Attr("version", 3);
             {
                 CXmlElement sound(root, "sound");
                 sound.Attr("volume", 0.5f);
                 sound.Attr("muted", false);
             }
             CXmlElement video(root, "video");
             video.Attr("full_screen", true);
             video.Attr("gamma", 2.0f);
             // Locals are destroyed in reverse order (mode, then video, then root), so the end
             // tags nest correctly.
             CXmlElement mode(video, "mode");
         },
         true,
         kUtf8Decl + "<options version=\"3\" >\n<sound volume=\"0.500\" muted=\"false\" />\n"
                 "<video full_screen=\"true\" gamma=\"2\" >\n<mode />\n</video>\n</options>\n"},
        {"value texts and colours",
         [](CXmlWriter& w) {
             CXmlElement e(w, "e");
             e.Attr("f", -0.25f);
             e.Attr("g", 0.0001f);
             e.Attr("pos", zq::misc::VectorToText(zq::misc::Vector<float>(3.5f, 2.0f)));
             e.Attr("white", zq::misc::ColorToText(zq::graphics::Color(255, 255, 255, 255)));
             e.Attr("black", zq::misc::ColorToText(zq::graphics::Color(128, 0, 0, 0)));
         },
         false, "<e f=\"-0.250\" g=\"0.000\" pos=\"3.500 2\" white=\"-1\" black=\"-2147483648\" />\n"},
        {"flush twice writes the end once",
         [](CXmlWriter& w) {
             CXmlElement e(w, "e");
             e.Flush();
             e.Flush();
         },
         false, "<e />\n"},
        {"wide values are escaped UTF-8; narrow ones are written as they are",
         [](CXmlWriter& w) {
             CXmlElement e(w, "e");
             // A wide string goes through WideToXmlText, while the narrow "&amp;" is copied as is
             // and not escaped twice. Narrow text that a user typed has to go through AttrEscaped
             // instead.
             e.Attr("w", std::wstring(L"a<b\t\u00E9"));
             e.Attr("l", L"\"q\"");
             e.Attr("n", "&amp;");
         },
         false, "<e w=\"a&lt;b&#x09;\xC3\xA9\" l=\"&quot;q&quot;\" n=\"&amp;\" />\n"},
    };
    for (const Case& c : cases) {
        CXmlWriter w(c.declaration);
        c.build(w);
        EXPECT_EQ(Text(w), c.text) << c.what;
        // The parse also checks that the byte-exact text is well-formed XML.
        EXPECT_TRUE(ReadBack().Parse(c.declaration ? c.text : kUtf8Decl + c.text)) << c.what;
    }
}

TEST_F(XmlWriterTest, WriteTakesLengthOrNul)
{
    CXmlWriter w(false);
    // With a length, only the first 3 bytes are taken; with -1, Write reads up to the NUL. The
    // wide overload escapes its text.
    w.Write("abcdef", 3);
    w.Write("xyz", -1);
    w.Write(L"<&>");
    EXPECT_EQ(Text(w), "abcxyz&lt;&amp;&gt;");
}

TEST_F(XmlWriterTest, AppendFillsBlocksExactly)
{
    CXmlWriter w(true);
    // The fill ends exactly at the end of the first block, so one more byte opens a second block.
    // The big write of kBlockSize + 7 bytes then fills the kBlockSize - 1 bytes left in block two
    // and puts the last 8 bytes in block three.
    const size_t free = CXmlWriter::kBlockSize - kUtf8Decl.size();
    const std::string fill(free, 'f');
    w.Write(fill.data(), static_cast<int>(fill.size()));
    EXPECT_EQ(w.GetBlockCount(), 1u);
    EXPECT_EQ(w.GetSize(), CXmlWriter::kBlockSize);
    w.Write("x", 1);
    EXPECT_EQ(w.GetBlockCount(), 2u);
    // Text across three blocks comes back whole and in order.
    const std::string big(CXmlWriter::kBlockSize + 7, 'b');
    w.Write(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(w.GetBlockCount(), 3u);
    EXPECT_EQ(Text(w), kUtf8Decl + fill + "x" + big);
}

TEST_F(XmlWriterTest, AttributesAfterTheStartTagAreDropped)
{
    CXmlWriter w(true);
    {
        // Opening child c closes p's start tag, so the later p.Attr cannot be written. The same
        // holds for c.Attr after c.Flush. Each dropped attribute is logged, and the text keeps
        // only the elements.
        CXmlElement p(w, "p");
        CXmlElement c(p, "c");
        p.Attr("late", 1);
        c.Flush();
        c.Attr("later", "x");
    }
    EXPECT_EQ(Text(w), kUtf8Decl + "<p >\n<c />\n</p>\n");
    EXPECT_NE(Log().find("[xmlwriter][3]: Attribute \"late\" of \"p\" dropped"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Attribute \"later\" of \"c\" dropped"), std::string::npos);
}

TEST_F(XmlWriterTest, EscapedValuesReadBackUnchanged)
{
    // Everything a user could type: every ASCII byte (NUL included), both quotes, markup,
    // look-alike entities, and multi-byte characters.
    std::string typed;
    // Every byte from 0 to 127 is included, NUL among them, which has to survive as a character
    // reference.
    for (int c = 0; c < 128; ++c)
        typed += static_cast<char>(c);
    typed += "&amp; &#x41; &lt \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::vector<std::string> values = {typed, "", "a\"b'c", "</e><x y=\"", "\xC3\xA9t\xC3\xA9"};

    CXmlWriter w(true);
    {
        CXmlElement root(w, "profiles");
        for (const std::string& v : values) {
            CXmlElement p(root, "profile");
            p.AttrEscaped("name", v);
            // find returns npos when there is no NUL, and substr(0, npos) keeps the whole string,
            // so only values that hold a NUL are cut for the wide attribute.
            p.Attr("wide", zq::misc::Utf8ToWide(v.substr(0, v.find('\0'))));
        }
    }
    ReadBack r;
    ASSERT_TRUE(r.Parse(Text(w)));
    EXPECT_EQ(r.tree, "0profiles 1profile name wide 1profile name wide 1profile name wide 1profile name wide "
                      "1profile name wide ");
    ASSERT_EQ(r.values.size(), 2 * values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(r.values[2 * i], values[i]);
        EXPECT_EQ(r.values[2 * i + 1], values[i].substr(0, values[i].find('\0')));
    }

    // Ill-formed UTF-8 comes back repaired, never as a broken file.
    CXmlWriter bad(true);
    {
        CXmlElement e(bad, "e");
        // Each ill-formed byte, the lone 0xFF and the cut-off 0xC3, reads back as U+FFFD, and "<"
        // comes back unchanged.
        e.AttrEscaped("v", "\xFF<\xC3");
    }
    ReadBack rb;
    ASSERT_TRUE(rb.Parse(Text(bad)));
    EXPECT_EQ(rb.values, std::vector<std::string>{"\xEF\xBF\xBD<\xEF\xBF\xBD"});
}

TEST_F(XmlWriterTest, SaveWritesTheTextWithLineFeeds)
{
    CXmlWriter w(true);
    {
        CXmlElement p(w, "records");
        CXmlElement c(p, "record");
        c.Attr("score", 100);
    }
    const std::string path = m_Dir.File("records.xml");
    // The old file is longer than the new text, so if the save wrote over it in place without
    // truncating, its tail would be left in the file.
    ASSERT_TRUE(zqtest::WriteFile(path, "old records, much longer than the new text will be ......................"));
    EXPECT_TRUE(w.TrySaveToFile(Path("records.xml")));
    EXPECT_EQ(zqtest::ReadFile(path), Text(w));
    // Saving again writes the same text again.
    w.SaveToFile(Path("records.xml"));
    EXPECT_EQ(zqtest::ReadFile(path), Text(w));
    // Only two entries are left, so neither save left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.Path()), {}), 2);  // the file and the log
}

namespace {

// A disk that fills up after a few bytes.
ssize_t FullDisk(int fd, const void* data, size_t size)
{
    // This count lasts for the whole process. With each write capped at 16 bytes, three writes
    // bring it to 48, and from the fourth write on every call fails with ENOSPC.
    static size_t written = 0;
    if (size > 16)
        size = 16;
    if (written >= 40) {
        errno = ENOSPC;
        return -1;
    }
    written += size;
    return ::write(fd, data, size);
}

} // namespace

TEST_F(XmlWriterTest, FailedSaveKeepsTheOldFile)
{
    CXmlWriter w(true);
    {
        CXmlElement e(w, "options");
        e.Attr("volume", 80);
    }
    const std::string path = m_Dir.File("options.xml");
    const std::string old = kUtf8Decl + "<options volume=\"20\" />\n";
    ASSERT_TRUE(zqtest::WriteFile(path, old));

    {
        // The changed calls apply only inside this block; once fullDisk is destroyed, later saves
        // use the real disk again.
        zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
        calls.Write = FullDisk;
        zqtest::ScopedDiskCalls fullDisk(calls);
        EXPECT_FALSE(w.TrySaveToFile(Path("options.xml")));
    }
    EXPECT_EQ(zqtest::ReadFile(path), old);
    EXPECT_NE(Log().find("[xmlwriter][3]: Cannot save file (\"" + path + "\"): No space left on device"),
              std::string::npos)
        << Log();

    // A folder in the target's place cannot be replaced.
    std::filesystem::create_directory(m_Dir.File("saves.xml"));
    // A folder stands at the target's name, so the save fails and the folder stays where it is.
    EXPECT_FALSE(w.TrySaveToFile(Path("saves.xml")));
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("saves.xml")));
    // No temporary file is left behind in either case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.Path()), {}), 3);

    // A folder that does not exist gives the open failure line.
    const std::string missing = m_Dir.File("no/such/folder.xml");
    // SaveToFile returns nothing and only logs its failure, so the test checks the log line and
    // that no file was created.
    w.SaveToFile(zq::misc::Utf8ToWide(missing));
    EXPECT_NE(Log().find("[xmlwriter][3]: Cannot open file to save (\"" + missing + "\")"), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(missing));
}
