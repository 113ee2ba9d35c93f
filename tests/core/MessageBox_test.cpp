/*
 * Tests the message-box helpers with the log open on a temporary file. Boxes start suppressed, and
 * a suppressed box only writes a "caption:"/"message:" entry on the message channel and flushes
 * the log itself. Once unsuppressed with no display, a box also prints "caption: text" to standard
 * error. Formatted text is cut to its buffer without splitting a multi-byte UTF-8 sequence.
 */
#include "engine/core/MessageBox.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using zq::diag::CLog;
namespace message = zq::diag::message;

namespace {

const char kLogCreatedLine[] = "[00:00:00:000][log][1]: log created\n";

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening the log replaces the file, so each test's expected text starts with the
        // log-created line.
        CLog::Instance().Open(zq::misc::Utf8ToWide(m_Path));
        // No test may pop up a real box, whatever the environment it runs in.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override
    {
        // Puts back the suppressed state that StartsSuppressed expects, after a test has turned it
        // off.
        message::Supress(true);
        CLog::Instance().Close();
    }

    std::string Content() const { return zqtest::ReadFile(m_Path); }

    zqtest::TempDir m_Dir;
    // The clock stays at 0, so every line's time prefix reads 00:00:00:000.
    zq::platform::FakeClock m_Clock{0.0};
    std::string m_Path = m_Dir.File("log.zqlog");
};

} // namespace

TEST(MessageBox, StartsSuppressed)
{
    EXPECT_TRUE(message::IsSupressed());
}

TEST_F(MessageBoxTest, SuppressedBoxesAreLoggedAndFlushedOnly)
{
    struct Case {
        void (*show)();
        const char* entry;
    };
    // A call with no caption gets the caption "Message", and percent signs in text that is not
    // formatted pass through as they are.
    const Case cases[] = {
        {[] { message::ShowA("Cap", "Text"); }, "caption: Cap\nmessage: Text"},
        {[] { message::ShowA("only text"); }, "caption: Message\nmessage: only text"},
        {[] { message::ShowA("100%", "%s%n"); }, "caption: 100%\nmessage: %s%n"},
        {[] { message::ShowW(L"\u041E\u0448\u0438\u0431\u043A\u0430", L"\u0444\u0430\u0439\u043B"); },
         "caption: \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0\nmessage: \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"},
        {[] { message::ShowW(L"wide only"); }, "caption: Message\nmessage: wide only"},
        {[] { message::ShowFormattedA("Fmt", "%d files, %s", 3, "done"); }, "caption: Fmt\nmessage: 3 files, done"},
    };
    std::string expected = kLogCreatedLine;
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        c.show();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.entry;
        // Read without flushing: the box flushed the log itself.
        expected += std::string("[00:00:00:000][message][1]: ") + c.entry + "\n";
        EXPECT_EQ(Content(), expected) << c.entry;
    }
}

TEST_F(MessageBoxTest, UnsuppressedWithoutDisplayGoesToStandardError)
{
    message::Supress(false);
    EXPECT_FALSE(message::IsSupressed());

    ::testing::internal::CaptureStderr();
    message::ShowA("Cap", "Text");
    message::ShowW(L"\u0416");
    // Each box prints "caption: message" on one line, and the wide call prints its text as UTF-8
    // too.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cap: Text\nMessage: \xD0\x96\n");
    EXPECT_EQ(Content(), std::string(kLogCreatedLine) + "[00:00:00:000][message][1]: caption: Cap\nmessage: Text\n"
                                                 "[00:00:00:000][message][1]: caption: Message\nmessage: \xD0\x96\n");
}

TEST_F(MessageBoxTest, FormattedTextIsCutToTheBufferOnACharacterBoundary)
{
    const std::string head = "[00:00:00:000][message][1]: caption: C\nmessage: ";
    struct Case {
        std::string argument;
        std::string shown;
    };
    // At most 2047 bytes of the message survive, and a sequence that does not fit whole is
    // dropped: 2045 + 3 = 2048 bytes is too long, while 2044 + 2 = 2046 fits.
    const Case cases[] = {
        {std::string(3000, 'x'), std::string(2047, 'x')},
        // 2046 bytes and a two-byte character: its first byte would be the 2047th, so it goes whole.
        {std::string(2046, 'x') + "\xD0\x96", std::string(2046, 'x')},
        {std::string(2045, 'x') + "\xE2\x82\xAC", std::string(2045, 'x')},
        {std::string(2044, 'x') + "\xD0\x96", std::string(2044, 'x') + "\xD0\x96"},
    };
    for (const Case& c : cases) {
        // The log is reopened for each case, so the file holds only that case's entry.
        CLog::Instance().Open(zq::misc::Utf8ToWide(m_Path));
        message::ShowFormattedA("C", "%s", c.argument.c_str());
        EXPECT_EQ(Content(), std::string(kLogCreatedLine) + head + c.shown + "\n") << c.argument.size();
    }
}
