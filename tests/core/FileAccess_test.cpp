/*
 * Exercises the wide and narrow file-opening and access wrappers against real files in a temporary
 * folder. Non-ASCII names must reach the disk as UTF-8, and access modes 0, 2, 4 and 6 must report
 * 0 or -1 as the cases list. Anything that is not a regular file must be refused with a specific
 * errno and left in place. SetNamedFullAccess is checked to leave permission bits untouched.
 */
#include "engine/core/FileAccess.h"

#include "engine/misc/TextConvert.h"
#include "support/FifoAtName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace zq::core;
using zq::misc::Utf8ToWide;

TEST(FileAccess, OpenAndAccessTakeWidePathsStoredAsUtf8)
{
    zqtest::TempDir dir;
    const std::string name = dir.File("\u0441\u0435\u0439\u0432 \u21161.txt");
    std::FILE* file = FileOpenW(Utf8ToWide(name), L"wt");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("line\n", file), 0);
    std::fclose(file);
    EXPECT_EQ(zqtest::ReadFile(name), "line\n");  // the UTF-8 name on disk, no CR added

    std::FILE* read = FileOpenA(name.c_str(), "rb");
    ASSERT_NE(read, nullptr);
    std::fclose(read);
    EXPECT_EQ(FileOpenW(Utf8ToWide(dir.File("none")), L"rb"), nullptr);
    EXPECT_EQ(FileOpenA(nullptr, "rb"), nullptr);
    EXPECT_EQ(FileOpenW(L"", L"rb"), nullptr);

    struct Case {
        std::string path;
        int mode;
        int result;
    };
    // Modes follow the runtime's access convention: 0 means existence, 2 write, 4 read and 6 both.
    // A folder is expected to pass the existence check.
    const Case cases[] = {
        {name, 0, 0}, {name, 2, 0}, {name, 4, 0}, {name, 6, 0},
        {dir.Path(), 0, 0},                        // folders exist too
        {dir.File("none"), 0, -1}, {dir.File("none"), 4, -1},
        {name, 1, -1}, {name, 8, -1}, {name, -1, -1},   // not modes of the runtime
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileAccessW(Utf8ToWide(c.path), c.mode), c.result) << c.path << " " << c.mode;
        EXPECT_EQ(FileAccessA(c.path.c_str(), c.mode), c.result) << c.path << " " << c.mode;
    }
    EXPECT_EQ(FileAccessA(nullptr, 0), -1);
}

// A FIFO or a folder where a file is expected is refused in every mode, without waiting for the
// FIFO's other end, and stays as it was.
TEST(FileAccess, OnlyRegularFilesAreOpened)
{
    // Read modes on a FIFO expect EINVAL and write or append modes ENXIO. A folder gives EISDIR
    // for reading and writing alike.
    const struct {
        bool fifo;
        const wchar_t* mode;
        int error;
    } cases[] = {
        {true, L"rb", EINVAL}, {true, L"r+", EINVAL},  {true, L"wb", ENXIO},
        {true, L"a", ENXIO},   {false, L"rb", EISDIR}, {false, L"wt", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fifo ? "FIFO " : "folder ") << zq::misc::WideToUtf8(c.mode));
        zqtest::TempDir dir;
        const std::string path = dir.File("lang");
        std::unique_ptr<zqtest::FifoAtName> fifo;
        if (c.fifo) {
            fifo = std::make_unique<zqtest::FifoAtName>(path);
            ASSERT_TRUE(fifo->IsMade());
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        // Cleared first so that an errno left by earlier calls cannot satisfy the check.
        errno = 0;
        std::FILE* file = FileOpenW(Utf8ToWide(path), c.mode);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        // Closed only if the open wrongly succeeded, so one failing case does not leak its stream
        // into the next.
        if (file)
            std::fclose(file);
        struct stat st {};
        // lstat looks at the name itself, so the check sees whether the FIFO or folder is still
        // what sits at that name.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true);
    }
}

TEST(FileAccess, ReadOnlyFilesRefuseWriteAccess)
{
    // Root passes permission checks whatever the mode bits say, so the refusals below would not
    // hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    zqtest::TempDir dir;
    const std::string name = dir.File("ro");
    ASSERT_TRUE(zqtest::WriteFile(name, "x"));
    ::chmod(name.c_str(), 0400);
    // With 0400 only the owner may read, so mode 4 succeeds while 2 and 6, which both ask for
    // write, fail.
    EXPECT_EQ(FileAccessA(name.c_str(), 4), 0);
    EXPECT_EQ(FileAccessA(name.c_str(), 2), -1);
    EXPECT_EQ(FileAccessA(name.c_str(), 6), -1);
}

TEST(FileAccess, FullAccessForEveryoneLeavesTheRightsAsTheyAre)
{
    zqtest::TempDir dir;
    const std::string folder = dir.File("saves");
    const std::string file = folder + "/profile.xml";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(zqtest::WriteFile(file, "x"));
    ::chmod(folder.c_str(), 0700);
    ::chmod(file.c_str(), 0600);
    for (const bool inherit : {true, false}) {
        SetNamedFullAccess(Utf8ToWide(folder), inherit);
        SetNamedFullAccess(Utf8ToWide(file), inherit);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits, so any added right would show.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}
