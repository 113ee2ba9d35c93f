/*
 * Tests how CGamePack finds a game file: in a pack built by CPackBuilder from path and byte pairs,
 * in loose files under the game folder, and in "!langs/<code>/" variants chosen by a forced or
 * locale language. The fixture writes game.pack and the loose files into one temporary folder,
 * forces the language, then calls CGamePack::Reopen, whose returned object every later call uses.
 * A second folder holds the log, which is read back for messages. Further tests cover releasing
 * data, change watching, key length limits, file offsets, prefix enumeration and the index search
 * helpers.
 */
#include "engine/core/GamePack.h"

#include "engine/core/ChangedFiles.h"
#include "engine/core/Language.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"
#include "tests/core/ScopedEnv.h"
#include "tools/zqpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using zq::core::CGamePack;
using zq::core::CPackIndex;
using zq::core::PackEntry;
using zq::diag::CLog;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Failures use EXPECT because gtest's ASSERT macros only work in functions returning void.
std::string BuildPack(const Files& files)
{
    zq::tools::CPackBuilder builder;
    for (const auto& [path, bytes] : files)
        EXPECT_TRUE(builder.AddFile(path, bytes)) << builder.GetError();
    std::string pack;
    EXPECT_TRUE(builder.Build(pack)) << builder.GetError();
    return pack;
}

// Callback for EnumFiles and EnumPrefix. user is the vector that each reported path is appended
// to.
void CollectPackPath(void* user, const char* path)
{
    static_cast<std::vector<std::string>*>(user)->push_back(path);
}

class GamePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Locale variables are cleared so that, with no forced language, no language comes from
        // the machine running the tests.
        m_Env.ClearLocale();
        zq::core::SetForcedLanguage(nullptr);
        OpenLog();
    }

    void TearDown() override
    {
        zq::core::SetForcedLanguage(nullptr);
        // The pack is removed and the folder reopened, so the shared pack object no longer holds
        // this test's pack when the temporary folder is deleted.
        std::remove(m_Dir.File("game.pack").c_str());
        CGamePack::Reopen(m_Dir.Path());
        CLog::Instance().Close();
    }

    void OpenLog() { CLog::Instance().Open(zq::misc::Utf8ToWide(m_LogDir.File("log.zqlog"))); }
    std::string Log() const
    {
        CLog::Instance().Flush();
        return zqtest::ReadFile(m_LogDir.File("log.zqlog"));
    }

    void WritePack(const std::string& bytes) { ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("game.pack"), bytes)); }
    void WriteLoose(const Files& files)
    {
        for (const auto& [path, bytes] : files) {
            std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
            ASSERT_TRUE(zqtest::WriteFile(m_Dir.File(path), bytes));
        }
    }

    CGamePack& Open(const char* language)
    {
        // SetForcedLanguage comes before Reopen, since each case opens with its own language and
        // Reopen is what takes it up.
        zq::core::SetForcedLanguage(language);
        return CGamePack::Reopen(m_Dir.Path());
    }

    // The bytes GetFileData delivers, "<none>" when it finds nothing; released again.
    static std::string Read(CGamePack& pack, const char* path)
    {
        std::size_t size = 0;
        const uint8_t* data = pack.GetFileData(path, &size);
        if (!data)
            return "<none>";
        // Copied before the release, because for a loose file the release frees the mapping the
        // pointer reads from.
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        pack.ReleaseFileData(data);
        return bytes;
    }

    static std::vector<std::string> Enum(const CGamePack& pack, const char* prefix)
    {
        std::vector<std::string> paths;
        pack.EnumFiles(prefix, CollectPackPath, &paths);
        return paths;
    }

    zqtest::ScopedEnv m_Env;
    zqtest::TempDir m_Dir;
    zqtest::TempDir m_LogDir;
};

