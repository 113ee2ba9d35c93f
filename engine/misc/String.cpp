/*
 * Implements the width-independent routines behind the fixed-capacity String template. Each takes
 * the character size and a raw buffer, so char and wchar_t texts share one body. The editing
 * routines (Store, Resize, Erase) first clamp lengths and indices to max, then write the
 * characters and end with Finish, which terminates the text and zeroes any tail of the old one so
 * the buffer image stays stable. Compare and Hash feed Equal, which tests the lengths, fills in
 * missing cached hashes, and compares characters only when the hashes agree.
 */
#include "engine/misc/String.h"

#include <algorithm>
#include <cwchar>

namespace zq::detail {

namespace {

// Zero bytes read as an empty text of either width.
const wchar_t kEmpty[1] = {0};

// Address of character index: with size 2, index 3 is byte 6.
unsigned char* Bytes(void* text, size_t size, size_t index)
{
    return static_cast<unsigned char*>(text) + index * size;
}

// Narrows c to one char or one wchar_t, as size says.
void Put(size_t size, void* text, size_t index, uint32_t c)
{
    if (size == 1)
        static_cast<unsigned char*>(text)[index] = static_cast<unsigned char>(c);
    else
        static_cast<wchar_t*>(text)[index] = static_cast<wchar_t>(c);
}

// Terminates the text at length and zeroes the rest of an old, longer text.
void Finish(size_t size, void* text, size_t length, size_t oldLength)
{
    // Zeroes end - length + 1 characters from length: the new terminator plus whatever the old
    // text held beyond it. For length 3 and oldLength 7 that is indices 3 to 7, the last being the
    // old terminator; callers clamp both lengths to max, so this stays in the buffer.
    const size_t end = std::max(length, oldLength);
    std::memset(Bytes(text, size, length), 0, (end - length + 1) * size);
}

} // namespace

size_t StringCore::Count(size_t size, const void* text, size_t limit)
{
    if (!text)
        return 0;
    // strnlen stops at limit, so an unterminated run of limit characters counts as limit.
    if (size == 1)
        return strnlen(static_cast<const char*>(text), limit);
    return wcsnlen(static_cast<const wchar_t*>(text), limit);
}

size_t StringCore::Store(size_t size, void* text, size_t length, size_t at, const void* source,
                         size_t count, size_t max)
{
    // With max 87, at 80 and count 20, only 7 characters are written and the new length is 87; a
    // null source writes nothing but still terminates at at.
    length = std::min(length, max);
    at = std::min(at, max);
    count = source ? std::min(count, max - at) : 0;
    // memmove, because the source may lie inside this same buffer.
    if (count)
        std::memmove(Bytes(text, size, at), source, count * size);
    const size_t newLength = at + count;
    Finish(size, text, newLength, length);
    return newLength;
}

size_t StringCore::Resize(size_t size, void* text, size_t length, size_t n, uint32_t fill, size_t max)
{
    length = std::min(length, max);
    n = std::min(n, max);
    // Only the grown part is filled; when shrinking, Finish alone zeroes the cut characters.
    for (size_t i = length; i < n; ++i)
        Put(size, text, i, fill);
    Finish(size, text, n, length);
    return n;
}

size_t StringCore::Erase(size_t size, void* text, size_t length, size_t from, size_t to, size_t max)
{
    length = std::min(length, max);
    // With length 5, from 1 and to 9, to becomes 5, four characters go and the length is 1; an
    // empty or inverted range returns the length unchanged.
    to = std::min(to, length);
    if (from >= to)
        return length;
    std::memmove(Bytes(text, size, from), Bytes(text, size, to), (length - to) * size);
    const size_t newLength = length - (to - from);
    Finish(size, text, newLength, length);
    return newLength;
}

int StringCore::Find(size_t size, const void* text, size_t length, const void* needle, size_t start)
{
    // A start past the end gives -1. A start equal to the length searches the empty rest, which
    // only an empty needle matches.
    if (!needle || start > length)
        return -1;
    if (size == 1) {
        const char* base = static_cast<const char*>(text);
        // The search runs to the terminator, not to length.
        const char* hit = std::strstr(base + start, static_cast<const char*>(needle));
        return hit ? static_cast<int>(hit - base) : -1;
    }
    const wchar_t* base = static_cast<const wchar_t*>(text);
    const wchar_t* hit = std::wcsstr(base + start, static_cast<const wchar_t*>(needle));
    return hit ? static_cast<int>(hit - base) : -1;
}

int StringCore::Compare(size_t size, const void* a, const void* b)
{
    // Null texts read as the shared empty text.
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    if (size == 1) {
        // strcmp compares as unsigned char.
        const int r = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
        // Folds strcmp's result to -1, 0 or 1.
        return (r > 0) - (r < 0);
    }
    // wcscmp would compare the signed wchar_t; the order is on unsigned values.
    const wchar_t* x = static_cast<const wchar_t*>(a);
    const wchar_t* y = static_cast<const wchar_t*>(b);
    // Stops at the first difference or at x's end; if y ends first, its 0 differs from *x.
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    // As uint32_t, characters whose wchar_t value is negative sort after all positive ones.
    const uint32_t ux = static_cast<uint32_t>(*x);
    const uint32_t uy = static_cast<uint32_t>(*y);
    return (ux > uy) - (ux < uy);
}

uint16_t StringCore::Hash(size_t size, const void* text, size_t length)
{
    uint32_t h = 0;
    // Rotates h right by one within 16 bits, then adds the unit: h 0x0001 becomes 0x8000 plus the
    // unit, kept to 16 bits.
    const auto step = [&h](uint32_t unit) { h = (((h >> 1) | (h << 15)) + unit) & 0xFFFFu; };
    if (size == 1) {
        const unsigned char* p = static_cast<const unsigned char*>(text);
        size_t i = 0;
        // Bytes are paired little-endian: 0x12 then 0x34 make the unit 0x3412.
        for (; i + 1 < length; i += 2)
            step(p[i] | static_cast<uint32_t>(p[i + 1]) << 8);
        if (i < length)
            step(p[i]); // odd length: the terminator is the high byte of the last unit
    } else {
        // One 16-bit unit per character, as in the UTF-16 text the hashes were defined on.
        const wchar_t* p = static_cast<const wchar_t*>(text);
        for (size_t i = 0; i < length; ++i)
            step(static_cast<uint32_t>(p[i]) & 0xFFFFu);
    }
    // 0 means "not computed" in the cache, so a hash of 0 is stored as 1.
    return static_cast<uint16_t>(h ? h : 1);
}

bool StringCore::Equal(size_t size, size_t lengthA, uint16_t& hashA, const void* a,
                       size_t lengthB, uint16_t& hashB, const void* b)
{
    if (lengthA != lengthB)
        return false;
    // Hashes are written back through the references, so each side computes its hash once.
    if (!hashA)
        hashA = Hash(size, a, lengthA);
    if (!hashB)
        hashB = Hash(size, b, lengthB);
    if (hashA != hashB)
        return false;
    // Equal hashes can still belong to different texts, so the characters decide.
    return Compare(size, a, b) == 0;
}

} // namespace zq::detail
