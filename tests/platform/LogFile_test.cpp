#include "engine/platform/sys/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using zq::platform::OpenLogFile;

TEST(LogFile, ARunningWritersLogIsKeptAndFollowedOtherwiseEmptied)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("log.zqlog");
    ASSERT_TRUE(zqtest::WriteFile(path, "last run\n"));

    std::FILE* first = OpenLogFile(path);
    ASSERT_NE(first, nullptr);
    std::fputs("first 1\n", first);
    std::fflush(first);
    // A second writer while the first still has the file: nothing of the first is lost.
    std::FILE* second = OpenLogFile(path);
    ASSERT_NE(second, nullptr);
    std::fputs("second\n", second);
    std::fflush(second);
    std::fputs("first 2\n", first);
    std::fclose(second);
    std::fclose(first);
    EXPECT_EQ(zqtest::ReadFile(path), "first 1\nsecond\nfirst 2\n");

    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::FILE* again = OpenLogFile(path);
    ASSERT_NE(again, nullptr);
    std::fclose(again);
    EXPECT_EQ(zqtest::ReadFile(path), "");
    EXPECT_EQ(OpenLogFile(dir.File("no/such/folder/log")), nullptr);
}
