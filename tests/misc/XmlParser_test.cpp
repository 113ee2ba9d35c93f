#include "engine/misc/XmlParser.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using zq::misc::CXmlParser;
using zq::misc::XmlElementRecord;
using zq::misc::XmlSlice;

namespace {

// Shows bytes outside printable ASCII as \xNN so that expected event texts stay readable.
std::string Show(const char* p, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Every callback appends one event: S start, A attribute, D attributes done, T text, E end, each with
// the depth; attributes and text carry '*' when the UTF-8 flag is set.
struct Recorder {
    std::string events;

    void Add(const std::string& e) { events += events.empty() ? e : " " + e; }
    static std::string Name(const XmlElementRecord& r) { return std::string(r.name, r.nameLength); }

    static void Start(void* u, XmlElementRecord* r, int d)
    {
        static_cast<Recorder*>(u)->Add("S" + std::to_string(d) + ":" + Name(r[d]));
    }
    static void Attribute(void* u, XmlElementRecord*, int d, const XmlSlice& n, const XmlSlice& v, bool utf8)
    {
        static_cast<Recorder*>(u)->Add("A" + std::to_string(d) + ":" + Show(n.data, n.length) + "="
                                       + Show(v.data, v.length) + (utf8 ? "*" : ""));
    }
    static void Done(void* u, XmlElementRecord*, int d) { static_cast<Recorder*>(u)->Add("D" + std::to_string(d)); }
    static void End(void* u, XmlElementRecord* r, int d)
    {
        static_cast<Recorder*>(u)->Add("E" + std::to_string(d) + ":" + Name(r[d]));
    }
    static void Text(void* u, XmlElementRecord* r, int d, bool utf8)
    {
        static_cast<Recorder*>(u)->Add("T" + std::to_string(d) + ":" + Show(r[d].text, r[d].textLength) + (utf8 ? "*" : ""));
    }

    bool Parse(const std::string& xml)
    {
        return CXmlParser::Parse(xml.data(), xml.size(), this, Start, Attribute, Done, End, Text);
    }
};

class XmlParserTest : public ::testing::Test {
protected:
    void SetUp() override { zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_Dir.File("log.zqlog"))); }
    void TearDown() override { zq::diag::CLog::Instance().Close(); }

    std::string Log() const { return zqtest::ReadFile(m_Dir.File("log.zqlog")); }

    zqtest::TempDir m_Dir;
};

const std::string kDecl = "<?xml version=\"1.0\"?>";

std::string Nested(int depth)
{
    std::string xml = kDecl;
    for (int i = 0; i < depth; ++i)
        xml += "<n>";
    for (int i = 0; i < depth; ++i)
        xml += "</n>";
    return xml;
}

} // namespace

