#pragma once

#include <cstdarg>
#include <string>

namespace zq::misc {

// printf-style formatting into a string of whatever length the text needs; an empty string when
// the format is null or the C library refuses it.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

} // namespace zq::misc
