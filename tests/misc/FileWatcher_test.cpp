#include "engine/misc/FileWatcher.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using zq::misc::CFileWatcher;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

constexpr uint32_t kPollMs = 100;
// How long a test waits for a poll thread to see a change: a loaded machine may run a thread
// that slept one period much later.
constexpr double kSeenWithinMs = 20000.0;
// A poll period far longer than any wait of a test: stopping must not sit it out.
constexpr uint32_t kLongPollMs = 600000;

class FileWatcherTest : public ::testing::Test {
protected:
    FileWatcherTest()
    {
        zq::misc::SetFileWatchingDisabled(false);
        EXPECT_TRUE(zqtest::WriteFile(m_Path, "print(1)"));
    }
    ~FileWatcherTest() override { zq::misc::SetFileWatchingDisabled(false); }

    // Moves the file's time on, as a save within the same second might not.
    void Touch() { fs::last_write_time(m_Path, fs::last_write_time(m_Path) + std::chrono::seconds(3)); }

    // Saves a new version the way editors and atomic writers do: a new file renamed over the old
    // one. It keeps the old time, so only the replacement itself can give it away.
    void ReplaceByRename()
    {
        const std::string temp = m_Path + ".tmp";
        ASSERT_TRUE(zqtest::WriteFile(temp, "print(2)"));
        fs::last_write_time(temp, fs::last_write_time(m_Path));
        fs::rename(temp, m_Path);
    }

    // Milliseconds until the watcher reports a change, or a negative value after the limit.
    static double TimeUntilChanged(CFileWatcher& watcher, double limitMs)
    {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const double elapsed = Ms(std::chrono::steady_clock::now() - start).count();
            if (watcher.IsFilesChanged())
                return elapsed;
            if (elapsed > limitMs)
                return -1.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    zqtest::TempDir m_Dir;
    std::string m_Path = m_Dir.File("main.lua");
    std::wstring m_WidePath = zq::misc::Utf8ToWide(m_Path);
};

} // namespace

TEST_F(FileWatcherTest, RefusedWhileDisabledAndOneEntryPerPath)
{
    CFileWatcher watcher(true, 1000, kPollMs);
    zq::misc::SetFileWatchingDisabled(true);
    EXPECT_FALSE(watcher.WatchFile(m_WidePath, true));
    EXPECT_FALSE(watcher.IsFilesChanged()); // nothing was added
    zq::misc::SetFileWatchingDisabled(false);

    EXPECT_TRUE(watcher.WatchFile(m_WidePath, true));
    EXPECT_TRUE(watcher.WatchFile(m_WidePath, true));
    // Marked changed at once, listed once, with the path as given.
    EXPECT_TRUE(watcher.IsFilesChanged());
    const CFileWatcher::WatchList changed = watcher.GetChangedFiles();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].path, m_WidePath);
    EXPECT_TRUE(changed[0].changed);
    watcher.ResetChanges();
    EXPECT_FALSE(watcher.IsFilesChanged());
    EXPECT_TRUE(watcher.GetChangedFiles().empty());
}

TEST_F(FileWatcherTest, ThreadedWatchSeesANewTimeAndARename)
{
    CFileWatcher watcher(true, 1000, kPollMs);
    std::wstring other = zq::misc::Utf8ToWide(m_Dir.File("other.lua"));
    ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("other.lua"), "x"));
    ASSERT_TRUE(watcher.WatchFile(m_WidePath, false));
    ASSERT_TRUE(watcher.WatchFile(other, false));
    EXPECT_FALSE(watcher.IsFilesChanged());

    // A change right after the watch began counts, however late the poll thread starts.
    Touch();
    const double touched = TimeUntilChanged(watcher, kSeenWithinMs);
    EXPECT_GE(touched, 0.0) << "a new modification time was not seen";
    const CFileWatcher::WatchList changed = watcher.GetChangedFiles();
    ASSERT_EQ(changed.size(), 1u); // only the file that changed
    EXPECT_EQ(changed[0].path, m_WidePath);

    // The thread moved its baseline on before it marked the change: after a reset nothing is new.
    watcher.ResetChanges();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kPollMs));
    EXPECT_FALSE(watcher.IsFilesChanged());

    ReplaceByRename();
    EXPECT_GE(TimeUntilChanged(watcher, kSeenWithinMs), 0.0) << "a replacement by rename was not seen";
    ASSERT_EQ(watcher.GetChangedFiles().size(), 1u);
    EXPECT_EQ(watcher.GetChangedFiles()[0].path, m_WidePath);

    // The mark stays however many further saves follow, until reset.
    Touch();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kPollMs));
    ASSERT_EQ(watcher.GetChangedFiles().size(), 1u);
    EXPECT_EQ(watcher.GetChangedFiles()[0].path, m_WidePath);
}

TEST_F(FileWatcherTest, ClearingStopsThreadsPromptlyAndAPathCanBeWatchedAgain)
{
    CFileWatcher watcher(true, 1000, kLongPollMs);
    ASSERT_TRUE(watcher.WatchFile(m_WidePath, false));
    auto start = std::chrono::steady_clock::now();
    watcher.ClearWatches(false);
    watcher.ClearWatches(true);
    EXPECT_LT(Ms(std::chrono::steady_clock::now() - start).count(), kSeenWithinMs);

    // Watched again after a clear that did not wait: the new watch really looks at the file.
    CFileWatcher fast(true, 1000, kPollMs);
    ASSERT_TRUE(fast.WatchFile(m_WidePath, false));
    fast.ClearWatches(false);
    ASSERT_TRUE(fast.WatchFile(m_WidePath, false));
    ReplaceByRename();
    EXPECT_GE(TimeUntilChanged(fast, kSeenWithinMs), 0.0) << "the path was not watched again";
    EXPECT_EQ(fast.GetChangedFiles().size(), 1u);

    // Destruction waits for the threads, without sitting out their period.
    start = std::chrono::steady_clock::now();
    {
        CFileWatcher slow(true, 1000, kLongPollMs);
        ASSERT_TRUE(slow.WatchFile(m_WidePath, false));
        ASSERT_TRUE(slow.WatchFile(zq::misc::Utf8ToWide(m_Dir.File("missing.lua")), false));
    }
    EXPECT_LT(Ms(std::chrono::steady_clock::now() - start).count(), kSeenWithinMs);
}

TEST_F(FileWatcherTest, UnthreadedWatchChecksOnceThePeriodHasPassed)
{
    zq::platform::FakeClock clock(5000.0);
    CFileWatcher watcher(false, 500);
    EXPECT_FALSE(watcher.WatchFile(zq::misc::Utf8ToWide(m_Dir.File("missing.lua")), false));
    ASSERT_TRUE(watcher.WatchFile(m_WidePath, false));

    Touch();
    clock.Advance(500.0);
    EXPECT_FALSE(watcher.IsFilesChanged()); // not more than the period yet
    clock.Advance(1.0);
    EXPECT_TRUE(watcher.IsFilesChanged());
    watcher.ResetChanges();
    EXPECT_FALSE(watcher.IsFilesChanged());

    // From then on every call looks, and a replacement by rename counts.
    ReplaceByRename();
    EXPECT_TRUE(watcher.IsFilesChanged());
    ASSERT_EQ(watcher.GetChangedFiles().size(), 1u);
    EXPECT_EQ(watcher.GetChangedFiles()[0].path, m_WidePath);

    watcher.ClearWatches(false); // unthreaded: removes at once
    EXPECT_FALSE(watcher.IsFilesChanged());
}
