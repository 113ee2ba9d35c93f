#include "engine/misc/XmlText.h"

#include "engine/misc/TextConvert.h"

#include <cstdint>

namespace zq::misc {

namespace {

// Longest piece handed to one conversion call; see AnsiToXmlText.
constexpr size_t kMaxConvertedLength = 65535;

void AppendEscaped(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: break;
    }
    if (c < 32) {
        const char ref[] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 15], ';'};
        out.append(ref, sizeof(ref));
        return;
    }
    out += static_cast<char>(c);
}

void AppendUtf8Escaped(std::string& out, wchar_t w)
{
    uint32_t c = static_cast<uint32_t>(w);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        AppendEscaped(out, static_cast<unsigned char>(c));
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        AppendEscaped(out, static_cast<unsigned char>(c));
    return out;
}

std::string WideToXmlText(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        AppendUtf8Escaped(out, c);
    return out;
}

std::string AnsiToXmlText(const std::string& text)
{
    // The conversion to wide text stops at a NUL, and long texts go in pieces of kMaxConvertedLength, so the text
    // goes through it in pieces that end at a NUL or before a byte that starts a sequence, where the
    // repair of ill-formed bytes comes out as for the whole text.
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\0') {
            AppendEscaped(out, 0);
            ++at;
            continue;
        }
        size_t end = at;
        const size_t limit = at + kMaxConvertedLength < text.size() ? at + kMaxConvertedLength : text.size();
        while (end < limit && text[end] != '\0')
            ++end;
        if (end == limit && limit < text.size() && text[end] != '\0') {
            size_t cut = end;
            while (cut > at && IsContinuation(static_cast<unsigned char>(text[cut])))
                --cut;
            if (cut > at)
                end = cut;
        }
        const std::wstring wide = AnsiToWide(text.substr(at, end - at));
        for (const wchar_t c : wide)
            AppendUtf8Escaped(out, c);
        at = end;
    }
    return out;
}

} // namespace zq::misc
