/*
 * Tests OpenLogFile on a real temporary folder. A log still held by a running writer is kept: a
 * second opener asking to wait gets null and is told it was held, while one asking to append
 * writes behind the first. A log no one holds is emptied, and it is left with owner-only
 * permissions. A symlink, dangling link or FIFO at the name is refused without touching what it
 * points to.
 */
#include "engine/platform/sys/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using zq::platform::OpenLogFile;

TEST(LogFile, ARunningWritersLogIsKeptAndFollowedOtherwiseEmptied)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("log.zqlog");
    ASSERT_TRUE(zqtest::WriteFile(path, "last run\n"));

    // No one holds the file yet, so this open empties the "last run" text written above.
    std::FILE* first = OpenLogFile(path);
    ASSERT_NE(first, nullptr);
    std::fputs("first 1\n", first);
    std::fflush(first);
    // A second writer while the first still has the file: nothing of the first is lost. One that
    // waits opens nothing.
    bool held = false;
    EXPECT_EQ(OpenLogFile(path, zq::platform::LogSharing::Wait, &held), nullptr);
    EXPECT_TRUE(held);
    EXPECT_EQ(zqtest::ReadFile(path), "first 1\n");
    // Both writers share the file, so lines land in the order they are flushed or closed.
    std::FILE* second = OpenLogFile(path, zq::platform::LogSharing::Append, &held);
    EXPECT_TRUE(held);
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

    // Both writers are closed, so nothing holds the file and it is emptied again.
    std::FILE* again = OpenLogFile(path, zq::platform::LogSharing::Wait, &held);
    EXPECT_FALSE(held);
    ASSERT_NE(again, nullptr);
    std::fclose(again);
    EXPECT_EQ(zqtest::ReadFile(path), "");
    // A missing folder yields null; the folders are not created.
    EXPECT_EQ(OpenLogFile(dir.File("no/such/folder/log")), nullptr);
}

// Whatever is planted at the log's name is neither followed, emptied nor chmodded, and the start is
// not held up by it.
TEST(LogFile, ALinkOrAPipeAtTheNameIsRefused)
{
    zqtest::TempDir dir;
    const std::string victim = dir.File("victim");
    ASSERT_TRUE(zqtest::WriteFile(victim, "keep me\n"));
    ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
    const std::string link = dir.File("log.zqlog");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(OpenLogFile(link), nullptr);
    EXPECT_EQ(zqtest::ReadFile(victim), "keep me\n");
    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    const std::string dangling = dir.File("dangling.zqlog");
    ASSERT_EQ(symlink(dir.File("made-through-the-link").c_str(), dangling.c_str()), 0);
    // Opening through a dangling link must not create its target.
    EXPECT_EQ(OpenLogFile(dangling), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.File("made-through-the-link")));

    const std::string pipe = dir.File("pipe.zqlog");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A FIFO returns null rather than blocking until a reader appears.
    EXPECT_EQ(OpenLogFile(pipe), nullptr);
}
