#include "engine/platform/sys/FileStamp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using zq::platform::FileStamp;
using zq::platform::GetFileStamp;

TEST(FileStamp, ChangesWithTheTimeTheSizeAndWithAReplacementByRename)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("a.lua");
    FileStamp stamp;
    EXPECT_FALSE(GetFileStamp(path, stamp));
    EXPECT_FALSE(GetFileStamp("", stamp));

    ASSERT_TRUE(zqtest::WriteFile(path, "one"));
    FileStamp first;
    ASSERT_TRUE(GetFileStamp(path, first));
    ASSERT_TRUE(GetFileStamp(path, stamp));
    EXPECT_EQ(stamp, first);

    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    FileStamp touched;
    ASSERT_TRUE(GetFileStamp(path, touched));
    EXPECT_NE(touched, first);

    // A new file renamed over the old one, carrying the very same time: still another file.
    const std::string temp = dir.File("a.lua.tmp");
    ASSERT_TRUE(zqtest::WriteFile(temp, "two"));
    fs::last_write_time(temp, fs::last_write_time(path));
    fs::rename(temp, path);
    FileStamp replaced;
    ASSERT_TRUE(GetFileStamp(path, replaced));
    EXPECT_EQ(replaced.seconds, touched.seconds);
    EXPECT_EQ(replaced.nanoseconds, touched.nanoseconds);
    EXPECT_NE(replaced, touched);

    // Cut short within one step of the clock (here: its time put back): the size tells.
    const auto time = fs::last_write_time(path);
    fs::resize_file(path, 1);
    fs::last_write_time(path, time);
    FileStamp shorter;
    ASSERT_TRUE(GetFileStamp(path, shorter));
    EXPECT_EQ(shorter.seconds, replaced.seconds);
    EXPECT_EQ(shorter.nanoseconds, replaced.nanoseconds);
    EXPECT_NE(shorter, replaced);
}
