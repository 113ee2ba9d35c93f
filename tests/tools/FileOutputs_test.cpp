// Several files written together: a failure or a signal while they are moved into place takes back
// those already there, so that the destinations are as they were; a signal once the last one is in
// place leaves them whole.

#include "tools/common/FileOutput.h"

#include "support/FolderListing.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace fileoutputs {

// The rename (the move into place) that fails or brings a signal, counted from 1; 0 for none.
int g_Rename = 0;
int g_Signal = 0;
int g_Calls = 0;

int Rename(const char* from, const char* to)
{
    if (++g_Calls == g_Rename) {
        if (g_Signal == 0)
            return errno = EIO, -1;
        std::raise(g_Signal);
    }
    return ::rename(from, to);
}

// Writes a.png, sub/c.png and b.xml into the folder with that rename failing or bringing the signal;
// the tool's status when the folder is as expected (whole, or as before), 1 otherwise.
int WriteAndCheck(const zqtest::TempDir& dir, int rename, int signal, bool whole,
                  const std::map<std::string, std::string>& before, const char* reason)
{
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.Rename = Rename;
    g_Rename = rename;
    g_Signal = signal;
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
