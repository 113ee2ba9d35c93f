/*
 * Reads numbers from declaration text without locale effects. ScanFloat uses std::from_chars and
 * itself handles the leading white space and '+' that from_chars rejects; ParseFloat builds on it.
 * ParseInt scans digits into a 64-bit accumulator and saturates to the int32 range.
 */
#include "engine/misc/NumberText.h"

#include <charconv>
#include <limits>

namespace zq::misc {

namespace {

// The six characters that isspace accepts in the "C" locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool ScanFloat(const char*& p, const char* end, float& out)
{
    const char* start = p;
    while (start < end && IsSpace(*start))
        ++start;
    const char* q = start;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    // from_chars takes a '-' of its own: a second sign is no number.
    if (q < end && (*q == '+' || *q == '-'))
        return false;
    float value = 0;
    const std::from_chars_result r = std::from_chars(q, end, value, std::chars_format::general);
    // Out-of-range text makes from_chars report an error; p and out are written only after this
    // check.
    if (r.ptr == q || r.ec != std::errc())
        return false;
    out = negative ? -value : value;
    p = r.ptr;
    return true;
}

float ParseFloat(std::string_view text)
{
    const char* p = text.data();
    float value = 0;
    return ScanFloat(p, text.data() + text.size(), value) ? value : 0.0f;
}

int32_t ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits beyond the range only have to keep it out of range.
        if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = value * 10 + (text[i] - '0');
    }
    // "-2147483648" accumulates 2147483648 and negates to the exact minimum, while eleven nines
    // stop growing once past the range and clamp to the maximum. No digits give 0.
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace zq::misc
