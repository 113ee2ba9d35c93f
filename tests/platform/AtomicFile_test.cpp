#include "engine/platform/sys/AtomicFile.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"

#include "support/AsPlayer.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "support/ScopedDiskCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zq::platform::AtomicFile;
using zqtest::FileNames;

namespace {

mode_t Mode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Restores the process's umask when it ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_Old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_Old); }

private:
    mode_t m_Old;
};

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
        EXPECT_EQ(FileNames(dir.Path()).size(), 2u);
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(file.IsSynced());
    }
    EXPECT_EQ(zqtest::ReadFile(path), "new text");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"saves.xml"});

    // An abandoned file leaves the target alone.
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(zqtest::ReadFile(path), "new text");
    EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"saves.xml"});
}

// Each step up to the rename failing as a full or failing disk makes the save fail: it answers false
// with the step's errno, the old file stays and no temporary file is left.
TEST(AtomicFile, EveryFailingStepFailsTheSave)
{
    using Calls = AtomicFile::Calls;
    struct Case {
        const char* step;
        void (*breakCall)(Calls&);
        int error;
    };
    const Case cases[] = {
        {"open", [](Calls& c) { c.Open = [](const char*, int, mode_t) { return errno = EDQUOT, -1; }; }, EDQUOT},
        {"write", [](Calls& c) { c.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; },
         ENOSPC},
        {"short writes that end", [](Calls& c) { c.Write = [](int, const void*, size_t) -> ssize_t { return 0; }; },
         ENOSPC},
        {"file sync", [](Calls& c) { c.SyncFile = [](int) { return errno = EIO, -1; }; }, EIO},
        {"rename", [](Calls& c) { c.Rename = [](const char*, const char*) { return errno = EIO, -1; }; }, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        zqtest::TempDir dir;
        const std::string path = dir.File("options.xml");
        ASSERT_TRUE(zqtest::WriteFile(path, "old"));
        Calls calls = AtomicFile::SystemCalls();
        c.breakCall(calls);
        zqtest::ScopedDiskCalls disk(calls);
        AtomicFile file;
        const bool saved = file.Open(path) && file.Write("new", 3) && file.Commit();
        EXPECT_FALSE(saved);
        EXPECT_FALSE(file.IsSynced());
        EXPECT_EQ(file.GetError(), c.error) << std::strerror(file.GetError());
        EXPECT_EQ(zqtest::ReadFile(path), "old");
        EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"options.xml"});
        // A failed file stays failed.
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), c.error);
    }
}

// The rename done, a folder that cannot be synced (one the user may write to but not read, or a
// failing disk) leaves the save done, which the commit answers, and tells that it is not synced yet.
TEST(AtomicFile, AFolderSyncThatFailsLeavesTheSaveDoneButNotSynced)
{
    struct Case {
        const char* what;
        mode_t folderMode;
        int (*syncFolder)(int);
        int error;
    };
    const Case cases[] = {
        {"folder 0300", 0300, ::fsync, EACCES},
        {"failing disk", 0700, [](int) { return errno = EIO, -1; }, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        const std::string folder = dir.File("saves");
        const std::string path = folder + "/options.xml";
        std::filesystem::create_directory(folder);
        ASSERT_TRUE(zqtest::WriteFile(path, "old"));
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        ASSERT_TRUE(zqtest::AsPlayer::Give(folder));
        ASSERT_TRUE(zqtest::AsPlayer::Give(path));
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        AtomicFile::Calls calls = AtomicFile::SystemCalls();
        calls.SyncFolder = c.syncFolder;
        zqtest::ScopedDiskCalls disk(calls);
        // Root reads any folder: the folder's bits stop only a player.
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      AtomicFile file;
                      if (!file.Open(path) || !file.Write("new", 3))
                          return std::string("not written: ") + std::strerror(file.GetError());
                      if (!file.Commit())
                          return std::string("the commit answers a failure: ") + std::strerror(file.GetError());
                      if (file.IsSynced())
                          return "synced";
                      return file.GetError() == c.error ? "" : std::string("error ") + std::strerror(file.GetError());
                  }),
                  "");
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(zqtest::ReadFile(path), "new");
        EXPECT_EQ(FileNames(folder), std::set<std::string>{"options.xml"});
    }
}