TEST_F(XmlParserTest, WellFormedInputsGiveTheirEvents)
{
    struct Case {
        std::string xml;
        const char* events;
    };
    const Case cases[] = {
        {kDecl + "<a/>", "S0:a D0 E0:a"},
        {kDecl + "<a>hello</a>", "S0:a D0 T0:hello E0:a"},
        {kDecl + "<a></a>", "S0:a D0 T0: E0:a"},
        // Mixed content and comments inside an element suppress its text.
        {kDecl + "<a>x<b/>y</a>", "S0:a D0 S1:b D1 E1:b E0:a"},
        {kDecl + "<!-- c --><a><!-- c -->t</a><!-- c -->", "S0:a D0 E0:a"},
        {kDecl + "<a><b>in</b></a>", "S0:a D0 S1:b D1 T1:in E1:b E0:a"},
        {kDecl + "\r\n<a>\r\n<b x=\"1\"/>\r\n</a>\r\n", "S0:a D0 S1:b A1:x=1 D1 E1:b E0:a"},
        {kDecl + "<a/><b/>", "S0:a D0 E0:a S0:b D0 E0:b"},
        // Closing tag names are not compared with the open element.
        {kDecl + "<a></b>", "S0:a D0 T0: E0:a"},
        // Entities and one- or two-digit hexadecimal references, in values and text.
        {kDecl + "<e a=\"a &amp; b\" b=\"&#x0A;\" c=\"&#x41;\" d=\"&#x7;\" e=\"&#xFF;\"/>",
         "S0:e A0:a=a & b A0:b=\\x0A A0:c=A A0:d=\\x07 A0:e=\\xC3\\xBF D0 E0:e"},
        // References from 0x80 up become the character's UTF-8 bytes, not one raw byte.
        {kDecl + "<t>caf&#xE9; &#x80;</t>", "S0:t D0 T0:caf\\xC3\\xA9 \\xC2\\x80 E0:t"},
        {kDecl + "<t>&lt;&gt;&amp;&quot;&apos;&#x9;</t>", "S0:t D0 T0:<>&\"'\\x09 E0:t"},
        {kDecl + "<t>&amp;lt;</t>", "S0:t D0 T0:&lt; E0:t"},
        // Either quote; the other one is plain text inside; markup characters inside values stay.
        {kDecl + "<e a='say \"hi\"' b=\"it's\" c=\"<>\"/>", "S0:e A0:a=say \"hi\" A0:b=it's A0:c=<> D0 E0:e"},
        {kDecl + "<e  a = \"1\"\tb='2'  >x</e>", "S0:e A0:a=1 A0:b=2 D0 T0:x E0:e"},
        {kDecl + "<e\r\n a\n=\n'1'\n/>", "S0:e A0:a=1 D0 E0:e"},
        // The declaration may be anything that contains "xml" up to the first '>'.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n<a/>", "S0:a D0 E0:a"},
        {kDecl, ""},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_TRUE(r.Parse(c.xml)) << c.xml;
        EXPECT_EQ(r.events, c.events) << c.xml;
    }
}

TEST_F(XmlParserTest, DeclarationSetsTheUtf8Flag)
{
    struct Case {
        const char* declaration;
        bool utf8;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"utf8\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"Utf-8\"?>", false},
        {"<?xml version=\"1.0\"?>", false},
    };
    for (const Case& c : cases) {
        Recorder r;
        // The multi-byte character passes through unchanged in either mode.
        EXPECT_TRUE(r.Parse(std::string(c.declaration) + "<a v=\"\xC3\xA9\">t</a>"));
        const std::string flag = c.utf8 ? "*" : "";
        EXPECT_EQ(r.events, "S0:a A0:v=\\xC3\\xA9" + flag + " D0 T0:t" + flag + " E0:a") << c.declaration;
    }
}

TEST_F(XmlParserTest, SlicesPointIntoTheBufferUnlessDecoded)
{
    struct Seen {
        const char* raw = nullptr;
        const char* decoded = nullptr;
        char afterDecodedText = 'x';
    } seen;
    const std::string xml = kDecl + "<a r=\"plain\" d=\"&lt;\">&amp;</a>";
    const auto attribute = [](void* u, XmlElementRecord*, int, const XmlSlice& n, const XmlSlice& v, bool) {
        Seen& s = *static_cast<Seen*>(u);
        (n.data[0] == 'r' ? s.raw : s.decoded) = v.data;
    };
    const auto text = [](void* u, XmlElementRecord* r, int d, bool) {
        static_cast<Seen*>(u)->afterDecodedText = r[d].text[r[d].textLength];
    };
    ASSERT_TRUE(CXmlParser::Parse(xml.data(), xml.size(), &seen, nullptr, attribute, nullptr, nullptr, text));
    EXPECT_EQ(seen.raw, xml.data() + xml.find("plain"));
    EXPECT_TRUE(seen.decoded < xml.data() || seen.decoded >= xml.data() + xml.size());
    EXPECT_EQ(seen.afterDecodedText, '\0');
}

TEST_F(XmlParserTest, UserFieldsBelongToTheCallbacks)
{
    // Each element keeps its depth + 1 in its user slot; the end callback checks its own and its
    // parent's slot, so the parser must not have touched them in between.
    struct State {
        int slots[8] = {};
        std::string errors;
    } state;
    const auto start = [](void* u, XmlElementRecord* r, int d) {
        State& s = *static_cast<State*>(u);
        s.slots[d] = d + 1;
        r[d].userSlot = &s.slots[d];
        r[d].userText = nullptr;
        r[d].userTextLength = d;
    };
    const auto end = [](void* u, XmlElementRecord* r, int d) {
        State& s = *static_cast<State*>(u);
        if (r[d].userSlot != &s.slots[d] || r[d].userTextLength != d)
            s.errors += "own@" + std::to_string(d) + " ";
        if (d > 0 && r[d - 1].userSlot != &s.slots[d - 1])
            s.errors += "parent@" + std::to_string(d) + " ";
    };
    const std::string xml = kDecl + "<a x=\"1\"><b><c y=\"&amp;\">t</c><c/></b>u</a>";
    EXPECT_TRUE(CXmlParser::Parse(xml.data(), xml.size(), &state, start, nullptr, nullptr, end, nullptr));
    EXPECT_EQ(state.errors, "");
}

