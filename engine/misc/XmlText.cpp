/*
 * Escapes text for XML attribute values and element text, either byte by byte or from wide
 * characters encoded as UTF-8. AppendEscaped handles one byte. AppendUtf8Escaped encodes one code
 * point and sends only ASCII through AppendEscaped. Bytes of multi-byte sequences are 0x80 or
 * more, so they never clash with markup characters.
 */
#include "engine/misc/XmlText.h"

#include "engine/misc/TextConvert.h"

#include <cstdint>

namespace zq::misc {

namespace {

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
        // Upper-case hex is what the parser's reference reading accepts. A tab (9) becomes
        // "&#x09;" and 0x1F "&#x1F;".
        const char ref[] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 15], ';'};
        out.append(ref, sizeof(ref));
        return;
    }
    out += static_cast<char>(c);
}

void AppendUtf8Escaped(std::string& out, wchar_t w)
{
    uint32_t c = static_cast<uint32_t>(w);
    // Surrogates and values past 0x10FFFF would make ill-formed UTF-8.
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

} // namespace

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    // Only a lower bound; escapes and multi-byte characters grow the string.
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
    // The conversion to wide text stops at a NUL, so the text goes through it in pieces between NULs,
    // and each NUL is written as its character reference.
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\0') {
            // A NUL becomes "&#x00;".
            AppendEscaped(out, 0);
            ++at;
            continue;
        }
        size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        for (const wchar_t c : AnsiToWide(text.substr(at, end - at)))
            AppendUtf8Escaped(out, c);
        at = end;
    }
    return out;
}

} // namespace zq::misc