TEST(AtomicFile, AFolderItsFileSystemCannotSyncIsNoFailure)
{
    zqtest::TempDir dir;
    AtomicFile::Calls calls = AtomicFile::SystemCalls();
    calls.SyncFolder = [](int) { return errno = EINVAL, -1; };
    zqtest::ScopedDiskCalls disk(calls);
    AtomicFile file;
    EXPECT_TRUE(file.Open(dir.File("records.xml")) && file.Write("new", 3) && file.Commit());
    EXPECT_EQ(zqtest::ReadFile(dir.File("records.xml")), "new");
}

TEST(AtomicFile, ModesUnderTheUmask)
{
    struct Case {
        AtomicFile::Access access;
        mode_t umask;
        mode_t oldMode; // 0: no old file
        mode_t mode;
    };
    const Case cases[] = {
        {AtomicFile::Shared, 022, 0, 0644},         {AtomicFile::Shared, 002, 0, 0664},
        {AtomicFile::Shared, 002, 0600, 0600},      {AtomicFile::OwnerOnly, 022, 0, 0600},
        {AtomicFile::OwnerOnly, 002, 0, 0600},      {AtomicFile::OwnerOnly, 002, 0664, 0600},
        {AtomicFile::OwnerOnly, 022, 0644, 0600},   {AtomicFile::OwnerOnly, 0277, 0, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "access " << c.access << " umask " << std::oct << c.umask << " old "
                                        << c.oldMode);
        zqtest::TempDir dir;
        const std::string path = dir.File("records.xml");
        if (c.oldMode != 0) {
            ASSERT_TRUE(zqtest::WriteFile(path, "old"));
            ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
        }
        ScopedUmask mask(c.umask);
        AtomicFile file;
        ASSERT_TRUE(file.Open(path, c.access));
        // Private from the moment the temporary file exists, not only once it is renamed.
        for (const std::string& name : FileNames(dir.Path())) {
            if (name != "records.xml" && c.access == AtomicFile::OwnerOnly) {
                EXPECT_EQ(Mode(dir.File(name)), 0600u) << name;
            }
        }
        ASSERT_TRUE(file.Write("new", 3) && file.Commit());
        EXPECT_EQ(Mode(path), c.mode);
        EXPECT_EQ(zqtest::ReadFile(path), "new");
    }
}

