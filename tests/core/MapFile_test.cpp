/*
 * Tests the file-mapping helpers. MapFileA and MapFileW map a whole file and report its size, and
 * every call adds one entry to a table of live mappings. GetMappedFileCount and GetMappedSize read
 * that table, and UnmapFile removes an entry by its start pointer. Empty files, missing paths,
 * folders and named pipes give null and leave the size output untouched. One test runs in a child
 * process to show that a file cut short on disk while mapped no longer ends the program, and the
 * last test checks that GetTickCountMs follows the process clock and wraps at 2^32 ms.
 */
#include "engine/core/MapFile.h"

#include "engine/core/TickCount.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/MappedFile.h"
#include "support/AsPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace zq::core;
using zq::misc::Utf8ToWide;

TEST(MapFile, MapsWholeFilesAndReleasesThemByTheirPointer)
{
    zqtest::TempDir dir;
    // The non-ASCII file name checks that both the narrow UTF-8 path and the wide path reach the
    // same file.
    const std::string name = dir.File("\u0434\u0430\u043d\u043d\u044b\u0435.bin");
    ASSERT_TRUE(zqtest::WriteFile(name, std::string("ab\0cd", 5)));
    // Counts are checked against the count on entry rather than assumed to start at zero.
    const std::size_t before = GetMappedFileCount();

    std::size_t size = 0;
    const uint8_t* wide = MapFileW(Utf8ToWide(name), &size);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wide), size), std::string("ab\0cd", 5));
    EXPECT_EQ(GetMappedSize(wide), 5u);
    const uint8_t* narrow = MapFileA(name.c_str(), nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_NE(narrow, wide);  // each call maps anew
    EXPECT_EQ(GetMappedFileCount(), before + 2);

    UnmapFile(wide);
    // A released pointer is no longer in the table, so its size reads 0.
    EXPECT_EQ(GetMappedSize(wide), 0u);
    UnmapFile(wide);            // no longer known: ignored
    UnmapFile(narrow + 1);      // not where a mapping starts: ignored
    UnmapFile(nullptr);
    EXPECT_EQ(GetMappedFileCount(), before + 1);
    // The other mapping of the same file still reads after its sibling was released.
    EXPECT_EQ(narrow[0], 'a');
    UnmapFile(narrow);
    EXPECT_EQ(GetMappedFileCount(), before);
}

TEST(MapFile, WhatCannotBeMappedReadsAsMissing)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("empty"), ""));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const std::size_t before = GetMappedFileCount();
    // dir.Path() is the folder itself, which cannot be mapped.
    for (const std::string& path : {dir.File("empty"), dir.File("none"), dir.Path(), dir.File("fifo")}) {
        std::size_t size = 99;
        EXPECT_EQ(MapFileA(path.c_str(), &size), nullptr) << path;
        EXPECT_EQ(MapFileW(Utf8ToWide(path), &size), nullptr) << path;
        // A failed call must not write through the size pointer, so the 99 survives every call.
        EXPECT_EQ(size, 99u) << path;
    }
    EXPECT_EQ(MapFileA(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetMappedFileCount(), before);
}

TEST(MapFile, TheTableHasNoFixedNumberOfSlots)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("f"), "x"));
    std::vector<const uint8_t*> held;
    // All 600 mappings are held at once, and each one must succeed.
    for (int i = 0; i < 600; ++i) {
        const uint8_t* data = MapFileA(dir.File("f").c_str(), nullptr);
        ASSERT_NE(data, nullptr) << i;
        held.push_back(data);
    }
    for (const uint8_t* data : held)
        UnmapFile(data);
}

// A file cut short on disk while mapped (rewritten in place) ended the program at the first read of
// what it lost (SIGBUS). That part now reads as zeros; past the mappings the guard can watch at once
// a file is read into memory of its own, which keeps what it held.
TEST(MapFile, AFileCutShortOnDiskWhileMappedEndsNothing)
{
    zqtest::TempDir dir;
    // With three pages, the byte at 2 * page lies in a page wholly past the 100 bytes kept after
    // the cut.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes(3 * page, 'a');
    const struct
    {
        const char* what;
        int before; // mappings held before the one cut
        char past;  // what its cut part reads as
    } cases[] = {{"watched", 0, '\0'}, {"past the watched ones", 300, 'a'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File(std::string("cut") + std::to_string(c.before));
        ASSERT_TRUE(zqtest::WriteFile(name, bytes));
        // The lambda runs in a child process and reports a failed check as a non-empty string, so
        // the empty string means every check passed.
        EXPECT_EQ(zqtest::InChildProcess([&]() -> std::string {
                      zq::platform::MappedFile::OutliveCutShortFiles();
                      std::vector<const uint8_t*> held;
                      for (int i = 0; i < c.before; ++i)
                          held.push_back(MapFileA(name.c_str(), nullptr));
                      std::size_t size = 0;
                      const uint8_t* data = MapFileA(name.c_str(), &size);
                      if (!data || size != bytes.size() || data[2 * page] != 'a')
                          return "not mapped whole";
                      // Cuts the file to 100 bytes on disk while it is still mapped.
                      if (::truncate(name.c_str(), 100) != 0)
                          return "cannot cut";
                      const std::string kept(reinterpret_cast<const char*>(data), 100);
                      // The byte at 2 * page + 5 lies far past the 100 kept bytes, in a page the
                      // file no longer has.
                      const char past = static_cast<char>(data[2 * page + 5]);
                      if (kept != bytes.substr(0, 100) || past != c.past)
                          return "reads " + std::string(1, past) + " past the cut";
                      UnmapFile(data);
                      for (const uint8_t* other : held)
                          UnmapFile(other);
                      return "";
                  }),
                  "");
    }
}

TEST(TickCount, FollowsTheProcessClock)
{
    // The fake clock starts at 2^32 ms plus 1234.9; the count drops the whole 2^32 and the
    // fraction, which gives 1234.
    zq::platform::FakeClock clock(4294967296.0 + 1234.9);
    EXPECT_EQ(GetTickCountMs(), 1234u);  // wraps at 2^32 ms like the system's count
    // After 10 more ms the clock is at 1234.9 + 10 = 1244.9, which reads as 1244.
    clock.Advance(10.0);
    EXPECT_EQ(GetTickCountMs(), 1244u);
}
