#pragma once

#include <cstdarg>
#include <cstddef>

namespace zq::misc {

// printf-style formatting of wide text into a bounded buffer; capacity counts characters.
// Directives: %[0][width][.precision][l]conversion with
//   s  a wide text, right-aligned in the width with spaces, never cut to the width ("(null)" for null);
//   d, i  a 32-bit int, right-aligned with '0' (flag given) or spaces; a '-' comes before zero padding;
//   f  a double, formatted by the C library into at most 31 characters;
//   %  a '%'. Any other conversion is written as itself and takes no argument.
// Widths and precisions above 9999 count as 9999. A NUL inside a directive ends the formatting.
// The output is cut at capacity - 1 characters and always terminated; the result is the number of
// characters written. Capacity 0 writes nothing and gives 0.
size_t FormatWide(wchar_t* out, size_t capacity, const wchar_t* format, ...);
size_t FormatWideV(wchar_t* out, size_t capacity, const wchar_t* format, va_list args);

} // namespace zq::misc
