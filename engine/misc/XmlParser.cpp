#include "engine/misc/XmlParser.h"

#include "engine/core/Log.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace zq::misc {

namespace {

struct NameTable {
    bool is[256] = {};
    constexpr NameTable()
    {
        for (int c = '0'; c <= '9'; ++c)
            is[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            is[c] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            is[c] = true;
        is[static_cast<unsigned char>('_')] = true;
    }
};

constexpr NameTable kNames;

inline bool IsName(char c)
{
    return kNames.is[static_cast<unsigned char>(c)];
}

// Hexadecimal digit of a character reference (upper case only), or -1.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWith(const char* p, const char* end, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

bool Contains(const char* text, size_t length, const char* needle)
{
    return memmem(text, length, needle, std::strlen(needle)) != nullptr;
}

struct Entity {
    const char* text;
    size_t length;
    char value;
};

constexpr Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// Length of the entity or character reference at p (an '&'), with its character in value; 0 when
// none of the known forms follows.
size_t Reference(const char* p, const char* end, unsigned& value)
{
    const size_t rest = static_cast<size_t>(end - p);
    for (const Entity& e : kEntities) {
        if (rest >= e.length && std::memcmp(p, e.text, e.length) == 0) {
            value = static_cast<unsigned char>(e.value);
            return e.length;
        }
    }
    const int high = rest >= 5 && p[1] == '#' && p[2] == 'x' ? HexDigit(p[3]) : -1;
    if (high >= 0 && p[4] == ';') {
        value = static_cast<unsigned>(high);
        return 5;
    }
    const int low = high >= 0 && rest >= 6 ? HexDigit(p[4]) : -1;
    if (low >= 0 && p[5] == ';') {
        value = static_cast<unsigned>(high * 16 + low);
        return 6;
    }
    return 0;
}

// The reason of the last refusal on this thread, for callers that report it themselves.
thread_local std::string g_LastError;

bool Refuse(std::string reason)
{
    diag::CLog::Instance().Print("xml", diag::LogError, "%s", reason.c_str());
    g_LastError = std::move(reason);
    return false;
}

class Parser {
public:
    Parser(const char* buffer, size_t length, void* user)
        : m_Begin(buffer), m_End(buffer + length), m_User(user)
    {
        std::memset(m_Records, 0, sizeof(m_Records));
    }

    CXmlParser::ElementStart m_ElementStart = nullptr;
    CXmlParser::Attribute m_Attribute = nullptr;
    CXmlParser::AttributesDone m_AttributesDone = nullptr;
    CXmlParser::ElementEnd m_ElementEnd = nullptr;
    CXmlParser::Text m_Text = nullptr;

    bool Run();

private:
    bool Fail(const char* at, const char* reason)
    {
        return Refuse("XML rejected at byte " + std::to_string(at - m_Begin) + ": " + reason);
    }

    bool Declaration();
    bool Markup(const char* lt);
    bool StartTag();
    bool Attribute(const char*& p);
    bool CloseTag(const char* lt);
    bool Comment();
    // Decodes the entities of [text, text + length) into the scratch area; null after a log line when
    // an '&' starts none of the known forms.
    const char* Decode(const char* text, size_t length, size_t& decodedLength);
    // Character data is checked whether or not a callback asked for it, so that a file is accepted
    // or refused the same way by every reader.
    bool CheckReferences(const char* text, const char* end);

