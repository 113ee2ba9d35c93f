#include "engine/platform/sys/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using zq::platform::AtomicFile;

namespace {

size_t Entries(const std::string& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

mode_t Mode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

ssize_t FailingWrite(int, const void*, size_t)
{
    errno = EIO;
    return -1;
}

} // namespace

TEST(AtomicFile, TargetChangesOnlyAtCommit)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("saves.xml");
    ASSERT_TRUE(zqtest::WriteFile(path, "old"));
    ::chmod(path.c_str(), 0600);
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("new text", 8));
        EXPECT_EQ(zqtest::ReadFile(path), "old");
        EXPECT_EQ(Entries(dir.Path()), 2u);
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(zqtest::ReadFile(path), "new text");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

TEST(AtomicFile, AbandonedOrFailedFileLeavesTheTargetAlone)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("options.xml");
    ASSERT_TRUE(zqtest::WriteFile(path, "old"));
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(zqtest::ReadFile(path), "old");
    EXPECT_EQ(Entries(dir.Path()), 1u);

    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    AtomicFile::SetWriteFunctionForTest(FailingWrite);
    EXPECT_FALSE(file.Write("x", 1));
    AtomicFile::SetWriteFunctionForTest(nullptr);
    EXPECT_EQ(file.GetError(), EIO);
    // A failed file stays failed.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), EIO);
    EXPECT_EQ(zqtest::ReadFile(path), "old");
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

TEST(AtomicFile, NewFileFollowsTheUmask)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("records.xml");
    const mode_t mask = ::umask(022);
    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Commit());
    ::umask(mask);
    EXPECT_EQ(Mode(path), 0644u);
    EXPECT_EQ(zqtest::ReadFile(path), "");
}
