#include "engine/platform/sys/FreedMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <string_view>

namespace zq::platform {

namespace {

bool g_Kept = false;

// Whether the text is a threshold the C library reads whole. It reads a number as C's strtoul does
// with base 0: "0x" and hex digits, a leading "0" and octal digits ("010" is eight), otherwise
// decimal digits; it stops at the first character that is not a digit of that base and keeps what
// came before ("08" and "09" are 0, "12abc" is 12, "abc" and "" are 0). Only a text it reads to its
// end is the user's setting. Others, also a sign or a blank before the digits, are read differently
// by different versions of the library (as their leading number, or not at all), so they count as
// not set: the engine's value then takes the place of whatever the library made of them.
bool IsThresholdText(std::string_view text)
{
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    } else if (!digits.empty() && digits[0] == '0') {
        base = 8;
    }
    if (digits.empty())
        return false;
    for (const char c : digits) {
        const bool digit = c >= '0' && c <= (base == 8 ? '7' : '9');
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && letter))
            return false;
    }
    return true;
}

// Whether the environment gives the threshold: by its own variable, or as a tunable among the
// colon-separated name=value pairs of GLIBC_TUNABLES (a name without "=value" is passed over by the
// C library), with a value it reads. The C library applied it before main.
bool IsSetByEnvironment(const char* variable, std::string_view tunable)
{
    if (const char* value = std::getenv(variable); value && IsThresholdText(value))
        return true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (!tunables)
        return false;
    std::string_view rest(tunables);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view pair = rest.substr(0, colon);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == tunable &&
            IsThresholdText(pair.substr(equals + 1)))
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

bool SetThreshold(int option, int value, const char* variable, std::string_view tunable)
{
    return IsSetByEnvironment(variable, tunable) || mallopt(option, value) == 1;
}

} // namespace

// The C library's allocator gives freed memory at the top of its heap back to the system past a
// threshold that starts at 128 KiB and follows the largest mapped block freed so far, and memory
// given back is faulted in again at its next use: a software rasteriser frees tens of megabytes of
// binned draw state every frame, and pictures decoded one after another free the picture and the
// decoder's working memory each time (227×149 pictures decoded in turn took several times
// libjpeg-turbo's time). Freed memory is kept up to 64 MiB instead, and blocks below 32 MiB come from
// the heap rather than mappings of their own (setting one threshold stops the library adjusting the
// other; these are the ceilings of its own adjustment). A call, not a side effect of linking: the
// user's own setting wins, and a program sets it where it can be seen.
void KeepFreedMemory()
{
    const bool mapped =
        SetThreshold(M_MMAP_THRESHOLD, 32 << 20, "MALLOC_MMAP_THRESHOLD_", "glibc.malloc.mmap_threshold");
    const bool trimmed =
        SetThreshold(M_TRIM_THRESHOLD, 64 << 20, "MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold");
    g_Kept = mapped && trimmed;
}

bool IsFreedMemoryKept()
{
    return g_Kept;
}

} // namespace zq::platform
