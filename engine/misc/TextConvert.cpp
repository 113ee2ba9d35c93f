/*
 * Converts between UTF-8, UTF-16LE bytes and wide text by going through one code point at a time.
 * The ANSI functions simply forward to the UTF-8 ones. Decoding never fails: malformed input
 * becomes U+FFFD and decoding goes on. Encoding first passes every wide value through Sanitize, so
 * only scalar values are written out.
 */
#include "engine/misc/TextConvert.h"

#include <cstdint>

namespace zq::misc {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t c)
{
    // This rejects the surrogate range 0xD800–0xDFFF and everything above 0x10FFFF.
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    std::size_t n;
    // The byte count follows the magnitude. U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    // The only caller passes values that Sanitize has let through, so the last branch never sees
    // more than U+10FFFF.
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

// Decodes one code point from UTF-8 at text[i], advancing i. An ill-formed sequence yields U+FFFD
// and consumes its maximal ill-formed subpart (at least one byte), so decoding resumes at the next
// byte that may start a character.
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t& i)
{
    const unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;

    std::size_t trail;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the first trail byte
    // Leads 0x80–0xC1 and 0xF5–0xFF fall through to U+FFFD after one byte: the first are trail
    // bytes, C0 and C1 could only start overlong forms, and the last go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return kReplacement;
    }

    for (std::size_t k = 0; k < trail; ++k) {
        // A failing byte is not consumed, so it starts the next decode. With E2 82 41, the bytes
        // E2 and 82 give U+FFFD and then 41 decodes as 'A'.
        if (i >= length)
            return kReplacement;
        const unsigned char b = text[i];
        if (b < low || b > high)
            return kReplacement;
        c = (c << 6) | (b & 0x3F);
        ++i;
        // Only the first trail byte has a narrowed range; the later ones accept any of 0x80–0xBF.
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

char32_t Sanitize(wchar_t w)
{
    // Going through uint32 makes a negative wchar_t a large value that fails the scalar check.
    const char32_t c = static_cast<char32_t>(static_cast<std::uint32_t>(w));
    return IsScalarValue(c) ? c : kReplacement;
}

} // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    std::wstring out;
    // Each input byte yields at most one wide character, so this reservation covers the worst
    // case.
    out.reserve(length);
    std::size_t i = 0;
    while (i < length)
        out.push_back(static_cast<wchar_t>(DecodeUtf8(bytes, length, i)));
    return out;
}

std::string WideToUtf8(const std::wstring& text)
{
    const std::size_t length = text.size();
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(out, Sanitize(text[i]));
    return out;
}

std::wstring AnsiToWide(const std::string& text)
{
    return Utf8ToWide(text);
}

std::string WideToAnsi(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::string Utf8ToAnsi(const std::string& text)
{
    // Each ill-formed subpart comes back as EF BF BD: C3 28 becomes EF BF BD 28.
    return WideToAnsi(Utf8ToWide(text));
}

std::wstring Utf16LeToWide(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size() / 2 + 1);
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&bytes](std::size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        // A high unit followed by a low unit combine: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t next = unitAt(k + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00)));
                ++k;
                continue;
            }
        }
        // A surrogate that did not pair becomes U+FFFD, and the unit after it is read again on the
        // next turn.
        out.push_back(u >= 0xD800 && u <= 0xDFFF ? static_cast<wchar_t>(kReplacement)
                                                 : static_cast<wchar_t>(u));
    }
    // A trailing odd byte cannot form a unit, so it gives one U+FFFD at the end.
    if (bytes.size() % 2 != 0)
        out.push_back(static_cast<wchar_t>(kReplacement));
    return out;
}

std::string WideToUtf16Le(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&out](char32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    for (const wchar_t w : text) {
        const char32_t c = Sanitize(w);
        // 0x1F600 - 0x10000 = 0xF600 splits into D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            // After Sanitize, anything below 0x10000 is not a surrogate, so it fits in one unit;
            // U+FFFD does too.
            put(c);
        }
    }
    return out;
}

} // namespace zq::misc
