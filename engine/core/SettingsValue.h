#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/Vector.h"

#include <string>

namespace zq::core {

// Conversions of attribute texts into the value types the settings tree is read as. Each sets out
// in every case; false means the text is not a well-formed value of that type (out is then 0), which
// the caller reports.
class CSettingsValue {
public:
    // "true" exactly, case-sensitive; anything else is false. Always well-formed.
    static bool Parse(const std::string& text, bool& out);
    // The whole text as a decimal number: an optional sign, digits, nothing around them, within
    // range. The empty text is 0 and well-formed.
    static bool Parse(const std::string& text, int& out);
    // As int, without a minus sign.
    static bool Parse(const std::string& text, unsigned& out);
    // The whole text as a number in the C locale's form; the empty text is 0.
    static bool Parse(const std::string& text, float& out);
    static bool Parse(const std::string& text, std::string& out);
    // From the ANSI code page.
    static bool Parse(const std::string& text, std::wstring& out);
    // (0, 0), then up to two numbers as "%f %f" scans them; what does not scan stays 0.
    static bool Parse(const std::string& text, misc::Vector<float>& out);
    // Empty: all four components 0. "#a r g b": opaque white, then as many of alpha, red, green and
    // blue as "#%hi %hi %hi %hi" scans. Otherwise the leading decimal number (as atoi reads it, out of
    // range giving the nearest int) taken as packed 0xAARRGGBB, so "-1" is opaque white.
    static bool Parse(const std::string& text, graphics::Color& out);

    // A float as a setting the program saves holds it: written by misc::FloatToText (three decimals
    // at most), then read as Parse reads it. Readers of such settings take their floats through it,
    // so that what a file holds reads as the next save writes it. A value that is not finite is kept.
    static float AsSaved(float value);

    // One "%f" conversion from p (before end): leading white space, an optional sign, then the
    // longest number there in decimal or exponent form. On success out is set and p moves past it.
    static bool ScanFloat(const char*& p, const char* end, float& out);
};

} // namespace zq::core
