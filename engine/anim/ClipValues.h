#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/String.h"

#include <cstdint>
#include <string>

namespace zq::misc::anim {

// How the clip declarations' attribute values read. Each takes the value as a terminated text.

// strtol in base 10: leading blanks and a sign allowed, reading stops at the first non-digit,
// values outside the signed 32-bit range clamp to it.
int32_t ParseClipInteger(const char* value);
// atof.
float ParseClipFloat(const char* value);
// "%f %f", "%f %f %f %f" or eight "%f" for count 2, 4 or 8: fields that do not parse keep what
// out holds.
void ParseClipFloats(const char* value, float* out, int count);
// True only for the exact text "true".
bool ParseClipBool(const char* value);
// One decimal integer whose 32 bits are 0xAARRGGBB (opaque white is -1).
graphics::Color ParseClipColor(const char* value);

// The value as a stored string with its hash computed.
template <size_t N> String<char, N> ClipString(const char* value)
{
    String<char, N> text(value);
    text.ComputeHash();
    return text;
}

} // namespace zq::misc::anim
