/*
 * Compares a name read from a file with an expected name, ignoring case for ASCII letters only.
 */
#include "engine/core/Declaration.h"

#include <cstring>

namespace zq::core {

bool NameIs(std::string_view found, const char* expected)
{
    // Lengths are compared first, so a prefix never matches; bytes outside 'A'–'Z' must match
    // exactly, so "ID" matches "id" but accented letters are not folded.
    const size_t length = std::strlen(expected);
    if (found.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char a = found[i];
        char b = expected[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace zq::core
