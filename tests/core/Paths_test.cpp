/*
 * Checks the core path helpers against the real filesystem and environment. It covers joining and
 * combining path strings, creating folder trees with user-only permissions, finding the per-user
 * data folder from XDG_DATA_HOME or the home folder, and reading and changing the working
 * directory. Paths go in as wide strings and are turned to UTF-8 before the standard filesystem
 * calls check them, so non-ASCII names are tried on both sides.
 */
#include "engine/core/Paths.h"

#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"
#include "tests/core/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace zq::core;
using zq::misc::Utf8ToWide;

namespace {

// Returns only the permission bits of the mode, so they compare directly with 0700. A failed stat
// is reported as a test failure and yields a zero mode.
mode_t Mode(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(Paths, JoiningPutsOneSlashBetweenTheParts)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    };
    // Both '/' and '\' count as separators on either side of the join, and runs of them collapse
    // to one, so "a" and "\\b\c" give "a/b/c". An empty side yields the other side unchanged.
    const Case cases[] = {
        {L"a", L"b", L"a/b"},
        {L"a/", L"b", L"a/b"},
        {L"a\\", L"b", L"a/b"},
        {L"a", L"/b", L"a/b"},
        {L"a", L"\\\\b\\c", L"a/b/c"},
        {L"/home/u", L"saves/x.xml", L"/home/u/saves/x.xml"},
        {L"a", L"", L"a"},
        {L"", L"b", L"b"},
        {L"", L"/b", L"/b"},
        {L"", L"", L""},
        {L"\u041f\u0430\u043f\u043a\u0430", L"\u0444\u0430\u0439\u043b", L"\u041f\u0430\u043f\u043a\u0430/\u0444\u0430\u0439\u043b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
        std::wstring inPlace = c.folder;
        // The in-place form reports success exactly when the joined result is non-empty, so only
        // the case with both parts empty returns false.
        EXPECT_EQ(PathAppendInPlace(inPlace, c.name), !std::wstring(c.joined).empty());
        EXPECT_EQ(inPlace, c.joined);
    }
    // No MAX_PATH: long paths are joined whole.
    const std::wstring deep(300, L'd');
    EXPECT_EQ(AppendPath(deep, deep).size(), 601u);

    std::wstring out = L"old";
    // CombinePath overwrites its output rather than appending to it. An absolute second part,
    // written with either separator, replaces the folder entirely.
    EXPECT_TRUE(CombinePath(out, L"a", L"b"));
    EXPECT_EQ(out, L"a/b");
    EXPECT_TRUE(CombinePath(out, L"a", L"/abs/b"));
    EXPECT_EQ(out, L"/abs/b");
    EXPECT_TRUE(CombinePath(out, L"a", L"\\abs"));
    EXPECT_EQ(out, L"/abs");
    EXPECT_FALSE(CombinePath(out, L"", L""));
    EXPECT_EQ(out, L"");

    EXPECT_TRUE(IsRelativePath(L"a/b"));
    EXPECT_TRUE(IsRelativePath(L""));
    EXPECT_FALSE(IsRelativePath(L"/a"));
    EXPECT_FALSE(IsRelativePath(L"\\a"));
}

TEST(Paths, CreateDirectoryTreeMakesUserOnlyFoldersAndSaysWhetherItMadeOne)
{
    zqtest::TempDir dir;
    const std::string leaf = dir.File("\u0418\u0433\u0440\u0430/b/saves");
    ::umask(022);
    EXPECT_TRUE(CreateDirectoryTree(Utf8ToWide(leaf)));
    EXPECT_TRUE(std::filesystem::is_directory(leaf));
    for (const std::string& made : {dir.File("\u0418\u0433\u0440\u0430"), dir.File("\u0418\u0433\u0440\u0430/b"), leaf})
        EXPECT_EQ(Mode(made), 0700u) << made;
    // The result means a folder was made, not that the path is a folder. An existing leaf, with or
    // without a trailing slash, gives false.
    EXPECT_FALSE(CreateDirectoryTree(Utf8ToWide(leaf)));          // already there
    EXPECT_FALSE(CreateDirectoryTree(Utf8ToWide(leaf + "/")));
    EXPECT_TRUE(CreateDirectoryTree(Utf8ToWide(dir.File("x\\y"))));  // '\' reads as '/'
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("x/y")));

    ASSERT_TRUE(zqtest::WriteFile(dir.File("file"), "x"));
    // A regular file where a folder is wanted makes the call fail, whether it is the leaf or a
    // middle part.
    EXPECT_FALSE(CreateDirectoryTree(Utf8ToWide(dir.File("file"))));
    EXPECT_FALSE(CreateDirectoryTree(Utf8ToWide(dir.File("file/sub"))));
    EXPECT_FALSE(CreateDirectoryTree(L""));

    EXPECT_TRUE(CheckExistPath(Utf8ToWide(leaf)));
    EXPECT_TRUE(PathExists(Utf8ToWide(dir.File("file"))));
    EXPECT_FALSE(PathExists(Utf8ToWide(dir.File("none"))));
}

TEST(Paths, AppDataIsTheXdgDataHome)
{
    zqtest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", "/data/home");
    env.Set("HOME", "/home/player");
    // An absolute XDG_DATA_HOME is returned as it is; otherwise the result is HOME followed by
    // .local/share.
    EXPECT_EQ(GetAppDataPath(), L"/data/home");
    // A relative XDG_DATA_HOME is to be ignored.
    env.Set("XDG_DATA_HOME", "relative");
    EXPECT_EQ(GetAppDataPath(), L"/home/player/.local/share");
    env.Set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GetAppDataPath(), L"/home/player/.local/share");
    // Without HOME the user database still knows the home folder.
    env.Set("HOME", nullptr);
    // With neither variable set, only non-emptiness and absoluteness are checked, since the user
    // database entry differs from machine to machine.
    const std::wstring fromDatabase = GetAppDataPath();
    EXPECT_FALSE(fromDatabase.empty());
    EXPECT_FALSE(IsRelativePath(fromDatabase));
}

TEST(Paths, CurrentDirectoryCanBeReadAndChanged)
{
    std::wstring before;
    ASSERT_TRUE(GetCurrentDirectoryPath(before));
    zqtest::TempDir dir;
    // Deeper than the 255 characters a fixed buffer would hold.
    std::string deep = dir.Path();
    // size() counts UTF-8 bytes, so repeated non-ASCII components push the path past 400 bytes.
    while (deep.size() < 400)
        deep += "/\u0434\u043b\u0438\u043d\u043d\u044b\u0439";
    std::filesystem::create_directories(deep);

    EXPECT_TRUE(SetCurrentDirectoryPath(Utf8ToWide(deep)));
    std::wstring now;
    EXPECT_TRUE(GetCurrentDirectoryPath(now));
    // Both sides are canonicalised because the temporary folder may be reached through symbolic
    // links, so the reported spelling and the requested one can differ.
    EXPECT_EQ(std::filesystem::canonical(zq::misc::WideToUtf8(now)), std::filesystem::canonical(deep));
    EXPECT_FALSE(SetCurrentDirectoryPath(Utf8ToWide(dir.File("none"))));
    // Restoring the starting directory keeps later tests, and the removal of the temporary folder,
    // independent of this test.
    EXPECT_TRUE(SetCurrentDirectoryPath(before));
}
