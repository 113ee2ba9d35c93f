// Several files written together: a failure or a signal while they are moved into place takes back
// those already there, so that the destinations are as they were; a signal once the last one is in
// place leaves them whole.

#include "tools/common/FileOutput.h"

#include "support/AsPlayer.h"
#include "support/FaultyRename.h"
#include "support/FolderListing.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace fileoutputs {

// Writes a.png, sub/c.png and b.xml into the folder with that rename failing or bringing the signal;
// the tool's status when the folder is as expected (whole, or as before), 1 otherwise.
int WriteAndCheck(const zqtest::TempDir& dir, int rename, int signal, bool whole,
                  const std::map<std::string, std::string>& before, const char* reason)
{
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.Rename = zqtest::FaultyRename::Rename;
    zqtest::FaultyRename::Arm(rename, signal);
    zqtest::ScopedDiskCalls disk(calls);
    zq::tools::CFileOutputs outputs;
    outputs.Add(dir.File("a.png"), "new a");
    outputs.Add(dir.File("sub/c.png"), "new c");
    outputs.Add(dir.File("b.xml"), "new b");
    std::string error;
    const bool written = outputs.Write(error);
    const std::map<std::string, std::string> after = zqtest::FolderListing(dir.Path(), false);
    const bool isWhole = after.size() == 4 && zqtest::ReadFile(dir.File("a.png")) == "new a" &&
                         zqtest::ReadFile(dir.File("sub/c.png")) == "new c" &&
                         zqtest::ReadFile(dir.File("b.xml")) == "new b";
    if (written != whole || (whole ? !isWhole : after != before) || error.find(reason) == std::string::npos) {
        std::fprintf(stderr, "written %d, error \"%s\", %zu entries\n", written, error.c_str(), after.size());
        return 1;
    }
    return zq::tools::EndStatus(0);
}

} // namespace fileoutputs

TEST(FileOutputsDeathTest, AFailureOrASignalWhileTheFilesMoveIntoPlaceTakesBackThoseInPlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        int rename;
        int signal;
        bool whole;          // the files in place as a whole
        const char* error;   // of a write given up
    } cases[] = {
        {"the first fails", 1, 0, false, "cannot write "},
        {"the second fails", 2, 0, false, "cannot write "},
        {"the last fails", 3, 0, false, "cannot write "},
        {"SIGINT at the first", 1, SIGINT, false, "stopped by SIGINT; nothing written"},
        {"SIGTERM at the second", 2, SIGTERM, false, "stopped by SIGTERM; nothing written"},
        {"SIGINT at the last", 3, SIGINT, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        // Two files replaced, one new in a folder of its own, made by the write.
        ASSERT_TRUE(zqtest::WriteFile(dir.File("a.png"), "old a"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("b.xml"), "old b"));
        const std::map<std::string, std::string> before = zqtest::FolderListing(dir.Path(), false);
        // In a process of its own: a signal noted stays noted for the process.
        EXPECT_EXIT(std::exit(fileoutputs::WriteAndCheck(dir, c.rename, c.signal, c.whole, before, c.error)),
                    ::testing::ExitedWithCode(c.signal != 0 ? 128 + c.signal : 0), "");
    }
}

namespace fileoutputs {

int g_LinkError = 0;
// Whether a link of the write's own new file (at its temporary name) is made: protected_hardlinks
// refuses another user's file alone, a file system without hard links every file.
bool g_NewFileLinks = false;

// The folder's files by their paths in it with their bytes, and its folders with nothing.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries[entry.path().lexically_relative(folder).string()] =
            entry.is_directory() ? "" : zqtest::ReadFile(entry.path().string());
    return entries;
}

// As such a file system answers: a missing file is missing first.
int Link(const char* from, const char* to)
{
    const std::string path = from;
    if (g_NewFileLinks && path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0)
        return ::link(from, to);
    return errno = ::access(from, F_OK) == 0 ? g_LinkError : ENOENT, -1;
}

