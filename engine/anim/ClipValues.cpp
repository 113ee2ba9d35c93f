/*
 * Turns attribute value texts into integers, floats, groups of floats, flags and colours; colour
 * reading goes through ParseClipInteger, so its clamping applies there too.
 */
#include "engine/anim/ClipValues.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zq::misc::anim {

int32_t ParseClipInteger(const char* value)
{
    const long number = std::strtol(value, nullptr, 10);
    if (number < INT32_MIN)
        return INT32_MIN;
    if (number > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(number);
}

float ParseClipFloat(const char* value)
{
    return static_cast<float>(std::atof(value));
}

// Any count other than 2, 4 or 8 leaves out untouched.
void ParseClipFloats(const char* value, float* out, int count)
{
    // sscanf leaves the fields after the first that fails as they were.
    if (count == 2)
        std::sscanf(value, "%f %f", &out[0], &out[1]);
    else if (count == 4)
        std::sscanf(value, "%f %f %f %f", &out[0], &out[1], &out[2], &out[3]);
    else if (count == 8)
        std::sscanf(value, "%f %f %f %f %f %f %f %f", &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                    &out[6], &out[7]);
}

bool ParseClipBool(const char* value)
{
    // Case matters: "True", "1" or "yes" all read as false.
    return std::strcmp(value, "true") == 0;
}

graphics::Color ParseClipColor(const char* value)
{
    // The integer's bits pass unchanged through the unsigned cast, so "-1" becomes 0xFFFFFFFF.
    return graphics::Color(static_cast<uint32_t>(ParseClipInteger(value)));
}

} // namespace zq::misc::anim