namespace {

int g_ModeError = 0;
// When set, only the file of this inode refuses its bits (with EPERM), as another user's file does.
ino_t g_RefusedInode = 0;

int RefusedChangeMode(int fd, mode_t mode)
{
    struct stat st {};
    if (g_RefusedInode != 0 ? ::fstat(fd, &st) != 0 || st.st_ino != g_RefusedInode : g_ModeError == 0)
        return ::fchmod(fd, mode);
    return errno = g_RefusedInode != 0 ? EPERM : g_ModeError, -1;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// In a process of its own (the line is said once a process): opens the engine's log over an older one
// and saves two owner-only files with the bits refused as the case says; 0 when the log, the saves
// and the lines about them are as expected, else 1 after saying what differs.
int SaveWithModesRefused(const std::string& folder, int error, bool olderLogAlone, bool logOpened, bool saved,
                         std::size_t lines)
{
    const std::string log = folder + "/log.zqlog";
    struct stat older {};
    ::stat(log.c_str(), &older);
    g_ModeError = error;
    g_RefusedInode = olderLogAlone ? older.st_ino : 0;
    AtomicFile::Calls calls = AtomicFile::SystemCalls();
    calls.ChangeMode = RefusedChangeMode;
    zqtest::ScopedDiskCalls disk(calls);
    zq::diag::CLog& engineLog = zq::diag::CLog::Instance();
    engineLog.Close();
    engineLog.Open(zq::misc::Utf8ToWide(log));
    const bool opened = engineLog.IsOpen();
    bool both = true;
    for (const char* name : {"/saves.xml", "/options.xml"}) {
        AtomicFile file;
        both =
            file.Open(folder + name, AtomicFile::OwnerOnly) && file.Write("new", 3) && file.Commit() && both;
    }
    engineLog.Close();
    const std::string text = zqtest::ReadFile(log);
    const std::size_t said =
        Occurrences(text, " is kept without permissions: its file system has none to set");
    std::set<std::string> expected = {"log.zqlog"};
    if (saved)
        expected.insert({"saves.xml", "options.xml"});
    const std::set<std::string> names = FileNames(folder);
    if (opened != logOpened || both != saved || said != lines || names != expected ||
        (!logOpened && text != "older\n")) {
        std::fprintf(stderr, "log %s, saved %d, said %zu times, %zu files\n%s",
                     opened ? "opened" : "not opened", both, said, names.size(), text.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Where the file system keeps no permissions (a FUSE FAT mount answers ENOSYS, exFAT mounted for all
// EPERM for every file, root's), the saves and the log are kept as the mount has them, and the log
// says so once. EPERM for the older log alone is another user's file on a file system with owners:
// it is not written into; nor is a file whose bits fail otherwise.
TEST(AtomicFileDeathTest, WithoutPermissionsToSetFilesAreSavedAndTheLogSaysSoOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        int error;
        bool olderLogAlone;
        bool logOpened;
        bool saved;
        std::size_t lines;
    } cases[] = {
        {"FUSE FAT: ENOSYS", ENOSYS, false, true, true, 1},
        {"EOPNOTSUPP", EOPNOTSUPP, false, true, true, 1},
        {"exFAT for all: EPERM for every file", EPERM, false, true, true, 1},
        {"EPERM for the older log alone", 0, true, false, true, 0},
        {"a failing disk", EIO, false, false, false, 0},
        {"nothing refused", 0, false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        ASSERT_TRUE(zqtest::WriteFile(dir.File("log.zqlog"), "older\n"));
        EXPECT_EXIT(std::exit(SaveWithModesRefused(dir.Path(), c.error, c.olderLogAlone, c.logOpened, c.saved,
                                                   c.lines)),
                    ::testing::ExitedWithCode(0), "");
    }
}

// Temporary files that killed writers left go, by the next save of the target or by a call that
// removes them alone; files of the same names that are no dead writer's of this user stay: a live
// writer's, other names, a link, a folder and another user's file. A save names in the log each
// file it swept; the call alone hands them to its caller, which logs them.
TEST(AtomicFile, StaleTemporaryFilesOfTheTargetAreRemovedAndNothingElse)
{
    const struct {
        const char* way;
        bool (*sweep)(const std::string& path);
        bool logs;
    } ways[] = {
        {"a save of the target",
         [](const std::string& path) {
             AtomicFile file;
             return file.Open(path) && file.Write("new", 3) && file.Commit();
         },
         true},
        {"RemoveTemporaries",
         [](const std::string& path) {
             AtomicFile file;
             return file.RemoveTemporaries({path}) && file.IsSynced() && file.GetError() == 0;
         },
         false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        zqtest::LogCapture log;
        zqtest::TempDir dir;
        const std::string path = dir.File("saves.xml");
        ASSERT_TRUE(zqtest::WriteFile(path, "old"));
        // A live writer of the same target, in the middle of its save.
        AtomicFile live;
        ASSERT_TRUE(live.Open(path));
        ASSERT_TRUE(live.Write("live", 4));
        std::set<std::string> kept = FileNames(dir.Path());
        // Left by killed writers: these go.
        for (const char* name : {"saves.xml.0123456789abcdef.tmp", "saves.xml.4242-7.tmp"})
            ASSERT_TRUE(zqtest::WriteFile(dir.File(name), "stale"));
        // Not ours, or not stale: these stay.
        const char* others[] = {"saves.xml.backup.tmp",           "saves.xml.0123456789ABCDEF.tmp",
                                "saves.xml.0123456789abcde.tmp",  "saves.xml.0123456789abcdef.tmp.keep",
                                "records.xml.0123456789abcdef.tmp", "xsaves.xml.0123456789abcdef.tmp",
                                "saves.xml.-7.tmp",               "saves.xml..tmp"};
        for (const char* name : others) {
            ASSERT_TRUE(zqtest::WriteFile(dir.File(name), "other"));
            kept.insert(name);
        }
        ASSERT_TRUE(zqtest::WriteFile(dir.File("elsewhere"), "victim"));
        ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("saves.xml.fedcba9876543210.tmp").c_str()), 0);
        std::filesystem::create_directory(dir.File("saves.xml.00000000deadbeef.tmp"));
        kept.insert({"elsewhere", "saves.xml.fedcba9876543210.tmp", "saves.xml.00000000deadbeef.tmp"});
        if (zqtest::AsPlayer::IsOtherUser()) {
            const std::string theirs = dir.File("saves.xml.1111111111111111.tmp");
            ASSERT_TRUE(zqtest::WriteFile(theirs, "theirs"));
            ASSERT_TRUE(zqtest::AsPlayer::Give(theirs));
            kept.insert("saves.xml.1111111111111111.tmp");
        }

        ASSERT_TRUE(way.sweep(path));
        EXPECT_EQ(FileNames(dir.Path()), kept);
        for (const char* name : {"saves.xml.0123456789abcdef.tmp", "saves.xml.4242-7.tmp"})
            EXPECT_EQ(log.Contains("[platform][1]: removed " + dir.File(name) + ", left by a save that did not finish\n"),
                      way.logs)
                << name << "\n" << log.Text();
        for (const std::string& name : kept)
            EXPECT_FALSE(log.Contains("removed " + dir.File(name) + ",")) << name;
        EXPECT_EQ(zqtest::ReadFile(dir.File("elsewhere")), "victim");
        // The live writer's file was left alone: it still commits.
        ASSERT_TRUE(live.Commit());
        EXPECT_EQ(zqtest::ReadFile(path), "live");
    }
}

namespace {

int g_FolderSyncs = 0;

} // namespace

// Removing temporary files alone: the targets may lie in several folders, each looked through once
// and synced once when it lost a file; a sync that fails leaves them removed but not synced; a folder
// the player may not change, or not read, answers false with the reason and keeps the files.
TEST(AtomicFile, RemoveTemporariesSyncsWhatItChangedAndSaysWhatStays)
{
    const struct {
        const char* what;
        mode_t mode;
        int (*syncFolder)(int);
        bool stale;
        bool removed;
        int error;
        bool synced;
        int syncs;
    } cases[] = {
        {"two folders", 0700, [](int fd) { return ++g_FolderSyncs, ::fsync(fd); }, true, true, 0, true, 2},
        {"nothing stale", 0700, [](int fd) { return ++g_FolderSyncs, ::fsync(fd); }, false, true, 0, true, 0},
        {"a failing sync", 0700, [](int) { return ++g_FolderSyncs, errno = EIO, -1; }, true, true, EIO, false, 1},
        {"a folder the player may not change", 0500, ::fsync, true, false, EACCES, false, 0},
        {"a folder the player may not read", 0300, ::fsync, true, false, EACCES, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        const std::string first = dir.File("saves");
        const std::string second = dir.File("other");
        std::set<std::string> stale;
        for (const std::string& folder : {first, second}) {
            ASSERT_TRUE(std::filesystem::create_directory(folder));
            ASSERT_TRUE(zqtest::AsPlayer::Give(folder));
            if (!c.stale)
                continue;
            for (const char* name : {"/a.sav.0123456789abcdef.tmp", "/a.sav.damaged.fedcba9876543210.tmp"}) {
                ASSERT_TRUE(zqtest::WriteFile(folder + name, "stale"));
                ASSERT_TRUE(zqtest::AsPlayer::Give(folder + name));
            }
        }
        const std::set<std::string> before = FileNames(first);
        ASSERT_EQ(::chmod(first.c_str(), c.mode), 0);
        AtomicFile::Calls calls = AtomicFile::SystemCalls();
        calls.SyncFolder = c.syncFolder;
        zqtest::ScopedDiskCalls disk(calls);
        EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                      g_FolderSyncs = 0;
                      AtomicFile file;
                      const bool removed = file.RemoveTemporaries(
                          {first + "/a.sav", first + "/a.sav.damaged", second + "/a.sav", second + "/a.sav.damaged"});
                      if (removed != c.removed || file.GetError() != c.error || file.IsSynced() != c.synced)
                          return std::string("answered ") + (removed ? "true" : "false") + ", " +
                                 std::strerror(file.GetError()) + (file.IsSynced() ? ", synced" : ", not synced");
                      return g_FolderSyncs == c.syncs ? "" : std::to_string(g_FolderSyncs) + " folder syncs";
                  }),
                  "");
        ::chmod(first.c_str(), 0700);
        EXPECT_EQ(FileNames(first), c.removed ? std::set<std::string>{} : before);
    }
}

// Names that a writer with predictable names would try can be planted to make every save fail.
TEST(AtomicFile, PlantedNamesCannotStopASave)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("options.xml");
    ASSERT_TRUE(zqtest::WriteFile(dir.File("elsewhere"), "victim"));
    for (int n = 1; n <= 200; ++n) {
        const std::string name = path + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
        ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), name.c_str()), 0);
    }
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        for (const std::string& name : FileNames(dir.Path())) {
            if (AtomicFile::IsTemporaryName("options.xml", name) && name.find('-') == std::string::npos)
                names.insert(name);
        }
        ASSERT_TRUE(file.Write("new", 3) && file.Commit());
    }
    EXPECT_EQ(zqtest::ReadFile(path), "new");
    EXPECT_EQ(zqtest::ReadFile(dir.File("elsewhere")), "victim");
    // A new random name for every save.
    EXPECT_EQ(names.size(), 3u);
}