// Writes a.png over an old one, sub/c.png new and b.xml over an old one with every link refused
// with the error and the given rename failing or bringing the signal; 1 when the folder or the error
// is not what the expected ones say, else the tool's status.
int WriteWithoutLinks(const zqtest::TempDir& dir, int linkError, bool newFileLinks, int rename, int signal,
                      bool written, const std::map<std::string, std::string>& expected, const char* reason,
                      const char* absent)
{
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.Link = Link;
    calls.Rename = zqtest::FaultyRename::Rename;
    g_LinkError = linkError;
    g_NewFileLinks = newFileLinks;
    zqtest::FaultyRename::Arm(rename, signal);
    zqtest::ScopedDiskCalls disk(calls);
    zq::tools::CFileOutputs outputs;
    outputs.Add(dir.File("a.png"), "new a");
    outputs.Add(dir.File("sub/c.png"), "new c");
    outputs.Add(dir.File("b.xml"), "new b");
    std::string error;
    const bool done = outputs.Write(error);
    const std::map<std::string, std::string> after = Contents(dir.Path());
    if (done != written || after != expected || error.find(reason) == std::string::npos ||
        (*absent && error.find(absent) != std::string::npos)) {
        std::fprintf(stderr, "written %d, error \"%s\", %zu entries\n", done, error.c_str(), after.size());
        return 1;
    }
    return zq::tools::EndStatus(0);
}

} // namespace fileoutputs

// Where the file system has no hard links the old files cannot be kept aside: the files are
// replaced plainly, so that the tools still write there, whoever owns the old files (root, on an
// exFAT mount for all). EPERM for the old file alone, as protected_hardlinks answers for another
// user's file, and other refused links fail the write, which then changes nothing. A write stopped
// part way there leaves the files replaced so far new, and says so, while a new file is still taken
// back.
TEST(FileOutputsDeathTest, WithoutHardLinksTheFilesAreReplacedPlainly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::map<std::string, std::string> whole = {
        {"a.png", "new a"}, {"b.xml", "new b"}, {"sub", ""}, {"sub/c.png", "new c"}};
    const std::map<std::string, std::string> old = {{"a.png", "old a"}, {"b.xml", "old b"}};
    const std::map<std::string, std::string> firstNew = {{"a.png", "new a"}, {"b.xml", "old b"}};
    const struct {
        const char* what;
        int link;
        bool newFileLinks;
        bool othersFiles; // the old files another user's (root's, as on a mount for all)
        int rename;
        int signal;
        bool written;
        const std::map<std::string, std::string>& after;
        const char* error;
        const char* absent; // what the error must not say
    } cases[] = {
        {"FAT's EPERM", EPERM, false, false, 0, 0, true, whole, "", ""},
        {"exFAT for all: EPERM, files not ours", EPERM, false, true, 0, 0, true, whole, "", ""},
        {"EOPNOTSUPP", EOPNOTSUPP, false, false, 0, 0, true, whole, "", ""},
        {"ENOSYS", ENOSYS, false, false, 0, 0, true, whole, "", ""},
        {"protected_hardlinks", EPERM, true, true, 0, 0, false, old, "a.png: Operation not permitted", ""},
        {"EPERM for an old file of ours alone", EPERM, true, false, 0, 0, false, old,
         "a.png: Operation not permitted", ""},
        {"too many links", EMLINK, false, false, 0, 0, false, old, "a.png: Too many links", ""},
        {"another device", EXDEV, false, false, 0, 0, false, old, "a.png: Invalid cross-device link", ""},
        {"a failing disk", EIO, false, false, 0, 0, false, old, "a.png: Input/output error", ""},
        {"SIGINT at the second", EPERM, false, false, 2, SIGINT, false, firstNew,
         "stopped by SIGINT; " /* then the path */, "nothing written"},
        {"the last fails", EOPNOTSUPP, false, false, 3, 0, false, firstNew, "b.xml: Input/output error; ",
         "nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root makes a file another user's.
        if (c.othersFiles && !zqtest::AsPlayer::IsOtherUser())
            continue;
        zqtest::TempDir dir;
        ASSERT_TRUE(zqtest::WriteFile(dir.File("a.png"), "old a"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("b.xml"), "old b"));
        if (c.othersFiles) {
            ASSERT_TRUE(zqtest::AsPlayer::Give(dir.File("a.png")));
            ASSERT_TRUE(zqtest::AsPlayer::Give(dir.File("b.xml")));
        }
        const std::string reason = c.rename == 0
                                       ? std::string(c.error)
                                       : c.error + dir.File("a.png") +
                                             " holds the new file, the old one cannot be put back (" +
                                             std::strerror(c.link) + ")";
        EXPECT_EXIT(std::exit(fileoutputs::WriteWithoutLinks(dir, c.link, c.newFileLinks, c.rename, c.signal,
                                                             c.written, c.after, reason.c_str(), c.absent)),
                    ::testing::ExitedWithCode(c.signal != 0 ? 128 + c.signal : 0), "");
    }
}
