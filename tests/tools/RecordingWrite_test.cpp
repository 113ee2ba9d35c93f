// zqplaythrough's recording is written all or nothing: the replay, the saves and the saves folder's
// other files (which go with the write) are as they were after a failure, a full disk or a signal
// part way through the write.

#include "tools/common/FileOutput.h"
#include "tools/zqplaythrough/SavesFolder.h"

#include "support/FaultyRename.h"
#include "support/FolderListing.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>

namespace recordingwrite {

enum class Fault { Rename, FullDisk, FileSizeLimit };

// Writes a recording over the one in the folder with the fault; the tool's status when the write
// failed and the folder is as it was, or, for a signal at the last move, when it holds the new
// recording alone; 1 otherwise, saying why.
int WriteAndCheck(const zqtest::TempDir& dir, Fault fault, int rename, int signal, bool whole)
{
    const std::map<std::string, std::string> before = zqtest::FolderListing(dir.Path(), false);
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    if (fault == Fault::Rename)
        calls.Rename = zqtest::FaultyRename::Rename;
    if (fault == Fault::FullDisk)
        calls = zqtest::FullDiskCalls();
    if (fault == Fault::FileSizeLimit) {
        // Every write past a file's first KiB fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    zqtest::FaultyRename::Arm(rename, signal);
    zqtest::ScopedDiskCalls disk(calls);
    const std::map<std::string, std::string> saves = {
        {"guid1.sav", std::string(3000, 'g')}, {"records.xml", "new records"}, {"saves.xml", "new saves"}};
    std::string error;
    const bool written = zq::tools::WriteRecording(dir.Path(), saves, "new replay", error);
    const std::map<std::string, std::string> after = zqtest::FolderListing(dir.Path(), false);
    const bool isWhole = written == whole && zqtest::ReadFile(dir.File("replay")) == "new replay" &&
                         zqtest::ReadFile(dir.File("saves/records.xml")) == "new records" &&
                         zqtest::ReadFile(dir.File("saves/saves.xml")) == "new saves" &&
                         zqtest::ReadFile(dir.File("saves/guid1.sav")) == saves.at("guid1.sav") &&
                         after.size() == 5; // replay, saves/ and its three files: the user's went
    if (whole ? !isWhole : (written || after != before || error.empty())) {
        std::fprintf(stderr, "written %d, error \"%s\", %zu entries\n", written, error.c_str(), after.size());
        return 1;
    }
    return zq::tools::EndStatus(0);
}

} // namespace recordingwrite

TEST(RecordingWriteDeathTest, AFailureAFullDiskOrASignalLeavesTheRecordingAndTheUsersFileAsTheyWere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using recordingwrite::Fault;
    // The moves, in order: the user's file aside, guid1.sav, records.xml and saves.xml into place,
    // the replay last.
    const struct {
        const char* what;
        Fault fault;
        int rename;
        int signal;
        bool whole;
    } cases[] = {
        {"the user's file cannot be moved aside", Fault::Rename, 1, 0, false},
        {"the first save fails", Fault::Rename, 2, 0, false},
        {"records.xml fails", Fault::Rename, 3, 0, false},
        {"saves.xml fails", Fault::Rename, 4, 0, false},
        {"the replay fails", Fault::Rename, 5, 0, false},
        {"SIGINT while the user's file goes", Fault::Rename, 1, SIGINT, false},
        {"SIGTERM at records.xml", Fault::Rename, 3, SIGTERM, false},
        {"SIGINT at the replay, the last", Fault::Rename, 5, SIGINT, true},
        {"a full disk", Fault::FullDisk, 0, 0, false},
        {"a file size limit the save exceeds", Fault::FileSizeLimit, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        std::filesystem::create_directories(dir.File("saves"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("replay"), "old replay"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("saves/records.xml"), "old records"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("saves/saves.xml"), "old saves"));
        ASSERT_TRUE(zqtest::WriteFile(dir.File("saves/notes.txt"), "the user's"));
        // In a process of its own: a signal noted stays noted for the process, and so does the limit.
        EXPECT_EXIT(std::exit(recordingwrite::WriteAndCheck(dir, c.fault, c.rename, c.signal, c.whole)),
                    ::testing::ExitedWithCode(c.signal != 0 ? 128 + c.signal : 0), "");
    }
}