// A commit that keeps the old file aside: the target holds the new content and the old file waits
// under a temporary name of the target; Revert puts the target back as it was (the same file, or
// none when there was none), DropOld or the end of the object lets the commit stand.
TEST(AtomicFile, ARevertibleCommitIsTakenBackOrStands)
{
    for (const bool existed : {true, false}) {
        for (const bool revert : {true, false}) {
            SCOPED_TRACE(std::string(existed ? "over a file" : "no file before") + (revert ? ", reverted" : ", kept"));
            zqtest::TempDir dir;
            const std::string path = dir.File("a.png");
            if (existed) {
                ASSERT_TRUE(zqtest::WriteFile(path, "old"));
                ::chmod(path.c_str(), 0640);
            }
            struct stat old {};
            ::stat(path.c_str(), &old);
            {
                AtomicFile file;
                ASSERT_TRUE(file.Open(path));
                ASSERT_TRUE(file.Write("new", 3));
                ASSERT_TRUE(file.CommitRevertibly());
                EXPECT_EQ(zqtest::ReadFile(path), "new");
                const std::set<std::string> names = FileNames(dir.Path());
                EXPECT_EQ(names.size(), existed ? 2u : 1u);
                for (const std::string& name : names)
                    EXPECT_TRUE(name == "a.png" || AtomicFile::IsTemporaryName("a.png", name)) << name;
                if (revert) {
                    ASSERT_TRUE(file.Revert());
                    // Only once.
                    EXPECT_FALSE(file.Revert());
                }
            }
            const std::set<std::string> left = FileNames(dir.Path());
            if (revert && !existed) {
                EXPECT_TRUE(left.empty());
                continue;
            }
            EXPECT_EQ(left, std::set<std::string>{"a.png"});
            EXPECT_EQ(zqtest::ReadFile(path), revert ? "old" : "new");
            struct stat now {};
            ::stat(path.c_str(), &now);
            EXPECT_EQ(now.st_ino == old.st_ino, revert);
            EXPECT_TRUE(!existed || Mode(path) == 0640u) << Mode(path);
        }
    }
}

