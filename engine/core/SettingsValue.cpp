// Numbers are read the same whatever locale the process runs in.
#define BOOST_LEXICAL_CAST_ASSUME_C_LOCALE
#include "engine/core/SettingsValue.h"

#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlValueText.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zq::core {

namespace {

template <typename T>
bool LexicalCast(const std::string& text, T& out)
{
    out = 0;
    if (text.empty())
        return true;
    // Data must never end the process: a text that is not a number is reported, not thrown on.
    try {
        out = boost::lexical_cast<T>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        out = 0;
        return false;
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool CSettingsValue::ScanFloat(const char*& p, const char* end, float& out)
{
    while (p < end && IsSpace(*p))
        ++p;
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    float value = 0;
    const std::from_chars_result r = std::from_chars(q, end, value, std::chars_format::general);
    if (r.ptr == q || r.ec != std::errc())
        return false;
    out = negative ? -value : value;
    p = r.ptr;
    return true;
}

float CSettingsValue::AsSaved(float value)
{
    if (!std::isfinite(value))
        return value;
    float read = 0;
    return Parse(misc::FloatToText(value).c_str(), read) ? read : value;
}

bool CSettingsValue::Parse(const std::string& text, bool& out)
{
    out = text == "true";
    return true;
}

bool CSettingsValue::Parse(const std::string& text, int& out)
{
    return LexicalCast(text, out);
}

bool CSettingsValue::Parse(const std::string& text, unsigned& out)
{
    // The cast would wrap "-1" round to 4294967295.
    if (!text.empty() && text[0] == '-') {
        out = 0;
        return false;
    }
    return LexicalCast(text, out);
}

bool CSettingsValue::Parse(const std::string& text, float& out)
{
    return LexicalCast(text, out);
}

bool CSettingsValue::Parse(const std::string& text, std::string& out)
{
    out = text;
    return true;
}

bool CSettingsValue::Parse(const std::string& text, std::wstring& out)
{
    out = misc::AnsiToWide(text);
    return true;
}

bool CSettingsValue::Parse(const std::string& text, misc::Vector<float>& out)
{
    out = misc::Vector<float>();
    const char* p = text.c_str();
    const char* const end = p + text.size();
    if (ScanFloat(p, end, out.x))
        ScanFloat(p, end, out.y);
    return true;
}

bool CSettingsValue::Parse(const std::string& text, graphics::Color& out)
{
    if (text.empty()) {
        out = graphics::Color(0, 0, 0, 0);
        return true;
    }
    if (text[0] == '#') {
        out = graphics::Color();
        int16_t* const components[] = {&out.a, &out.r, &out.g, &out.b};
        const char* p = text.c_str() + 1;
        for (int16_t* component : components) {
            // "%hi": white space, a sign, then decimal, octal after "0" or hexadecimal after "0x".
            char* end = nullptr;
            const long value = std::strtol(p, &end, 0);
            if (end == p)
                break;
            *component = static_cast<int16_t>(value);
            p = end;
        }
        return true;
    }
    // As atoi reads it, a number out of range giving the nearest int; its bits are the packed colour.
    long value = std::strtol(text.c_str(), nullptr, 10);
    value = std::clamp<long>(value, INT32_MIN, INT32_MAX);
    out = graphics::Color(static_cast<uint32_t>(static_cast<int32_t>(value)));
    return true;
}

} // namespace zq::core
