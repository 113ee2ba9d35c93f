#include "engine/misc/TextConvert.h"

#include <gtest/gtest.h>

#include <string>

using namespace zq::misc;

namespace {

const wchar_t kReplacement = 0xFFFD;

} // namespace

TEST(TextConvert, Utf8RoundTrips)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case cases[] = {
        {L"", ""},
        {L"plain ASCII ~", "plain ASCII ~"},
        {L"\u00e9\u0416", "\xC3\xA9\xD0\x96"},                       // 2-byte sequences
        {L"\u20ac\uffff", "\xE2\x82\xAC\xEF\xBF\xBF"},               // 3-byte, last BMP value
        {std::wstring(1, 0x1F600) + L"x", "\xF0\x9F\x98\x80x"},      // outside the BMP
        {std::wstring(1, 0x10FFFF), "\xF4\x8F\xBF\xBF"},             // highest scalar value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
        // "ANSI" is UTF-8 on this platform.
        EXPECT_EQ(WideToAnsi(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(AnsiToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.utf8) << c.utf8;
    }
}

TEST(TextConvert, IllFormedUtf8BecomesReplacementCharacters)
{
    const std::wstring r(1, kReplacement);
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"\x80", r},                                  // lone continuation byte
        {"a\xFF" "b", L"a" + r + L"b"},               // never valid
        {"\xC0\xAF", r + r},                          // overlong lead
        {"\xE0\x80\xAF", r + r + r},                  // overlong 3-byte form
        {"\xE2\x82", r},                              // cut short at the end
        {"\xE2\x82x", r + L"x"},                      // cut short before ASCII
        {"\xF0\x9F\x98" "\xD0\x96", r + L"\u0416"},   // cut short before a valid character
        {"\xED\xA0\x80", r + r + r},                  // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},          // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << ::testing::PrintToString(c.utf8);
        // Utf8ToAnsi repairs the text into well-formed UTF-8.
        EXPECT_EQ(Utf8ToAnsi(c.utf8), WideToUtf8(c.wide)) << ::testing::PrintToString(c.utf8);
    }
}

TEST(TextConvert, WideValuesThatAreNotCharactersBecomeReplacements)
{
    const std::string replacementUtf8 = "\xEF\xBF\xBD";
    const std::string replacementUtf16 = "\xFD\xFF";
    for (const wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                              static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)}) {
        const std::wstring text = std::wstring(L"a") + bad + L"b";
        EXPECT_EQ(WideToUtf8(text), "a" + replacementUtf8 + "b") << static_cast<long>(bad);
        EXPECT_EQ(WideToUtf16Le(text), std::string("a\0", 2) + replacementUtf16 + std::string("b\0", 2))
            << static_cast<long>(bad);
    }
}

TEST(TextConvert, TextsConvertWholeNulsAndLengthAlike)
{
    // A NUL is a character like any other: a path holding one reaches the file layer whole.
    EXPECT_EQ(Utf8ToWide(std::string("ab\0c\xD0\x96", 6)), std::wstring(L"ab\0c\u0416", 5));
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0c\u0416", 5)), std::string("ab\0c\xD0\x96", 6));
    EXPECT_EQ(AnsiToWide(std::string("\0\0", 2)), std::wstring(2, L'\0'));
    EXPECT_EQ(WideToAnsi(std::wstring(L"x\0", 2)), std::string("x\0", 2));

    // No buffer limit: texts far beyond 65535 characters come through whole, whatever their width.
    EXPECT_EQ(Utf8ToWide(std::string(70000, 'a')), std::wstring(70000, L'a'));
    EXPECT_EQ(WideToUtf8(std::wstring(70000, L'a')), std::string(70000, 'a'));
    const std::wstring cyrillic(40000, L'\u0416');
    EXPECT_EQ(WideToUtf8(cyrillic).size(), 80000u);
    EXPECT_EQ(Utf8ToWide(WideToUtf8(cyrillic)), cyrillic);
    const std::wstring emoji(20000, static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(Utf8ToAnsi(WideToUtf8(emoji)).size(), 80000u);
    EXPECT_EQ(AnsiToWide(WideToAnsi(emoji)), emoji);
}

TEST(TextConvert, Utf16LeBytes)
{
    const std::wstring wide = std::wstring(L"A") + static_cast<wchar_t>(0x1F600) + L"\u0416" + L'\0' + L"z";
    const std::string bytes("A\0" "\x3D\xD8\x00\xDE" "\x16\x04" "\0\0" "z\0", 12);
    EXPECT_EQ(WideToUtf16Le(wide), bytes);
    EXPECT_EQ(Utf16LeToWide(bytes), wide);

    const std::wstring r(1, kReplacement);
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    const Case cases[] = {
        {std::string("\x00\xD8" "A\0", 4), r + L"A"},  // high surrogate without its pair
        {std::string("\x00\xDC" "A\0", 4), r + L"A"},  // low surrogate alone
        {std::string("\x00\xD8", 2), r},               // high surrogate at the end
        {std::string("A\0" "B", 3), L"A" + r},         // odd last byte
        {std::string(), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16LeToWide(c.bytes), c.wide) << ::testing::PrintToString(c.bytes);
}