TEST_F(GamePackTest, OverlayFirstThenPackThenLooseLanguageVariantThenLooseFile)
{
    WritePack(BuildPack({{"!langs/ru/scripts/a.lua", "ru packed a"},
                         {"scripts/a.lua", "packed a"},
                         {"scripts/b.lua", "packed b"}}));
    WriteLoose({{"!langs/ru/scripts/b.lua", "ru loose b"},
                {"scripts/c.lua", "loose c"},
                {"!langs/ru/scripts/d.lua", "ru loose d"},
                {"scripts/d.lua", "loose d"},
                {"scripts/empty.lua", ""}});
    struct Case {
        const char* language;
        const char* path;
        const char* bytes;
        bool localized;
    };
    // Traced for "ru": a.lua comes from the pack's "!langs/ru/" entry, and b.lua from the pack's
    // plain entry even though a loose ru variant exists. c.lua comes from the plain loose file,
    // and d.lua from the loose ru variant ahead of the plain loose file.
    const Case cases[] = {
        {"ru", "scripts/a.lua", "ru packed a", true},
        {"ru", "scripts\\a.lua", "ru packed a", true},  // '\' in data reads as '/'
        // The pack's plain entry wins over a loose language variant.
        {"ru", "scripts/b.lua", "packed b", false},
        {"ru", "scripts/c.lua", "loose c", false},
        {"ru", "scripts/d.lua", "ru loose d", true},
        {"ru", "scripts/missing.lua", "<none>", false},
        {"ru", "scripts/empty.lua", "<none>", false},   // an empty loose file reads as missing
        {"de", "scripts/a.lua", "packed a", false},
        {"de", "scripts/d.lua", "loose d", false},
        {nullptr, "scripts/a.lua", "packed a", false},
        {nullptr, "!langs/ru/scripts/a.lua", "ru packed a", false},  // the overlay is a plain entry too
    };
    for (const Case& c : cases) {
        CGamePack& pack = Open(c.language);
        ASSERT_TRUE(pack.IsPackLoaded());
        const std::string where = std::string(c.language ? c.language : "-") + " " + c.path;
        EXPECT_EQ(Read(pack, c.path), c.bytes) << where;
        // FileExists agrees with GetFileData in every case, including the empty loose file that
        // both treat as absent.
        EXPECT_EQ(pack.FileExists(c.path), std::string(c.bytes) != "<none>") << where;
        EXPECT_EQ(pack.HasLocalizedFile(c.path), c.localized) << where;
    }
    // Even with a forced language, the log records that the locale lookup failed, and nothing is
    // logged as invalid.
    EXPECT_NE(Log().find("[gamepack][1]: User preferred language: ru\n"), std::string::npos);
    EXPECT_NE(Log().find("[gamepack][1]: GetCurrentUserPreferredLanguage() returned false\n"), std::string::npos);
    EXPECT_EQ(Log().find("invalid"), std::string::npos);
}

TEST_F(GamePackTest, WithoutAPackLooseLanguageVariantsComeFirst)
{
    WriteLoose({{"!langs/ru/x.xml", "ru x"}, {"x.xml", "x"}, {"y.xml", "y"}});
    CGamePack& pack = Open("ru");
    EXPECT_FALSE(pack.IsPackLoaded());
    EXPECT_EQ(Read(pack, "x.xml"), "ru x");
    EXPECT_TRUE(pack.HasLocalizedFile("x.xml"));
    EXPECT_EQ(Read(pack, "y.xml"), "y");
    EXPECT_FALSE(pack.HasLocalizedFile("y.xml"));
    // Loose files have no place in a pack, so their offset is -1.
    EXPECT_EQ(pack.GetFileOffset("x.xml", nullptr), -1);
}

