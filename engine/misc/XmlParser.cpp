#include "engine/misc/XmlParser.h"

#include "engine/core/Log.h"

#include <climits>
#include <cstring>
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
    enum class Step { Next, Stop, Fail };

    bool Fail(const char* at, const char* reason)
    {
        diag::CLog::Instance().Print("xml", diag::LogError, "XML rejected at byte %zu: %s",
                                     static_cast<size_t>(at - m_Begin), reason);
        return false;
    }

    Step StartTag();
    bool CloseTag(const char* lt);
    bool Comment();
    // Decodes the entities of [text, text + length) into the scratch area; null after a log line when
    // an '&' starts none of the known forms.
    const char* Decode(const char* text, size_t length, size_t& decodedLength);

    const char* const m_Begin;
    const char* const m_End;
    const char* m_At = nullptr;
    void* const m_User;
    bool m_Utf8 = false;
    int m_Depth = 0;
    XmlElementRecord m_Records[CXmlParser::kMaxDepth];
    std::vector<char> m_Scratch;
};

bool Parser::Run()
{
    const char* gt = static_cast<const char*>(std::memchr(m_Begin, '>', m_End - m_Begin));
    if (!gt)
        return Fail(m_End, "no tag in the text");
    const size_t declaration = gt - m_Begin + 1;
    if (declaration > CXmlParser::kMaxDeclaration)
        return Fail(gt, "the first tag is longer than 255 bytes");
    if (!Contains(m_Begin, declaration, "xml"))
        return Fail(m_Begin, "the first tag is not an XML declaration");
    m_Utf8 = Contains(m_Begin, declaration, "utf-8") || Contains(m_Begin, declaration, "UTF-8");

    m_At = gt + 1;
    for (;;) {
        const char* lt = static_cast<const char*>(std::memchr(m_At, '<', m_End - m_At));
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
        if (m_End - m_At >= 3 && m_At[0] == '!' && m_At[1] == '-' && m_At[2] == '-') {
            if (!Comment())
                return false;
            continue;
        }
        const Step step = StartTag();
        if (step == Step::Fail)
            return false;
        if (step == Step::Stop)
            return true;
    }
    if (m_Depth != 0)
        return Fail(m_End, "elements are still open at the end of the text");
    return true;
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

Parser::Step Parser::StartTag()
{
    const char* const lt = m_At - 1;
    if (m_Depth >= CXmlParser::kMaxDepth) {
        Fail(lt, "elements nested deeper than 64");
        return Step::Fail;
    }
    const char* p = m_At;
    while (p < m_End && !IsName(*p))
        ++p;
    const char* name = p;
    while (p < m_End && IsName(*p))
        ++p;
    if (p == m_End) {
        Fail(lt, "unterminated tag");
        return Step::Fail;
    }

    XmlElementRecord& record = m_Records[m_Depth];
    record.name = name;
    record.nameLength = static_cast<int>(p - name);
    if (m_ElementStart)
        m_ElementStart(m_User, m_Records, m_Depth);

    for (;;) {
        while (p < m_End && !IsName(*p) && *p != '/' && *p != '>')
            ++p;
        if (p == m_End) {
            Fail(lt, "unterminated tag");
            return Step::Fail;
        }
        if (*p == '/' || *p == '>')
            break;
        const XmlSlice attributeName{p, 0};
        const char* nameEnd = p;
        while (nameEnd < m_End && IsName(*nameEnd))
            ++nameEnd;
        // Whatever lies between the name and the next quote (spaces, '=') is skipped.
        const char* quote = nameEnd;
        while (quote < m_End && *quote != '"' && *quote != '\'')
            ++quote;
        if (quote == m_End) {
            Fail(lt, "unterminated tag");
            return Step::Fail;
        }
        const char* value = quote + 1;
        const char* close = static_cast<const char*>(std::memchr(value, *quote, m_End - value));
        if (!close) {
            Fail(quote, "unterminated quoted value");
            return Step::Fail;
        }
        p = close + 1;
        if (m_Attribute) {
            const XmlSlice attrName{attributeName.data, static_cast<int>(nameEnd - attributeName.data)};
            const size_t length = static_cast<size_t>(close - value);
            if (std::memchr(value, '&', length)) {
                size_t decodedLength = 0;
                const char* decoded = Decode(value, length, decodedLength);
                if (!decoded)
                    return Step::Fail;
                m_Attribute(m_User, m_Records, m_Depth, attrName, XmlSlice{decoded, static_cast<int>(decodedLength)},
                            m_Utf8);
            } else {
                m_Attribute(m_User, m_Records, m_Depth, attrName, XmlSlice{value, static_cast<int>(length)}, m_Utf8);
            }
        }
    }

    if (m_AttributesDone)
        m_AttributesDone(m_User, m_Records, m_Depth);
    if (*p == '/') {
        if (p + 1 == m_End) {
            Fail(lt, "unterminated tag");
            return Step::Fail;
        }
        if (p[1] != '>')
            return Step::Stop;
        m_At = p + 2;
        if (m_ElementEnd)
            m_ElementEnd(m_User, m_Records, m_Depth);
        return Step::Next;
    }
    // '>': the element's text starts behind it.
    record.text = p + 1;
    record.textLength = 0;
    ++m_Depth;
    if (m_Depth < CXmlParser::kMaxDepth)
        m_Records[m_Depth].text = nullptr;
    m_At = p + 1;
    return Step::Next;
}

const char* Parser::Decode(const char* text, size_t length, size_t& decodedLength)
{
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
        const size_t rest = static_cast<size_t>(end - p);
        bool done = false;
        for (const Entity& e : kEntities) {
            if (rest >= e.length && std::memcmp(p, e.text, e.length) == 0) {
                *out++ = e.value;
                p += e.length;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        const int high = rest >= 5 && p[1] == '#' && p[2] == 'x' ? HexDigit(p[3]) : -1;
        if (high >= 0 && p[4] == ';') {
            *out++ = static_cast<char>(high);
            p += 5;
            continue;
        }
        const int low = high >= 0 && rest >= 6 ? HexDigit(p[4]) : -1;
        if (low >= 0 && p[5] == ';') {
            *out++ = static_cast<char>(high * 16 + low);
            p += 6;
            continue;
        }
        Fail(p, "unrecognised entity or character reference");
        return nullptr;
    }
    *out = '\0';
    decodedLength = static_cast<size_t>(out - m_Scratch.data());
    return m_Scratch.data();
}

} // namespace

bool CXmlParser::Parse(const char* buffer, size_t length, void* user, ElementStart elementStart,
                       Attribute attribute, AttributesDone attributesDone, ElementEnd elementEnd, Text text)
{
    if (!buffer)
        length = 0;
    if (length > static_cast<size_t>(INT_MAX)) {
        diag::CLog::Instance().Print("xml", diag::LogError, "XML rejected: %zu bytes is too long", length);
        return false;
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
