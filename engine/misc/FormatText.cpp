/*
 * Formats printf-style text into a string. It tries a 512-byte stack buffer first, and formats
 * again into an exactly sized string only when the text is longer. A null format or a formatting
 * error gives an empty string.
 */
#include "engine/misc/FormatText.h"

#include <cstdio>

namespace zq::misc {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args)
{
    if (!format)
        return std::string();
    // Most texts fit the stack buffer and are formatted once.
    char small[512];
    va_list copy;
    // A va_list may be consumed only once, so each pass formats from its own copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof(small))
        return std::string(small, static_cast<std::size_t>(n));
    // n counts no terminator: for n 600, 601 bytes are formatted and the final '\0' is popped.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.pop_back();
    return text;
}

} // namespace zq::misc