TEST_F(GamePackTest, LanguageCodesThatAreNotCodesNeverReachAPath)
{
    // A code from the language file or the environment is spliced into "!langs/<code>/": one that
    // climbs out of the folder must not choose which file is read.
    WriteLoose({{"outside/x.xml", "escaped"}, {"x.xml", "plain"}});
    // A forced code holding "../" is rejected outright: no language is set, and the plain file is
    // read instead of outside/x.xml.
    CGamePack& forced = Open("../outside");
    EXPECT_FALSE(forced.HasLanguage());
    EXPECT_EQ(Read(forced, "x.xml"), "plain");

    // The same code arriving through LANG is refused too, and the log shows the lookup reported
    // false.
    m_Env.Set("LANG", "../outside");
    CGamePack& fromLocale = Open(nullptr);
    EXPECT_FALSE(fromLocale.HasLanguage());
    EXPECT_EQ(Read(fromLocale, "x.xml"), "plain");
    EXPECT_NE(Log().find("GetCurrentUserPreferredLanguage() returned false"), std::string::npos);
}

TEST_F(GamePackTest, ReleasingPackedDataDoesNothingAndLooseDataFreesItsMapping)
{
    // z.txt is empty and last: its offset is the end of the pack.
    WritePack(BuildPack({{"a.txt", "packed"}, {"z.txt", ""}}));
    WriteLoose({{"b.txt", "loose"}});
    CGamePack& pack = Open(nullptr);
    const std::size_t before = zq::core::GetMappedFileCount();

    // Starting at 99 proves the size is written as 0. The empty packed entry gives a non-null
    // pointer, unlike the empty loose file of the first test, which reads as missing.
    std::size_t emptySize = 99;
    const uint8_t* empty = pack.GetFileData("z.txt", &emptySize);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(emptySize, 0u);
    EXPECT_TRUE(pack.FileExists("z.txt"));
    pack.ReleaseFileData(empty);
    EXPECT_EQ(zq::core::GetMappedFileCount(), before);

    std::size_t size = 0;
    const uint8_t* packed = pack.GetFileData("a.txt", &size);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(size, 6u);
    pack.ReleaseFileData(packed);
    EXPECT_EQ(zq::core::GetMappedFileCount(), before);
    // Releasing packed data leaves the pack's own mapping open, so the bytes stay readable
    // afterwards.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed), size), "packed");  // still mapped

    const uint8_t* loose = pack.GetFileData("b.txt", &size);
    ASSERT_NE(loose, nullptr);
    // A loose file costs one mapping while it is held and gives it back on release.
    EXPECT_EQ(zq::core::GetMappedFileCount(), before + 1);
    EXPECT_EQ(size, 5u);
    pack.ReleaseFileData(loose);
    EXPECT_EQ(zq::core::GetMappedFileCount(), before);

    int unknown = 0;
    // A pointer that GetFileData never returned is ignored and leaves the count unchanged.
    pack.ReleaseFileData(&unknown);
    EXPECT_EQ(zq::core::GetMappedFileCount(), before);
}

// The pack is watched for changes while it is open, and only then: once the game reopens on a
// folder without one, a change of the file it had is nothing to tell.
TEST_F(GamePackTest, APackIsWatchedWhileItIsOpen)
{
    zq::core::CChangedFiles& changed = zq::core::CChangedFiles::Instance();
    const struct {
        const char* what;
        bool packAfter;
    } cases[] = {{"reopened with the pack", true}, {"reopened without one", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WritePack(BuildPack({{"a.txt", "packed"}}));
        ASSERT_TRUE(Open(nullptr).IsPackLoaded());
        zqtest::TempDir none;
        // The second Reopen either keeps the pack or moves to an empty folder. The pack file is
        // then shrunk to 10 bytes, and one Look must report the change only when the pack is still
        // open.
        CGamePack::Reopen(c.packAfter ? m_Dir.Path() : none.Path());
        std::filesystem::resize_file(m_Dir.File("game.pack"), 10);
        changed.Look(0.0, "");
        EXPECT_EQ(changed.TakeUntold().empty(), !c.packAfter);
    }
}

TEST_F(GamePackTest, ManyLooseFilesAreMappedAtOnce)
{
    // More than the 256 fixed slots a mapping table of fixed size would have.
    Files files;
    // All 300 files are held at the same time, and each keeps its own bytes while the next one is
    // read.
    for (int i = 0; i < 300; ++i)
        files.emplace_back("f/" + std::to_string(i), "file " + std::to_string(i));
    WriteLoose(files);
    CGamePack& pack = Open(nullptr);
    std::vector<const uint8_t*> held;
    for (const auto& [path, bytes] : files) {
        std::size_t size = 0;
        const uint8_t* data = pack.GetFileData(path.c_str(), &size);
        ASSERT_NE(data, nullptr) << path;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), bytes);
        held.push_back(data);
    }
    for (const uint8_t* data : held)
        pack.ReleaseFileData(data);
}