// On a file system with hard links, protected_hardlinks refuses a link of another user's file with
// EPERM, as FAT does every link: a link of the write's own new file tells the two apart. Another
// user's file is not replaced where it cannot be kept aside; the player's own is, and is taken back.
TEST(AtomicFile, AnotherUsersFileWhoseLinkIsRefusedIsNotReplacedRevertibly)
{
    if (!zqtest::AsPlayer::IsOtherUser())
        GTEST_SKIP() << "only root makes a file another user's";
    if (zqtest::ReadFile("/proc/sys/fs/protected_hardlinks") != "1\n")
        GTEST_SKIP() << "protected_hardlinks is not set";
    zqtest::TempDir dir;
    const std::string folder = dir.File("out");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    ASSERT_TRUE(zqtest::AsPlayer::Give(folder));
    // One the player may read but not write: protected_hardlinks lets others link only what they could
    // write.
    ASSERT_TRUE(zqtest::WriteFile(folder + "/root.png", "root's"));
    ::chmod((folder + "/root.png").c_str(), 0644);
    ASSERT_TRUE(zqtest::WriteFile(folder + "/own.png", "own"));
    ASSERT_TRUE(zqtest::AsPlayer::Give(folder + "/own.png"));
    EXPECT_EQ(zqtest::AsPlayer::Run([&]() -> std::string {
                  AtomicFile theirs;
                  if (!theirs.Open(folder + "/root.png") || !theirs.Write("new", 3))
                      return "root's: not opened";
                  if (theirs.CommitRevertibly() || theirs.GetError() != EPERM)
                      return std::string("root's: committed, or ") + std::strerror(theirs.GetError());
                  AtomicFile own;
                  if (!own.Open(folder + "/own.png") || !own.Write("new", 3) || !own.CommitRevertibly() ||
                      !own.Revert())
                      return std::string("own: ") + std::strerror(own.GetError());
                  return "";
              }),
              "");
    EXPECT_EQ(zqtest::ReadFile(folder + "/root.png"), "root's");
    EXPECT_EQ(zqtest::ReadFile(folder + "/own.png"), "own");
    EXPECT_EQ(FileNames(folder), (std::set<std::string>{"own.png", "root.png"}));
}

