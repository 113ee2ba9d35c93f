#include "engine/misc/XmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace zq::misc;

TEST(XmlText, EscapesMarkupAndControlBytes)
{
    struct Case {
        std::string text;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"\t\n\r\x1F", "&#x09;&#x0A;&#x0D;&#x1F;"},
        {std::string("a\0b", 3), "a&#x00;b"},
        // Bytes from 128 up are left as they are, ill-formed or not.
        {"\xC3\xA9\xFF\x80", "\xC3\xA9\xFF\x80"},
        {" \x7F", " \x7F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeXmlText(c.text), c.escaped) << c.text;
}

TEST(XmlText, WideTextBecomesEscapedUtf8)
{
    EXPECT_EQ(WideToXmlText(L"a<b"), "a&lt;b");
    EXPECT_EQ(WideToXmlText(L"\t"), "&#x09;");
    EXPECT_EQ(WideToXmlText(L"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Values that are not scalar values become U+FFFD; an inner NUL is kept as a reference.
    EXPECT_EQ(WideToXmlText(std::wstring(L"\xD800") + wchar_t(0x110000)), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToXmlText(std::wstring(L"a\0b", 3)), "a&#x00;b");
}

TEST(XmlText, AnsiTextIsRepairedAndEscaped)
{
    EXPECT_EQ(AnsiToXmlText("Ren\xC3\xA9 & <Co>"), "Ren\xC3\xA9 &amp; &lt;Co&gt;");
    EXPECT_EQ(AnsiToXmlText("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToXmlText(std::string("x\0\xC3\xA9", 4)), "x&#x00;\xC3\xA9");
}

TEST(XmlText, LongTextsAreNotCut)
{
    // Longer than the 65535 characters that the plain conversions stop at, with a two-byte
    // character across that boundary.
    std::string ansi(65534, 'a');
    for (int i = 0; i < 1000; ++i)
        ansi += "\xC3\xA9<";
    const std::string escaped = AnsiToXmlText(ansi);
    std::string expected(65534, 'a');
    for (int i = 0; i < 1000; ++i)
        expected += "\xC3\xA9&lt;";
    EXPECT_EQ(escaped, expected);

    const std::wstring wide(70000, L'\u00E9');
    EXPECT_EQ(WideToXmlText(wide).size(), 140000u);
}
