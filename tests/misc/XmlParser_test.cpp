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
         "S0:e A0:a=a & b A0:b=\\x0A A0:c=A A0:d=\\x07 A0:e=\\xFF D0 E0:e"},
        {kDecl + "<t>&lt;&gt;&amp;&quot;&apos;&#x9;</t>", "S0:t D0 T0:<>&\"'\\x09 E0:t"},
        {kDecl + "<t>&amp;lt;</t>", "S0:t D0 T0:&lt; E0:t"},
        // Either quote; the other one is plain text inside; markup characters inside values stay.
        {kDecl + "<e a='say \"hi\"' b=\"it's\" c=\"<>\"/>", "S0:e A0:a=say \"hi\" A0:b=it's A0:c=<> D0 E0:e"},
        // '-' ends a name, the rest up to the quote is skipped; a name without value takes the next one.
        {kDecl + "<e pos-x=\"1\"/>", "S0:e A0:pos=1 D0 E0:e"},
        {kDecl + "<e a b=\"2\"/>", "S0:e A0:a=2 D0 E0:e"},
        {kDecl + "<e  a = \"1\"\tb='2'  >x</e>", "S0:e A0:a=1 A0:b=2 D0 T0:x E0:e"},
        // A '/' not followed by '>' ends the whole parse successfully.
        {kDecl + "<a/x><b/>", "S0:a D0"},
        // The declaration may be anything that contains "xml" up to the first '>'.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n<a/>", "S0:a D0 E0:a"},
        {"<xmlish><a/>", "S0:a D0 E0:a"},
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

TEST_F(XmlParserTest, MalformedInputIsRefusedWithALogLine)
{
    struct Case {
        std::string xml;
        const char* reason;
        const char* events;  // what was delivered before the fault
    };
    const std::string longDecl = "<?xml" + std::string(250, ' ') + "?>";  // 257 bytes
    const Case cases[] = {
        {"", "no tag in the text", ""},
        {"<?xml version=\"1.0\"", "no tag in the text", ""},
        {"<root><a/></root>", "not an XML declaration", ""},
        {"<?XML?><a/>", "not an XML declaration", ""},
        {longDecl + "<a/>", "longer than 255 bytes", ""},
        {Nested(CXmlParser::kMaxDepth + 1), "nested deeper than 64", nullptr},
        {kDecl + "<a/></a>", "closing tag without an open element", "S0:a D0 E0:a"},
        {kDecl + "</a>", "closing tag without an open element", ""},
        {kDecl + "<a><b></b>", "still open", "S0:a D0 S1:b D1 T1: E1:b"},
        {kDecl + "<", "unterminated tag", ""},
        {kDecl + "<a", "unterminated tag", ""},
        {kDecl + "<a ", "unterminated tag", "S0:a"},
        {kDecl + "<a x=\"1\"", "unterminated tag", "S0:a A0:x=1"},
        {kDecl + "<a/", "unterminated tag", "S0:a D0"},
        {kDecl + "<a x/>", "unterminated tag", "S0:a"},
        {kDecl + "<a></a", "unterminated closing tag", "S0:a D0"},
        {kDecl + "<a x=\"1/>", "unterminated quoted value", "S0:a"},
        {kDecl + "<a x='1\"/>", "unterminated quoted value", "S0:a"},
        {kDecl + "<!-- x", "unterminated comment", ""},
        {kDecl + "<a><!-- -- ></a>", "unterminated comment", "S0:a D0"},
        {kDecl + "<!-->", "unterminated comment", ""},
        // Entities in reported values and texts must be complete and known.
        {kDecl + "<a x=\"&amp\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"a & b\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&nbsp;\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x4\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x41\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x0a;\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#10;\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a x=\"&#x100;\"/>", "unrecognised entity", "S0:a"},
        {kDecl + "<a>&lt</a>", "unrecognised entity", "S0:a D0"},
        {kDecl + "<a>x &#x</a>", "unrecognised entity", "S0:a D0"},
    };
    for (const Case& c : cases) {
        zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_Dir.File("log.zqlog")));
        Recorder r;
        EXPECT_FALSE(r.Parse(c.xml)) << c.xml;
        if (c.events) {
            EXPECT_EQ(r.events, c.events) << c.xml;
        }
        const std::string log = Log();
        EXPECT_NE(log.find("[xml][3]: XML rejected at byte "), std::string::npos) << c.xml << "\n" << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.xml << "\n" << log;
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