// A file removed revertibly waits aside under one of its temporary names: Revert puts it back as it
// was (the same file, its bits kept), DropOld or the end of the object lets the removal stand. With
// nothing at the name there is nothing to put back, and no failure.
TEST(AtomicFile, ARevertibleRemovalIsTakenBackOrStands)
{
    enum End { Reverted, Dropped, Destroyed };
    for (const bool existed : {true, false}) {
        for (const End end : {Reverted, Dropped, Destroyed}) {
            SCOPED_TRACE(std::string(existed ? "a file" : "no file") + ", " +
                         (end == Reverted ? "reverted" : end == Dropped ? "dropped" : "destroyed"));
            zqtest::TempDir dir;
            const std::string path = dir.File("notes.txt");
            ASSERT_TRUE(zqtest::WriteFile(dir.File("other.txt"), "other"));
            if (existed) {
                ASSERT_TRUE(zqtest::WriteFile(path, "the user's"));
                ::chmod(path.c_str(), 0640);
            }
            struct stat old {};
            ::stat(path.c_str(), &old);
            {
                AtomicFile file;
                ASSERT_TRUE(file.RemoveRevertibly(path));
                EXPECT_FALSE(std::filesystem::exists(path));
                const std::set<std::string> names = FileNames(dir.Path());
                EXPECT_EQ(names.size(), existed ? 2u : 1u);
                for (const std::string& name : names)
                    EXPECT_TRUE(name == "other.txt" || AtomicFile::IsTemporaryName("notes.txt", name)) << name;
                if (end == Reverted) {
                    ASSERT_TRUE(file.Revert());
                    // Only once.
                    EXPECT_FALSE(file.Revert());
                } else if (end == Dropped) {
                    file.DropOld();
                    EXPECT_FALSE(file.Revert());
                }
            }
            const std::set<std::string> left = FileNames(dir.Path());
            EXPECT_EQ(zqtest::ReadFile(dir.File("other.txt")), "other");
            if (end != Reverted || !existed) {
                EXPECT_EQ(left, std::set<std::string>{"other.txt"});
                continue;
            }
            EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "other.txt"}));
            EXPECT_EQ(zqtest::ReadFile(path), "the user's");
            struct stat now {};
            ::stat(path.c_str(), &now);
            EXPECT_EQ(now.st_ino, old.st_ino);
            EXPECT_EQ(Mode(path), 0640u);
        }
    }
}