    const char* const m_Begin;
    const char* const m_End;
    const char* m_At = nullptr;
    void* const m_User;
    bool m_Utf8 = false;
    int m_Depth = 0;
    XmlElementRecord m_Records[CXmlParser::kMaxDepth];
    std::vector<char> m_Scratch;
};

bool Parser::Declaration()
{
    const char* gt = static_cast<const char*>(std::memchr(m_Begin, '>', m_End - m_Begin));
    if (!gt)
        return Fail(m_End, "no tag in the text");
    const size_t declaration = gt - m_Begin + 1;
    if (declaration > CXmlParser::kMaxDeclaration)
        return Fail(gt, "the first tag is longer than 255 bytes");
    // A file that starts with its root element is told apart from one with a bad declaration: a
    // root with an xmlns attribute contains "xml" but is no declaration.
    const char* lt = m_Begin;
    if (StartsWith(lt, gt, "\xEF\xBB\xBF"))
        lt += 3;
    while (lt < gt && IsSpace(*lt))
        ++lt;
    if (lt + 1 < gt && *lt == '<' && IsName(lt[1]))
        return Fail(lt, "the text starts with an element, not with an XML declaration");
    if (!Contains(m_Begin, declaration, "xml"))
        return Fail(m_Begin, "the first tag is not an XML declaration");
    m_Utf8 = Contains(m_Begin, declaration, "utf-8") || Contains(m_Begin, declaration, "UTF-8");
    m_At = gt + 1;
    return true;
}

bool Parser::Run()
{
    if (!Declaration())
        return false;
    for (;;) {
        const char* lt = static_cast<const char*>(std::memchr(m_At, '<', m_End - m_At));
        if (!CheckReferences(m_At, lt ? lt : m_End))
            return false;
        if (!lt)
            break;
        m_At = lt + 1;
        if (m_At < m_End && *m_At == '/') {
            if (!CloseTag(lt))
                return false;
            continue;
        }
        // Mixed content and elements holding comments report no text.
        if (m_Depth > 0)
            m_Records[m_Depth - 1].text = nullptr;
        if (!Markup(lt))
            return false;
    }
    if (m_Depth != 0)
        return Fail(m_End, "elements are still open at the end of the text");
    return true;
}

// A comment or a start tag; the declarations, CDATA sections and processing instructions of full
// XML are refused rather than read as elements.
bool Parser::Markup(const char* lt)
{
    if (StartsWith(m_At, m_End, "!--"))
        return Comment();
    if (StartsWith(m_At, m_End, "![CDATA["))
        return Fail(lt, "CDATA sections are not read");
    if (m_At < m_End && *m_At == '!')
        return Fail(lt, "DOCTYPE and other declarations are not read");
    if (m_At < m_End && *m_At == '?')
        return Fail(lt, "processing instructions are not read after the declaration");
    if (m_At == m_End)
        return Fail(lt, "unterminated tag");
    if (!IsName(*m_At))
        return Fail(m_At, "'<' is not followed by an element name");
    return StartTag();
}

bool Parser::Comment()
{
    static const char kEnd[] = "-->";
    const char* from = m_At + 3;
    const void* end = memmem(from, m_End - from, kEnd, 3);
    if (!end)
        return Fail(m_At - 1, "unterminated comment");
    m_At = static_cast<const char*>(end) + 3;
    return true;
}

bool Parser::CloseTag(const char* lt)
{
    if (m_Depth == 0)
        return Fail(lt, "closing tag without an open element");
    const char* from = lt + 2;
    const char* gt = static_cast<const char*>(std::memchr(from, '>', m_End - from));
    if (!gt)
        return Fail(lt, "unterminated closing tag");

    --m_Depth;
    XmlElementRecord& record = m_Records[m_Depth];
    if (record.text && *from != '>')
        record.textLength = static_cast<int>(lt - record.text);
    if (m_Text && record.text) {
        const size_t length = static_cast<size_t>(record.textLength);
        if (std::memchr(record.text, '&', length)) {
            size_t decodedLength = 0;
            const char* decoded = Decode(record.text, length, decodedLength);
            if (!decoded)
                return false;
            const char* raw = record.text;
            record.text = decoded;
            record.textLength = static_cast<int>(decodedLength);
            m_Text(m_User, m_Records, m_Depth, m_Utf8);
            record.text = raw;
            record.textLength = static_cast<int>(length);
        } else {
            m_Text(m_User, m_Records, m_Depth, m_Utf8);
        }
    }
    if (m_ElementEnd)
        m_ElementEnd(m_User, m_Records, m_Depth);
    m_At = gt + 1;
    return true;
}

bool Parser::StartTag()
{
    const char* const lt = m_At - 1;
    if (m_Depth >= CXmlParser::kMaxDepth)
        return Fail(lt, "elements nested deeper than 64");
    const char* p = m_At;
    const char* name = p;
    while (p < m_End && IsName(*p))
        ++p;
    if (p == m_End)
        return Fail(lt, "unterminated tag");

    XmlElementRecord& record = m_Records[m_Depth];
    record.name = name;
    record.nameLength = static_cast<int>(p - name);
    if (m_ElementStart)
        m_ElementStart(m_User, m_Records, m_Depth);

    for (;;) {
        while (p < m_End && IsSpace(*p))
            ++p;
        if (p == m_End)
            return Fail(lt, "unterminated tag");
        if (*p == '/' || *p == '>')
            break;
        // Anything else would be read as part of a name or a value it does not belong to (a name
        // like "ns:a" would lose the rest of the tag).
        if (!IsName(*p))
            return Fail(p, "unexpected character in a tag");
        if (!Attribute(p))
            return false;
    }

    if (m_AttributesDone)
        m_AttributesDone(m_User, m_Records, m_Depth);
    if (*p == '/') {
        if (p + 1 == m_End)
            return Fail(lt, "unterminated tag");
        if (p[1] != '>')
            return Fail(p, "'/' is not followed by '>'");
        m_At = p + 2;
        if (m_ElementEnd)
            m_ElementEnd(m_User, m_Records, m_Depth);
        return true;
    }
    // '>': the element's text starts behind it.
    record.text = p + 1;
    record.textLength = 0;
    ++m_Depth;
    if (m_Depth < CXmlParser::kMaxDepth)
        m_Records[m_Depth].text = nullptr;
    m_At = p + 1;
    return true;
}

// name = "value" or name = 'value', spaces allowed around '='; p is left behind the closing quote.
bool Parser::Attribute(const char*& p)
{
    const char* const lt = m_At - 1;
    const char* const name = p;
    while (p < m_End && IsName(*p))
        ++p;
    const char* const nameEnd = p;
    while (p < m_End && IsSpace(*p))
        ++p;
    if (p == m_End)
        return Fail(lt, "unterminated tag");
    if (*p != '=')
        return Fail(p, "an attribute name is not followed by '='");
    ++p;
    while (p < m_End && IsSpace(*p))
        ++p;
    if (p == m_End)
        return Fail(lt, "unterminated tag");
    if (*p != '"' && *p != '\'')
        return Fail(p, "an attribute value is not quoted");
    const char* const value = p + 1;
    const char* close = static_cast<const char*>(std::memchr(value, *p, m_End - value));
    if (!close)
        return Fail(p, "unterminated quoted value");
    p = close + 1;
    const size_t length = static_cast<size_t>(close - value);
    const bool hasReference = std::memchr(value, '&', length) != nullptr;
    if (!m_Attribute)
        return !hasReference || CheckReferences(value, close);
    const XmlSlice attributeName{name, static_cast<int>(nameEnd - name)};
    if (!hasReference) {
        m_Attribute(m_User, m_Records, m_Depth, attributeName, XmlSlice{value, static_cast<int>(length)}, m_Utf8);
        return true;
    }
    size_t decodedLength = 0;
    const char* decoded = Decode(value, length, decodedLength);
    if (!decoded)
        return false;
    m_Attribute(m_User, m_Records, m_Depth, attributeName, XmlSlice{decoded, static_cast<int>(decodedLength)}, m_Utf8);
    return true;
}

const char* Parser::Decode(const char* text, size_t length, size_t& decodedLength)
{
    // Every reference is at least as long as its character's UTF-8 bytes, so the copy never grows.
    if (m_Scratch.size() < length + 1)
        m_Scratch.resize(length + 1);
    char* out = m_Scratch.data();
    const char* p = text;
    const char* const end = text + length;
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', end - p));
        if (!amp) {
            std::memcpy(out, p, end - p);
            out += end - p;
            break;
        }
        std::memcpy(out, p, amp - p);
        out += amp - p;
        p = amp;
        unsigned value = 0;
        const size_t n = Reference(p, end, value);
        if (n == 0) {
            Fail(p, "unrecognised entity or character reference");
            return nullptr;
        }
        // The files are UTF-8: a character from 0x80 up is written as its two UTF-8 bytes, not as a
        // lone byte that no UTF-8 reader would take.
        if (value >= 0x80) {
            *out++ = static_cast<char>(0xC0 | (value >> 6));
            *out++ = static_cast<char>(0x80 | (value & 0x3F));
        } else {
            *out++ = static_cast<char>(value);
        }
        p += n;
    }
    *out = '\0';
    decodedLength = static_cast<size_t>(out - m_Scratch.data());
    return m_Scratch.data();
}

bool Parser::CheckReferences(const char* text, const char* end)
{
    for (const char* p = text; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '&', end - p));
        if (!p)
            return true;
        unsigned value = 0;
        if (Reference(p, end, value) == 0)
            return Fail(p, "unrecognised entity or character reference");
    }
    return true;
}

} // namespace

const std::string& CXmlParser::GetLastError()
{
    return g_LastError;
}

bool CXmlParser::Parse(const char* buffer, size_t length, void* user, ElementStart elementStart,
                       Attribute attribute, AttributesDone attributesDone, ElementEnd elementEnd, Text text)
{
    g_LastError.clear();
    if (!buffer)
        length = 0;
    if (length > static_cast<size_t>(INT_MAX)) {
        return Refuse("XML rejected: " + std::to_string(length) + " bytes is too long");
    }
    Parser parser(buffer ? buffer : "", length, user);
    parser.m_ElementStart = elementStart;
    parser.m_Attribute = attribute;
    parser.m_AttributesDone = attributesDone;
    parser.m_ElementEnd = elementEnd;
    parser.m_Text = text;
    return parser.Run();
}

} // namespace zq::misc
