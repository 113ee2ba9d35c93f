#pragma once

#include <cstddef>

namespace mluabind {

// Conversions between the system code page and wide text into rotating buffers: a returned text
// stays valid until eight further conversions of the same direction. Longer texts are cut to 511
// characters (narrow: at a character boundary). Null in, null out. Main thread only.
constexpr std::size_t kTempTextBuffers = 8;
constexpr std::size_t kTempTextLength = 512;

const wchar_t* ToWideTemp(const char* text);
const char* ToNarrowTemp(const wchar_t* text);

} // namespace mluabind
