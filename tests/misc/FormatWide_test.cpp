/*
 * Checks a wide-character formatter against a table of formats, arguments, capacities and expected
 * outputs, then checks that a zero capacity or a null buffer writes nothing. Each row binds its
 * format and arguments through FMT into a callable that takes only the buffer and the capacity, so
 * one loop can drive every row. The loop fills a 64-slot buffer with a marker, runs the call, and
 * requires four things: the returned count equals the expected length, the text matches, a NUL
 * follows it, and every slot from the capacity onward still holds the marker.
 */
#include "engine/misc/FormatWide.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using zq::misc::FormatWide;

namespace {

// Marks the buffer so that any write at or past the capacity shows.
constexpr wchar_t kUntouched = static_cast<wchar_t>(0x2603);
// Every capacity in the table is at most this size, so the tail check always has the slots from
// the capacity to here to inspect.
constexpr size_t kBuffer = 64;

using Call = std::function<size_t(wchar_t*, size_t)>;

// Binds a format and its arguments into a call that takes the buffer and the capacity.
#define FMT(...) [](wchar_t* out, size_t capacity) { return FormatWide(out, capacity, __VA_ARGS__); }

// The expected text's length is also the expected return value, so a row states both the output
// and the count with one field.
struct Case {
    const char* name;
    size_t capacity;
    Call call;
    std::wstring expected;
};

} // namespace

TEST(FormatWide, Directives)
{
    // Worked values: '%05d' with -42 puts the sign before the zeros, giving '-0042', five
    // characters in all. The two float-limit rows both stop at 31 characters: 0.5 followed by 28
    // zeros, or 31 spaces before the bar. The huge width yields 63 spaces, which is capacity 64
    // less one slot for the NUL. Capacity 3 with '%05d' keeps only '00'.
    const Case cases[] = {
        {"text", 64, FMT(L"FPS: %i", 57), L"FPS: 57"},
        {"zero padded", 64, FMT(L"%05d", 42), L"00042"},
        {"space padded", 64, FMT(L"%5d", 42), L"   42"},
        {"wider than the width", 64, FMT(L"%2d", 1234), L"1234"},
        {"zero", 64, FMT(L"%d", 0), L"0"},
        {"long ignored", 64, FMT(L"%ld|%li", 7, 8), L"7|8"},
        {"integer precision ignored", 64, FMT(L"%.3d", 7), L"7"},
        {"int max", 64, FMT(L"%d", INT_MAX), L"2147483647"},
        {"negative", 64, FMT(L"%d", -42), L"-42"},
        {"negative zero padded", 64, FMT(L"%05d", -42), L"-0042"},
        {"negative space padded", 64, FMT(L"%5d", -42), L"  -42"},
        {"int min", 64, FMT(L"%i", INT_MIN), L"-2147483648"},
        {"text padded", 64, FMT(L"%6s", L"ab"), L"    ab"},
        {"long text", 64, FMT(L"%ls", L"ab"), L"ab"},
        {"text never cut to the width", 64, FMT(L"%2s", L"abcd"), L"abcd"},
        {"text precision ignored", 64, FMT(L"%.1s", L"abc"), L"abc"},
        {"null text", 64, FMT(L"[%s]", static_cast<const wchar_t*>(nullptr)), L"[(null)]"},
        {"float", 64, FMT(L"%.2f", 3.14159), L"3.14"},
        {"float as written", 64, FMT(L"%08.3lf", -3.14159), L"-003.142"},
        {"float empty precision", 64, FMT(L"%.f", 2.5), L"2"},
        {"float cut to the work buffer", 64, FMT(L"%.40f", 0.5), L"0.5" + std::wstring(28, L'0')},
        {"float wider than the work buffer", 64, FMT(L"%40f|", 1.0), std::wstring(31, L' ') + L"|"},
        {"percent", 64, FMT(L"100%%"), L"100%"},
        {"percent in a directive", 64, FMT(L"%5%"), L"%"},
        {"unknown conversion takes no argument", 64, FMT(L"%x%d", 7), L"x7"},
        {"unknown u", 64, FMT(L"%u", 7), L"u"},
        {"several arguments", 64, FMT(L"%s: %d/%.1f", L"hp", 3, 9.5), L"hp: 3/9.5"},
        {"trailing percent", 64, FMT(L"ab%"), L"ab"},
        {"NUL after the flag", 64, FMT(L"ab%0"), L"ab"},
        {"NUL after the width", 64, FMT(L"ab%05"), L"ab"},
        {"NUL after the precision", 64, FMT(L"ab%5.2"), L"ab"},
        {"NUL after l", 64, FMT(L"ab%l"), L"ab"},
        {"null format", 64, FMT(nullptr), L""},
        {"huge width does not overflow", 64, FMT(L"%99999999999d", 1), std::wstring(63, L' ')},
        {"cut in plain text", 4, FMT(L"abcdef"), L"abc"},
        {"capacity one", 1, FMT(L"abc"), L""},
        {"cut in padding", 5, FMT(L"%8d", 42), L"    "},
        {"cut in zero padding", 3, FMT(L"%05d", 42), L"00"},
        {"cut in digits", 4, FMT(L"%d", 123456), L"123"},
        {"cut after the sign", 2, FMT(L"%d", -42), L"-"},
        {"cut in text padding", 4, FMT(L"%6s", L"ab"), L"   "},
        {"cut in text", 4, FMT(L"%s", L"abcdef"), L"abc"},
        {"cut in float", 4, FMT(L"%.3f", 3.14159), L"3.1"},
        {"cut at a percent", 3, FMT(L"ab%%"), L"ab"},
    };
    for (const Case& c : cases) {
        wchar_t out[kBuffer];
        // The marker must be in place before the call so that the NUL check and the tail check can
        // tell written slots from untouched ones.
        std::fill(out, out + kBuffer, kUntouched);
        const size_t written = c.call(out, c.capacity);
        // The count is what was stored, not what the full output would need: 'abcdef' with
        // capacity 4 returns 3.
        EXPECT_EQ(written, c.expected.size()) << c.name;
        EXPECT_EQ(std::wstring(out, written), c.expected) << c.name;
        // Written is at most capacity minus one, so this slot lies inside the capacity, and the
        // NUL is required even when the output was cut.
        EXPECT_EQ(out[written], L'\0') << c.name;
        // ASSERT ends the test at the first stray write instead of reporting every later slot.
        for (size_t i = c.capacity; i < kBuffer; ++i)
            ASSERT_EQ(out[i], kUntouched) << c.name << " wrote at " << i;
    }
}

// With capacity 0 there is no room even for the NUL, so the one slot must keep the marker. A null
// buffer with capacity 8 must also return 0.
TEST(FormatWide, CapacityZeroWritesNothing)
{
    wchar_t out[1] = {kUntouched};
    EXPECT_EQ(FormatWide(out, 0, L"abc"), 0u);
    EXPECT_EQ(out[0], kUntouched);
    EXPECT_EQ(FormatWide(nullptr, 8, L"abc"), 0u);
}
