/*
 * Formats wide printf-style strings from scripts without ever passing the script's format to the C
 * library unchanged. FormatScriptString walks the format one character at a time and parses each
 * '%' directive into a Directive holding flags, width, precision and conversion. A directive uses
 * the next argument only when the argument's kind matches the conversion. FormatText pads and
 * truncates text arguments itself. FormatNumber rebuilds a bounded spec for integers and calls
 * swprintf. Directives that take no argument are copied back as written, and the output is capped
 * at kMaxLength.
 */
#include "engine/luaapi/FormatString.h"

#include <cwchar>

namespace zq::lua {

namespace {

// Cap on the result's length: the main loop stops once the output reaches it, and a final resize
// trims any overshoot from the last append.
constexpr std::size_t kMaxLength = 32767;
// Ceiling for width and precision. FormatNumber's buffer is kMaxWidth + 64 characters, so a field
// padded to this width still leaves room for a sign, a prefix and the terminator.
constexpr unsigned kMaxWidth = 9999;

bool IsFlag(wchar_t c)
{
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsIntegerConversion(wchar_t c)
{
    return c == L'd' || c == L'i' || c == L'u' || c == L'x' || c == L'X' || c == L'o' || c == L'c';
}

// Reads a run of digits, counting no higher than kMaxWidth.
unsigned ReadNumber(const std::wstring& text, std::size_t& at)
{
    unsigned value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        // Clamping at every step keeps value * 10 from overflowing. For example, "123456" goes 1,
        // 12, 123, 1234, then 12345 clamps to 9999. The last digit gives 99996, which clamps
        // again, so the result is 9999 and every digit is still consumed.
        value = value * 10 + static_cast<unsigned>(text[at] - L'0');
        if (value > kMaxWidth)
            value = kMaxWidth;
        ++at;
    }
    return value;
}

struct Directive {
    std::wstring flags;
    unsigned width = 0;
    bool hasPrecision = false;
    unsigned precision = 0;
    wchar_t conversion = 0;
};

std::wstring FormatText(const Directive& d, const std::wstring& text)
{
    // Precision keeps only the first precision characters. For example, "%-6.3s" with "abcdef"
    // keeps "abc", and the '-' flag then puts three pad spaces after it, giving "abc   ". A '0'
    // flag has no effect here, because padding is always spaces.
    std::wstring shown = d.hasPrecision && d.precision < text.size() ? text.substr(0, d.precision) : text;
    if (shown.size() < d.width) {
        const std::wstring pad(d.width - shown.size(), L' ');
        shown = d.flags.find(L'-') != std::wstring::npos ? shown + pad : pad + shown;
    }
    return shown;
}

std::wstring FormatNumber(const Directive& d, int number)
{
    // The directive rebuilt from checked parts: flags, width and precision are bounded, so the
    // C library gets nothing that the script wrote as it is.
    std::wstring spec = L"%" + d.flags;
    // A width of 0 is left out, which swprintf treats the same as no width.
    if (d.width)
        spec += std::to_wstring(d.width);
    if (d.hasPrecision)
        spec += L"." + std::to_wstring(d.precision);
    // '%c' becomes "%lc" so swprintf reads a wide character, matching the wint_t cast below.
    if (d.conversion == L'c')
        spec += L"lc";
    else
        spec += d.conversion;
    wchar_t buffer[kMaxWidth + 64];
    int written;
    // Each conversion gets the argument type its spec expects: wint_t for "%lc", int for 'd' and
    // 'i', and unsigned for 'u', 'x', 'X' and 'o'. So -1 with "%x" prints ffffffff.
    if (d.conversion == L'c')
        written = std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), spec.c_str(), static_cast<wint_t>(number));
    else if (d.conversion == L'd' || d.conversion == L'i')
        written = std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), spec.c_str(), number);
    else
        written = std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), spec.c_str(), static_cast<unsigned>(number));
    // swprintf returns a negative count when the output does not fit or cannot be encoded. That
    // case and an empty result both yield an empty string.
    return written > 0 ? std::wstring(buffer, static_cast<std::size_t>(written)) : std::wstring();
}

} // namespace

std::wstring FormatScriptString(const std::wstring& format, const FormatArgument* arguments, int count)
{
    std::wstring out;
    int next = 0;
    std::size_t at = 0;
    while (at < format.size() && out.size() < kMaxLength) {
        const wchar_t c = format[at];
        if (c != L'%') {
            out += c;
            ++at;
            continue;
        }
        // start remembers where the '%' was, so a directive that takes no argument can be copied
        // back exactly as the script wrote it.
        const std::size_t start = at++;
        if (at < format.size() && format[at] == L'%') {
            out += L'%';
            ++at;
            continue;
        }
        Directive d;
        while (at < format.size() && IsFlag(format[at]))
            d.flags += format[at++];
        d.width = ReadNumber(format, at);
        if (at < format.size() && format[at] == L'.') {
            ++at;
            d.hasPrecision = true;
            d.precision = ReadNumber(format, at);
        }
        // Length modifiers change nothing here: texts are wide and integers are 32 bits.
        while (at < format.size() && (format[at] == L'l' || format[at] == L'h'))
            ++at;
        // A '%' at the very end of the format leaves conversion 0, which matches neither kind, so
        // the lone '%' is copied through.
        d.conversion = at < format.size() ? format[at++] : 0;

        const bool wantsText = d.conversion == L's' || d.conversion == L'S';
        const bool wantsNumber = IsIntegerConversion(d.conversion);
        // A text argument with a null pointer counts as missing. For example, "%s %d" with one
        // integer argument: the '%s' does not fit, so it is copied without consuming anything, and
        // the '%d' then takes argument 0.
        const bool fits = next < count && ((wantsText && arguments[next].isText && arguments[next].text) ||
                                           (wantsNumber && !arguments[next].isText));
        if (!fits) {
            // The copy spans from the '%' through the conversion character, including any flags,
            // digits and length modifiers.
            out.append(format, start, at - start);
            continue;
        }
        const FormatArgument& argument = arguments[next++];
        out += wantsText ? FormatText(d, *argument.text) : FormatNumber(d, argument.number);
    }
    // One formatted field can push the output past the cap, so the result is cut back here.
    if (out.size() > kMaxLength)
        out.resize(kMaxLength);
    return out;
}

} // namespace zq::lua