TEST_F(GamePackTest, PathsLongerThanAKeyAreNotInThePack)
{
    const std::string longest(111, 'k');
    // "!langs/ru/" is 10 characters, so the overlay path is 10 + 101 = 111, the longest allowed
    // key, and it must win over the plain 101-character entry.
    const std::string overlay = "!langs/ru/" + std::string(101, 'o');  // 111 characters
    WritePack(BuildPack({{longest, "longest"}, {overlay, "overlay"}, {std::string(101, 'o'), "plain"}}));
    const std::string tooLong(112, 'k');
    WriteLoose({{tooLong, "loose"}});
    CGamePack& pack = Open("ru");
    EXPECT_EQ(Read(pack, longest.c_str()), "longest");
    EXPECT_EQ(Read(pack, std::string(101, 'o').c_str()), "overlay");
    // The 112-character path cannot be a key, so only the loose file answers, and it has no pack
    // offset.
    EXPECT_EQ(Read(pack, tooLong.c_str()), "loose");
    EXPECT_EQ(pack.GetFileOffset(tooLong.c_str(), nullptr), -1);
    // A key cut to 111 characters would have matched the 111-character entry.
    EXPECT_EQ(Read(pack, (tooLong + "xyz").c_str()), "<none>");
}

TEST_F(GamePackTest, FileOffsetsPointAtTheEntrysBytesOverlayFirst)
{
    const std::string bytes = BuildPack({{"!langs/ru/a.txt", "ru a"}, {"a.txt", "plain a"}, {"b.txt", "b"}});
    WritePack(bytes);
    WriteLoose({{"c.txt", "loose"}});
    struct Case {
        const char* language;
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"ru", "a.txt", "ru a"}, Case{"de", "a.txt", "plain a"}, Case{"ru", "b.txt", "b"},
                          Case{"ru", "c.txt", nullptr}}) {
        CGamePack& pack = Open(c.language);
        uint32_t size = 0;
        const int64_t offset = pack.GetFileOffset(c.path, &size);
        if (!c.expected) {
            EXPECT_EQ(offset, -1) << c.path;
            continue;
        }
        // The offset indexes the pack file's bytes, so the substring of the built pack at that
        // offset, of length size, is the entry's content.
        ASSERT_GT(offset, 0) << c.path;
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(offset), size), c.expected) << c.path;
    }
}

