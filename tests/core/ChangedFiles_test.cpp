// The game's files changing on disk under it: what CChangedFiles finds of game.pack's stamp and of
// a mapped file cut short, logged once each and kept once for the player.

#include "engine/core/ChangedFiles.h"
#include "engine/misc/TextConvert.h"
#include "support/CurrentFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using zq::core::CChangedFiles;

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct ChangedFilesTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(zqtest::WriteFile(pack, std::string(3000, 'p')));
        files.Watch(pack);
    }
    void TearDown() override { files.Forget(); }
    // A look well after the one before.
    void Look(const std::string& cutShort = "")
    {
        now += CChangedFiles::kLookMs;
        files.Look(now, cutShort);
    }

    zqtest::TempDir dir;
    const std::string pack = dir.File("game.pack");
    CChangedFiles& files = CChangedFiles::Instance();
    double now = 1000.0;
};

// Each way an update or a user changes the pack is found at the next look, logged with the file's
// name and told once. Only the file the game mapped grown shorter (the same device and inode) is told
// as cut short, since what it lost reads as zeros; another file renamed over it leaves the mapped one
// whole. Each later change is logged too, and told no more.
TEST_F(ChangedFilesTest, EachChangeOfThePackIsLoggedAndTheFirstIsTold)
{
    const struct {
        const char* what;
        std::function<void(const std::string& path)> change;
        bool cutShort;
        const char* logged;
    } cases[] = {
        {"other bytes of the same size, written in place a second later",
         [](const std::string& path) {
             const auto time = fs::last_write_time(path);
             ASSERT_TRUE(zqtest::WriteFile(path, std::string(3000, 'q')));
             fs::last_write_time(path, time + std::chrono::seconds(1));
         },
         false, "changed on disk while the game runs (3000 bytes, now 3000)"},
        {"cut short to a third, its time kept",
         [](const std::string& path) {
             const auto time = fs::last_write_time(path);
             fs::resize_file(path, 1000);
             fs::last_write_time(path, time);
         },
         true, "changed on disk while the game runs (3000 bytes, now 1000)"},
        {"a longer pack copied over it", [](const std::string& path) { zqtest::WriteFile(path, std::string(5000, 'n')); },
         false, "(3000 bytes, now 5000)"},
        {"a shorter pack copied over it", [](const std::string& path) { zqtest::WriteFile(path, std::string(2000, 'n')); },
         true, "(3000 bytes, now 2000)"},
        {"another file renamed over it, of the same size and time",
         [](const std::string& path) {
             const std::string other = path + ".new";
             zqtest::WriteFile(other, std::string(3000, 'p'));
             fs::last_write_time(other, fs::last_write_time(path));
             fs::rename(other, path);
         },
         false, "(3000 bytes, now 3000)"},
        {"a shorter file renamed over it, as an updater replaces it",
         [](const std::string& path) {
             zqtest::WriteFile(path + ".new", std::string(1000, 'n'));
             fs::rename(path + ".new", path);
         },
         false, "(3000 bytes, now 1000)"},
        {"removed", [](const std::string& path) { fs::remove(path); }, false,
         "is gone from disk while the game runs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zqtest::WriteFile(pack, std::string(3000, 'p')));
        files.Watch(pack);
        zqtest::LogCapture log;
        Look();
        EXPECT_EQ(files.TakeUntold(), L"");
        c.change(pack);
        Look();
        EXPECT_EQ(files.TakeUntold(), zq::misc::Utf8ToWide(pack));
        EXPECT_EQ(files.WasCutShort(), c.cutShort);
        EXPECT_EQ(files.TakeUntold(), L"");
        Look();
        EXPECT_EQ(Occurrences(log.Text(), c.logged), 1u) << log.Text();
        EXPECT_EQ(Occurrences(log.Text(), pack), 1u) << log.Text();
        // Changed again: logged from where the last change left it; the player knows already.
        const std::uintmax_t size = fs::exists(pack) ? fs::file_size(pack) : 0;
        zqtest::WriteFile(pack, std::string(10, 'x'));
        Look();
        Look();
        EXPECT_EQ(files.TakeUntold(), L"");
        EXPECT_EQ(files.WasCutShort(), c.cutShort);
        EXPECT_EQ(Occurrences(log.Text(), pack + " changed on disk while the game runs (" + std::to_string(size) +
                                              " bytes, now 10)"),
                  1u)
            << log.Text();
        EXPECT_EQ(Occurrences(log.Text(), pack), 2u) << log.Text();
    }
}

// A mapping found cut short is told at the look that hears of it (the mapping logged it), with its
// path; the pack's own change after it is logged, but told no second time.
TEST_F(ChangedFilesTest, AMappingFoundCutShortIsToldAtOnceAndOnce)
{
    zqtest::LogCapture log;
    files.Look(now, "");
    files.Look(now + 1, dir.File("loose.ogg"));
    EXPECT_EQ(files.TakeUntold(), zq::misc::Utf8ToWide(dir.File("loose.ogg")));
    EXPECT_TRUE(files.WasCutShort());
    fs::resize_file(pack, 10);
    Look();
    EXPECT_EQ(files.TakeUntold(), L"");
    EXPECT_EQ(Occurrences(log.Text(), "game.pack changed on disk"), 1u) << log.Text();
}

// The stamp is read at most once every kLookMs of the clock, so that the frame does not pay for it;
// a clock that went back looks at once.
TEST_F(ChangedFilesTest, ThePackIsLookedAtOnceEveryLookTime)
{
    files.Look(now, "");
    fs::resize_file(pack, 10);
    files.Look(now + CChangedFiles::kLookMs - 1, "");
    EXPECT_EQ(files.TakeUntold(), L"");
    files.Look(now + CChangedFiles::kLookMs, "");
    EXPECT_EQ(files.TakeUntold(), zq::misc::Utf8ToWide(pack));

    files.Watch(pack);
    files.Look(now, "");
    fs::resize_file(pack, 5);
    files.Look(now - 1, "");
    EXPECT_EQ(files.TakeUntold(), zq::misc::Utf8ToWide(pack));
}

// A pack opened by a path relative to the current folder is looked at where it was opened after a
// script moved to another folder, and told by the name it was opened by.
TEST_F(ChangedFilesTest, APackOpenedByARelativePathIsLookedAtWhereItWasOpened)
{
    {
        zqtest::CurrentFolder in(dir.Path());
        files.Watch("game.pack");
    }
    zqtest::TempDir elsewhere;
    zqtest::CurrentFolder moved(elsewhere.Path());
    Look();
    EXPECT_EQ(files.TakeUntold(), L"");
    fs::resize_file(pack, 10);
    Look();
    EXPECT_EQ(files.TakeUntold(), L"game.pack");
}

// A pack opened anew (or none) starts from what is on disk then: nothing found before is told.
TEST_F(ChangedFilesTest, APackOpenedAnewForgetsWhatWasFound)
{
    fs::resize_file(pack, 10);
    Look();
    files.Watch(pack);
    Look();
    EXPECT_EQ(files.TakeUntold(), L"");
    files.Forget();
    fs::resize_file(pack, 5);
    Look();
    EXPECT_EQ(files.TakeUntold(), L"");
}

} // namespace
