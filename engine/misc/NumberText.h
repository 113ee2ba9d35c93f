#pragma once

#include <cstdint>
#include <string_view>

namespace zq::misc {

// Numbers in declaration text, read the same in any locale (the C library's readers follow it).

// One "%f" conversion: leading white space, a sign, then the longest number there. False, leaving
// out untouched and p where it was, when there is no number or it is out of the float's range.
bool ScanFloat(const char*& p, const char* end, float& out);
// As atof reads it: 0 when there is no number or it is out of the float's range.
float ParseFloat(std::string_view text);
// As atoi reads it, a number out of range giving the nearest int.
int32_t ParseInt(std::string_view text);

} // namespace zq::misc
