#include "engine/platform/sys/SystemMessageBox.h"

#include <gtest/gtest.h>

#include <string>

using zq::platform::WrapMessageText;

// The system's box is as wide as its longest line: the text is broken at spaces into lines of at
// most the columns, a word longer than a line (a path) inside itself, never inside a UTF-8 sequence,
// and the text's own line breaks stay.
TEST(SystemMessageBox, TheTextIsWrappedToTheColumns)
{
    const struct {
        const char* text;
        std::size_t columns;
        const char* wrapped;
    } cases[] = {
        {"", 10, ""},
        {"short", 10, "short"},
        {"exactly ten", 11, "exactly ten"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two three", 7, "one two\nthree"},
        {"a  b", 1, "a\nb"},
        {"/home/player/.local/share/game", 10, "/home/play\ner/.local/\nshare/game"},
        {"runs on /a/very/long/path (here)", 12, "runs on\n/a/very/long\n/path (here)"},
        {"first line\nsecond one", 6, "first\nline\nsecond\none"},
        {"para\n\nnext", 10, "para\n\nnext"},
        {"\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9", 3, "\xc3\xa9t\xc3\xa9\n\xc3\xa9t\xc3\xa9"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3, "\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapMessageText(c.text, c.columns), c.wrapped) << c.text << " in " << c.columns;
}