TEST_F(XmlParserTest, NestingUpToTheRecordsIsRead)
{
    Recorder r;
    EXPECT_TRUE(r.Parse(Nested(CXmlParser::kMaxDepth)));
    EXPECT_NE(r.events.find("S63:n D63 T63: E63:n"), std::string::npos);
    // The deepest element may still hold comments and text.
    const std::string xml = Nested(CXmlParser::kMaxDepth).insert(kDecl.size() + 3 * 64, "<!-- c -->x");
    EXPECT_TRUE(Recorder().Parse(xml));
}

TEST_F(XmlParserTest, MalformedInputIsRefusedAtItsOffset)
{
    struct Case {
        std::string xml;
        size_t offset;
        const char* reason;
        const char* events;  // what was delivered before the fault
    };
    const std::string longDecl = "<?xml" + std::string(250, ' ') + "?>";  // 257 bytes
    const size_t d = kDecl.size();
    const Case cases[] = {
        {"", 0, "no tag in the text", ""},
        {"<?xml version=\"1.0\"", 19, "no tag in the text", ""},
        {"<?XML?><a/>", 0, "not an XML declaration", ""},
        {longDecl + "<a/>", 256, "longer than 255 bytes", ""},
        // A root element is not taken for the declaration, even when its xmlns contains "xml".
        {"<root><a/></root>", 0, "starts with an element", ""},
        {"<root xmlns=\"http://example.com/ns\"><a/></root>", 0, "starts with an element", ""},
        {"\xEF\xBB\xBF\r\n<root xmlns=\"urn:x\"/>", 5, "starts with an element", ""},
        {"<xmlish><a/>", 0, "starts with an element", ""},
        {Nested(CXmlParser::kMaxDepth + 1), d + 64 * 3, "nested deeper than 64", nullptr},
        {kDecl + "<a/></a>", d + 4, "closing tag without an open element", "S0:a D0 E0:a"},
        {kDecl + "</a>", d, "closing tag without an open element", ""},
        {kDecl + "<a><b></b>", d + 10, "still open", "S0:a D0 S1:b D1 T1: E1:b"},
        {kDecl + "<", d, "unterminated tag", ""},
        {kDecl + "<a", d, "unterminated tag", ""},
        {kDecl + "<a ", d, "unterminated tag", "S0:a"},
        {kDecl + "<a x=\"1\"", d, "unterminated tag", "S0:a A0:x=1"},
        {kDecl + "<a x=", d, "unterminated tag", "S0:a"},
        {kDecl + "<a/", d, "unterminated tag", "S0:a D0"},
        {kDecl + "<a></a", d + 3, "unterminated closing tag", "S0:a D0"},
        {kDecl + "<a x=\"1/>", d + 5, "unterminated quoted value", "S0:a"},
        {kDecl + "<a x='1\"/>", d + 5, "unterminated quoted value", "S0:a"},
        {kDecl + "<!-- x", d, "unterminated comment", ""},
        {kDecl + "<a><!-- -- ></a>", d + 3, "unterminated comment", "S0:a D0"},
        {kDecl + "<!-->", d, "unterminated comment", ""},
        // Names of other XML writers: '-', ':' and '.' are not name characters, and the rest of such a
        // name must not swallow the tag up to some later quote.
        {kDecl + "<e pos-x=\"1\" y=\"2\"/>", d + 6, "not followed by '='", "S0:e"},
        {kDecl + "<e xml:lang=\"en\"/>", d + 6, "not followed by '='", "S0:e"},
        {kDecl + "<e a.b=\"1\"><f/></e>", d + 4, "not followed by '='", "S0:e"},
        {kDecl + "<e a b=\"2\"/>", d + 5, "not followed by '='", "S0:e"},
        {kDecl + "<a x/>", d + 4, "not followed by '='", "S0:a"},
        {kDecl + "<e a=1/>", d + 5, "value is not quoted", "S0:e"},
        {kDecl + "<ns:e a=\"1\"/>", d + 3, "unexpected character in a tag", "S0:ns"},
        {kDecl + "<e a=\"1\",b=\"2\"/>", d + 8, "unexpected character in a tag", "S0:e A0:a=1"},
        {kDecl + "< a/>", d + 1, "not followed by an element name", ""},
        {kDecl + "<a><-b/></a>", d + 4, "not followed by an element name", "S0:a D0"},
        // A '/' in a start tag must close it; it does not end the parse with elements open.
        {kDecl + "<a/x><b/>", d + 2, "'/' is not followed by '>'", "S0:a D0"},
        {kDecl + "<r><a/ ><b/></r>", d + 5, "'/' is not followed by '>'", "S0:r D0 S1:a D1"},
        // Markup of full XML that this reader does not read.
        {kDecl + "<!DOCTYPE r><r/>", d, "DOCTYPE", ""},
        {kDecl + "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", d, "DOCTYPE", ""},
        {kDecl + "<?xml-stylesheet href=\"a.xsl\"?><r/>", d, "processing instructions", ""},
        {kDecl + "<r><?pi x?></r>", d + 3, "processing instructions", "S0:r D0"},
        {kDecl + "<r><![CDATA[<a/>]]></r>", d + 3, "CDATA", "S0:r D0"},
        // Entities in values and character data must be complete and known.
        {kDecl + "<a x=\"&amp\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"a & b\"/>", d + 8, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&nbsp;\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x4\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x41\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x0a;\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#10;\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x100;\"/>", d + 6, "unrecognised entity", "S0:a"},
        {kDecl + "<a>&lt</a>", d + 3, "unrecognised entity", "S0:a D0"},
        {kDecl + "<a>x &#x</a>", d + 5, "unrecognised entity", "S0:a D0"},
        // Text that no callback reports is checked all the same.
        {kDecl + "<a>t &c<b/></a>", d + 5, "unrecognised entity", "S0:a D0"},
        {kDecl + "<a/> & ", d + 5, "unrecognised entity", "S0:a D0 E0:a"},
    };
    int run = 0;
    for (const Case& c : cases) {
        // Refused the same way whether the caller asks for every event or for none.
        for (const bool callbacks : {true, false}) {
            const std::string file = m_Dir.File("refused" + std::to_string(run++) + ".zqlog");
            zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(file));
            Recorder r;
            const bool ok = callbacks ? r.Parse(c.xml)
                                      : CXmlParser::Parse(c.xml.data(), c.xml.size(), nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr);
            EXPECT_FALSE(ok) << c.xml;
            if (callbacks && c.events) {
                EXPECT_EQ(r.events, c.events) << c.xml;
            }
            const std::string log = zqtest::ReadFile(file);
            const std::string line = "[xml][3]: XML rejected at byte " + std::to_string(c.offset) + ": ";
            const size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << c.xml << "\n" << log;
            if (at != std::string::npos) {
                EXPECT_NE(log.find(c.reason, at + line.size()), std::string::npos) << c.xml << "\n" << log;
            }
        }
    }
}

TEST_F(XmlParserTest, TheBufferEndIsTheEndEvenWithoutANul)
{
    // Every prefix of a document is a buffer of its own, copied so that any read past its end is a
    // fault the sanitizer build reports; no prefix may be accepted with an element left open.
    const std::string xml = kDecl + "<a x=\"1&amp;\" y='2'><!-- c --><b>t&#x41;</b><c/></a>";
    for (size_t n = 0; n <= xml.size(); ++n) {
        const std::unique_ptr<char[]> copy(new char[n ? n : 1]);
        std::memcpy(copy.get(), xml.data(), n);
        Recorder r;
        const bool ok = CXmlParser::Parse(copy.get(), n, &r, Recorder::Start, Recorder::Attribute, Recorder::Done,
                                          Recorder::End, Recorder::Text);
        EXPECT_EQ(ok, n == xml.size() || n == kDecl.size()) << n;
    }
}