// A writer killed while a file it removed waits aside leaves that file under a temporary name, which
// the next writer of the name removes, as it removes what any killed writer left.
TEST(AtomicFile, ARemovalAKilledWriterLeftIsCleanedByTheNextWrite)
{
    zqtest::TempDir dir;
    const std::string path = dir.File("notes.txt");
    ASSERT_TRUE(zqtest::WriteFile(path, "the user's"));
    // The writer is a child of the test's, killed with the file aside.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file;
        if (file.RemoveRevertibly(path))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::set<std::string> left = FileNames(dir.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(AtomicFile::IsTemporaryName("notes.txt", *left.begin())) << *left.begin();
    EXPECT_EQ(zqtest::ReadFile(dir.File(*left.begin())), "the user's");

    AtomicFile next;
    ASSERT_TRUE(next.Open(path));
    ASSERT_TRUE(next.Write("new", 3));
    ASSERT_TRUE(next.Commit());
    EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(zqtest::ReadFile(path), "new");
}

namespace {

std::string g_LinkTarget;
bool g_NewFileLinks = false;

// EPERM for a link of the target's old file; a link of any other file (the write's new one) is made
// when g_NewFileLinks says so, as on a file system with hard links, and refused alike otherwise.
int LinkRefusingTheOld(const char* from, const char* to)
{
    if (g_NewFileLinks && g_LinkTarget != from)
        return ::link(from, to);
    return errno = EPERM, -1;
}

} // namespace

// EPERM is how FAT refuses every link, and how protected_hardlinks refuses the link of a file the
// writer may not write: only a refused link of the write's own new file says that there are no hard
// links, and the file is replaced plainly. The old file's owner says nothing of it: a file of ours
// refused alone fails the write, which changes nothing.
TEST(AtomicFile, EpermMeansNoHardLinksOnlyWhenTheNewFileIsRefusedToo)
{
    const struct
    {
        const char* what;
        bool newFileLinks;
        bool committed;
    } cases[] = {{"every link refused", false, true}, {"the old file's alone", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        g_LinkTarget = dir.File("a.png");
        g_NewFileLinks = c.newFileLinks;
        ASSERT_TRUE(zqtest::WriteFile(g_LinkTarget, "old"));
        AtomicFile::Calls calls = AtomicFile::SystemCalls();
        calls.Link = LinkRefusingTheOld;
        zqtest::ScopedDiskCalls disk(calls);
        {
            AtomicFile file;
            ASSERT_TRUE(file.Open(g_LinkTarget));
            ASSERT_TRUE(file.Write("new", 3));
            EXPECT_EQ(file.CommitRevertibly(), c.committed);
            EXPECT_EQ(file.GetError(), c.committed ? 0 : EPERM) << std::strerror(file.GetError());
            // Where the old file was not kept aside, nothing can put it back.
            EXPECT_FALSE(c.committed && file.Revert());
        }
        EXPECT_EQ(zqtest::ReadFile(g_LinkTarget), c.committed ? "new" : "old");
        EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"a.png"});
    }
}