TEST_F(GamePackTest, EnumFilesReportsEveryDepthFromThePackButOneFolderOfLooseFiles)
{
    const Files files = {{"!langs/ru/fonts/a.png", "1"}, {"fonts/a.png", "2"}, {"fonts/sub/b.png", "3"},
                         {"fontsx/d.png", "4"}, {"other/fonts/c.png", "5"}};
    WriteLoose(files);
    CGamePack& loose = Open("ru");
    // Loose enumeration lists one folder only. sub/b.png, the "!langs/ru/" variant and fontsx are
    // left out, a missing trailing '/' or a '\' gives the same result, and an empty prefix lists
    // nothing.
    EXPECT_EQ(Enum(loose, "fonts/"), (std::vector<std::string>{"fonts/a.png"}));
    EXPECT_EQ(Enum(loose, "fonts"), (std::vector<std::string>{"fonts/a.png"}));
    EXPECT_EQ(Enum(loose, "fonts\\"), (std::vector<std::string>{"fonts/a.png"}));
    EXPECT_TRUE(Enum(loose, "").empty());
    EXPECT_TRUE(Enum(loose, "nothing/").empty());

    WritePack(BuildPack(files));
    CGamePack& packed = Open("ru");
    EXPECT_EQ(Enum(packed, "fonts/"), (std::vector<std::string>{"fonts/a.png", "fonts/sub/b.png"}));
    // In the pack the prefix is plain text: "fonts" also takes fontsx/d.png, "fonts/" takes every
    // depth, and "" lists all five entries.
    EXPECT_EQ(Enum(packed, "fonts"), (std::vector<std::string>{"fonts/a.png", "fonts/sub/b.png", "fontsx/d.png"}));
    EXPECT_EQ(Enum(packed, "!langs/"), (std::vector<std::string>{"!langs/ru/fonts/a.png"}));
    EXPECT_EQ(Enum(packed, "").size(), files.size());
    EXPECT_TRUE(Enum(packed, "nothing/").empty());
}

TEST_F(GamePackTest, EnumPrefixGivesTheRangeAndFindEntryTheExactEntry)
{
    const std::string bytes = BuildPack({{"a/1", "x"}, {"a/2", "x"}, {"b/1", "x"}, {"c", "x"}, {"c/1", "x"}});
    // The pack bytes are copied into uint32_t storage so the index reads from a 4-byte-aligned
    // start. size/4 + 1 words always cover the bytes; for example, 10 bytes get 3 words.
    std::vector<uint32_t> aligned(bytes.size() / 4 + 1);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    CPackIndex index;
    ASSERT_EQ(index.Open(reinterpret_cast<const uint8_t*>(aligned.data()), bytes.size()), CPackIndex::Error::None);
    const PackEntry* all = index.begin();

    struct Case {
        const char* prefix;
        uint32_t count;
        int first;
    };
    // Entries sort as a/1, a/2, b/1, c, c/1 at indices 0 to 4, so "c" covers c and c/1 from index
    // 3. "0" sorts before every path, and "a/3" falls between a/2 and b/1, so neither matches
    // anything.
    for (const Case& c : {Case{"a/", 2, 0}, Case{"b", 1, 2}, Case{"c", 2, 3}, Case{"", 5, 0}, Case{"0", 0, -1},
                          Case{"d", 0, -1}, Case{"a/3", 0, -1}}) {
        const PackEntry* first = nullptr;
        const PackEntry* end = nullptr;
        std::vector<std::string> seen;
        EXPECT_EQ(CGamePack::EnumPrefix(index, c.prefix, CollectPackPath, &seen, &first, &end), c.count) << c.prefix;
        EXPECT_EQ(seen.size(), c.count) << c.prefix;
        if (c.first < 0) {
            EXPECT_EQ(first, nullptr) << c.prefix;  // untouched
            continue;
        }
        EXPECT_EQ(first, all + c.first) << c.prefix;
        EXPECT_EQ(end, all + c.first + c.count) << c.prefix;
    }
    // FindEntry needs the exact path, so "a", which is only a prefix, returns null. A search
    // starting at index 2 still finds c/1 at index 4.
    for (const PackEntry& entry : index)
        EXPECT_EQ(CGamePack::FindEntry(index.begin(), index.end(), entry.path.c_str()), &entry);
    EXPECT_EQ(CGamePack::FindEntry(index.begin(), index.end(), "a"), nullptr);
    EXPECT_EQ(CGamePack::FindEntry(index.begin(), index.end(), ""), nullptr);
    EXPECT_EQ(CGamePack::FindEntry(index.begin(), index.begin(), "c"), nullptr);  // empty range
    EXPECT_EQ(CGamePack::FindEntry(all + 2, index.end(), "c/1"), all + 4);
}

} // namespace
