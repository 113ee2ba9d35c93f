#pragma once

#include <string>

namespace zq::lua {

// One argument of a script's FormatString: a wide text or an integer.
struct FormatArgument {
    bool isText;
    const std::wstring* text;
    int number;
};

// printf-style wide formatting for scripts, with the wide conventions of the game's data: "%s"
// takes a wide text, and "%d", "%i", "%u", "%x", "%X", "%o" and "%c" take an integer, with flags,
// width and precision. The format comes from script data, so it is never handed to the C library
// as it is: a directive whose argument is missing or of the other kind, or any other conversion,
// is copied into the result as written and takes no argument. Widths and precisions above 9999
// count as 9999. The result holds at most 32767 characters.
std::wstring FormatScriptString(const std::wstring& format, const FormatArgument* arguments, int count);

} // namespace zq::lua
