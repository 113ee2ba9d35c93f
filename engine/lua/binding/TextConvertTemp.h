#pragma once

#include <cstddef>

struct lua_State;

namespace mluabind {

// Conversions between the system code page and wide text into rotating buffers: a returned text
// stays valid until eight further conversions of the same direction. Longer texts are cut to 511
// characters (narrow: at a character boundary). Null in, null out. Main thread only.
constexpr std::size_t kTempTextBuffers = 8;
constexpr std::size_t kTempTextLength = 512;

const wchar_t* ToWideTemp(const char* text);
// The same, telling the length of the whole converted text, so that a caller can refuse a cut one.
const wchar_t* ToWideTemp(const char* text, std::size_t* wholeLength);

// Text parameters from the Lua string at index, null for nil. A C text ends at its first NUL, so a
// Lua string holding one cannot be carried whole; it is reported through the current host, naming
// the argument, and gives the refused text, so that the call does not happen (a cut path would name
// another file). So is a wide text longer than the buffers hold.
const char* ExtractTextParam(lua_State* L, int index);
extern const char kRefusedText[1];
const wchar_t* ExtractWideTextParam(lua_State* L, int index);
extern const wchar_t kRefusedWideText[1];
const char* ToNarrowTemp(const wchar_t* text);

} // namespace mluabind
