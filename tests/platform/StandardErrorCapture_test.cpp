#include "engine/platform/sys/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

using zq::platform::CStandardErrorCapture;

namespace {

void WriteRaw(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

// Whatever reaches file descriptor 2 meanwhile is taken, through stdio or not, in its order; what is
// written before and after goes where standard error went (here gtest's own capture of it).
TEST(StandardErrorCapture, TakesWhatIsWrittenMeanwhileAndPutsStandardErrorBack)
{
    const std::string big(3 * CStandardErrorCapture::kMaxKept + 5, 'x');
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string taken;
    };
    const Case cases[] = {
        {"nothing", [] {}, ""},
        {"stdio and raw writes in turn",
         [] {
             std::fprintf(stderr, "one %d\n", 1);
             WriteRaw("two\n");
             std::fputs("three", stderr);
         },
         "one 1\ntwo\nthree"},
        // Far more than a pipe holds: the writer is never held up, and the first part is kept.
        {"more than is kept", [&] { WriteRaw(big); }, big.substr(0, CStandardErrorCapture::kMaxKept)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        WriteRaw("before|");
        std::string taken;
        {
            CStandardErrorCapture capture;
            ASSERT_TRUE(capture.IsCapturing());
            c.write();
            taken = capture.Finish();
            EXPECT_EQ(capture.Finish(), "");
            EXPECT_FALSE(capture.IsCapturing());
            WriteRaw("after|");
        }
        // Left without Finish, it puts standard error back as it ends.
        {
            CStandardErrorCapture capture;
            WriteRaw("dropped");
        }
        WriteRaw("end");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "before|after|end");
        EXPECT_EQ(taken.size(), c.taken.size());
        EXPECT_TRUE(taken == c.taken);
    }
}
