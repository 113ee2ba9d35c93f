/*
 * Tests the game pack format end to end. CPackBuilder writes a 12-byte header with the signature,
 * entry count and total size, then an index of 128-byte entries sorted by path, then each file's
 * data preceded by its size. CPackIndex::Open checks all of this against the bytes and returns a
 * specific Error for each kind of damage. CGamePack loads game.pack from a folder through that
 * index, serves loose files when the pack is refused, and keeps answering from the index checked
 * at load even after the file is rewritten. The helpers read and patch fields in the raw bytes and
 * copy them into aligned memory, as a mapping would be.
 */
#include "engine/core/PackIndex.h"

#include "engine/core/GamePack.h"
#include "engine/core/Language.h"
#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "fuzz/PackIndexCheck.h"
#include "support/KeptInputs.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"
#include "tests/core/ScopedEnv.h"
#include "tools/zqpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using zq::core::CGamePack;
using zq::core::CPackIndex;
using Error = zq::core::CPackIndex::Error;

namespace {

// Entry i of the index starts here; its fields at +0 length, +2 capacity, +4 hash, +8 path,
// +120 size, +124 offset.
std::size_t At(int entry)
{
    // The header is 12 bytes and each entry 128, so entry 1 starts at 140 and entry 5, just past a
    // five-entry index, at 652.
    return 12 + 128 * static_cast<std::size_t>(entry);
}

// Reads a native-order value at a byte offset; memcpy avoids an unaligned load from the string's
// buffer.
uint32_t GetU32(const std::string& s, std::size_t at)
{
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

uint16_t GetU16(const std::string& s, std::size_t at)
{
    uint16_t v;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// Writes in place, so the caller must keep at + 4 within the string.
void PutU32(std::string& s, std::size_t at, uint32_t v)
{
    std::memcpy(&s[at], &v, 4);
}

void PutU16(std::string& s, std::size_t at, uint16_t v)
{
    std::memcpy(&s[at], &v, 2);
}

// The bytes in memory aligned for the index, as a mapping would be.
class Image {
public:
    // One extra word covers a size that is not a multiple of 4, and the vector zero-fills the
    // tail: 286 bytes take 72 words.
    explicit Image(const std::string& bytes) : m_Words(bytes.size() / 4 + 1), m_Size(bytes.size())
    {
        std::memcpy(m_Words.data(), bytes.data(), bytes.size());
    }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(m_Words.data()); }
    // This is the real byte count, not the size of the padded word storage.
    std::size_t Size() const { return m_Size; }

private:
    // Stored as 32-bit words so that Data() is aligned for uint32_t, which Open requires.
    std::vector<uint32_t> m_Words;
    std::size_t m_Size;
};

// A refused path or a failed build counts as a test failure, but the pack text is still returned
// so that the caller's own checks run.
std::string BuildIndexPack(const std::vector<std::pair<std::string, std::string>>& files)
{
    zq::tools::CPackBuilder builder;
    for (const auto& [path, bytes] : files)
        EXPECT_TRUE(builder.AddFile(path, bytes)) << builder.GetError();
    std::string pack;
    EXPECT_TRUE(builder.Build(pack)) << builder.GetError();
    return pack;
}

// This is the EnumFiles callback, and user points at the vector of strings it appends to.
void CollectIndexPath(void* user, const char* path)
{
    static_cast<std::vector<std::string>*>(user)->push_back(path);
}

} // namespace

TEST(PackBuilder, WritesTheLayoutTheEngineReads)
{
    // Added out of order: the index is sorted by unsigned bytes, so "!" < "B" < "a" < "é".
    const std::string pack = BuildIndexPack({{"b", "bb"}, {"\xC3\xA9", "e"}, {"a", ""}, {"B", "B"},
                                        {"!langs/ru/x", "ru"}});
    // The pack must hold at least the header and five whole index entries.
    ASSERT_GE(pack.size(), At(5));
    EXPECT_EQ(pack.substr(0, 4), std::string("ZQP\x01", 4));
    // Offset 4 holds the entry count and offset 8 the total size of the pack.
    EXPECT_EQ(GetU32(pack, 4), 5u);
    EXPECT_EQ(GetU32(pack, 8), pack.size());

    const char* order[] = {"!langs/ru/x", "B", "a", "b", "\xC3\xA9"};
    const char* data[] = {"ru", "B", "", "bb", "e"};
    // The first file's size field starts right after the last entry, at At(5) = 652, so the first
    // data byte is at 656.
    uint32_t expectedOffset = static_cast<uint32_t>(At(5));
    for (int i = 0; i < 5; ++i) {
        const std::size_t e = At(i);
        const std::string path = order[i];
        // The length field counts the bytes of the path without its terminator.
        EXPECT_EQ(GetU16(pack, e), path.size()) << path;
        // The capacity is always 112, which is the span of the path field from +8 to +120.
        EXPECT_EQ(GetU16(pack, e + 2), 112u) << path;
        zq::String<char, 112> key(path.c_str());
        // The stored hash must equal what zq::String<char, 112> computes for the same path.
        EXPECT_EQ(GetU16(pack, e + 4), key.ComputeHash()) << path;
        EXPECT_EQ(GetU16(pack, e + 6), 0u) << path;
        EXPECT_EQ(std::string(pack.data() + e + 8), path);
        // Everything after the path up to the end of its field is zero padding.
        EXPECT_EQ(pack.substr(e + 8 + path.size(), 112 - path.size()), std::string(112 - path.size(), '\0'));
        const uint32_t size = GetU32(pack, e + 120);
        const uint32_t offset = GetU32(pack, e + 124);
        EXPECT_EQ(size, std::strlen(data[i])) << path;
        // Data follows the index in index order, each preceded by its size.
        expectedOffset += 4;
        EXPECT_EQ(offset, expectedOffset) << path;
        // The four bytes just before a file's data repeat its size.
        EXPECT_EQ(GetU32(pack, offset - 4), size) << path;
        EXPECT_EQ(pack.substr(offset, size), data[i]) << path;
        expectedOffset += size;
    }
    // Nothing follows the last file's data.
    EXPECT_EQ(expectedOffset, pack.size());

    // The builder's output must also pass the engine's own checks.
    const Image image(pack);
    CPackIndex index;
    EXPECT_EQ(index.Open(image.Data(), image.Size()), Error::None);
    EXPECT_EQ(index.Count(), 5u);
}

TEST(PackBuilder, RefusesPathsThePackCannotHold)
{
    // The longest path is 111 bytes, which leaves the 112th byte of the field for the terminator.
    const std::string longest(111, 'x');
    for (const std::string& good : {longest, std::string("!langs/fil/a"), std::string("a/b.c"),
                                    std::string("!other/x")}) {
        zq::tools::CPackBuilder builder;
        EXPECT_TRUE(builder.AddFile(good, "x")) << good << ": " << builder.GetError();
    }
    // The refused paths are empty or too long ones, backslashes, absolute paths, doubled or
    // trailing separators, dot segments, an embedded NUL, and !langs paths whose language part is
    // not a code or that have nothing after it.
    const std::string bad[] = {"", longest + "x", "a\\b", "/abs", "a//b", "./a", "a/../b", "a/", "a/.",
                               std::string("a\0b", 3), "!langs/RU/x", "!langs/r/x", "!langs/engl/x",
                               "!langs/ru", "!langs/ru/", "!langs/x"};
    for (const std::string& path : bad) {
        zq::tools::CPackBuilder builder;
        EXPECT_FALSE(builder.AddFile(path, "x")) << ::testing::PrintToString(path);
        // Each refusal here sets an error message and adds nothing.
        EXPECT_FALSE(builder.GetError().empty());
        EXPECT_EQ(builder.Count(), 0u);
    }
    zq::tools::CPackBuilder builder;
    EXPECT_TRUE(builder.AddFile("a", "1"));
    // A second file with the same path is refused, and the first one stays.
    EXPECT_FALSE(builder.AddFile("a", "2"));
    EXPECT_EQ(builder.Count(), 1u);
}

TEST(PackBuilder, BuildsAFolderWithItsOverlaysAndLeavesThePackItselfAndItsTemporariesOut)
{
    zqtest::TempDir dir;
    const std::string root = dir.File("game");
    for (const char* path : {"scripts/main.lua", "!langs/ru/scripts/main.lua", "fonts/sub/b.png"}) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
        ASSERT_TRUE(zqtest::WriteFile(root + "/" + path, std::string("<") + path + ">"));
    }
    // What a writer of the pack killed before its rename left beside it.
    ASSERT_TRUE(zqtest::WriteFile(root + "/game.pack.0123456789abcdef.tmp", "stale"));
    for (int round = 0; round < 2; ++round) {  // the second round finds the first pack in the folder
        zq::tools::CPackBuilder builder;
        // The second argument names the output pack, which is left out of the contents, so the
        // second round still packs 3 files.
        ASSERT_TRUE(builder.AddFolder(root, root + "/game.pack")) << builder.GetError();
        ASSERT_TRUE(builder.Write(root + "/game.pack")) << builder.GetError();
        EXPECT_EQ(builder.Count(), 3u);
    }
    // No name starting "game.pack." is left beside the pack, whether the stale temporary or one
    // from the two writes.
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind("game.pack.", 0), std::string::npos) << entry.path();
    const Image image(zqtest::ReadFile(root + "/game.pack"));
    CPackIndex index;
    ASSERT_EQ(index.Open(image.Data(), image.Size()), Error::None);
    std::vector<std::string> paths;
    for (const zq::core::PackEntry& entry : index)
        paths.push_back(entry.path.c_str());
    // The index lists the paths in byte order, so the !langs overlay comes first.
    EXPECT_EQ(paths, (std::vector<std::string>{"!langs/ru/scripts/main.lua", "fonts/sub/b.png", "scripts/main.lua"}));
    // FindEntry searches the sorted entries by path, and EntryData gives that entry's bytes inside
    // the image.
    const zq::core::PackEntry* entry = CGamePack::FindEntry(index.begin(), index.end(), "fonts/sub/b.png");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(index.EntryData(*entry)), entry->size), "<fonts/sub/b.png>");

    zq::tools::CPackBuilder missing;
    // Adding a folder that does not exist fails.
    EXPECT_FALSE(missing.AddFolder(dir.File("nothing")));
}

// What is neither a file nor a real folder would be left out of the pack without a word: the build
// is refused, saying what it is.
TEST(PackBuilder, RefusesWhatIsNeitherAFileNorAFolder)
{
    const struct
    {
        const char* what;
        // Makes the odd entry at the given path and returns 0 on success, as symlink and mkfifo
        // do.
        std::function<int(const std::string& at)> make;
        const char* error;
    } cases[] = {
        {"a link to nothing", [](const std::string& at) { return ::symlink("/nothing/here", at.c_str()); },
         "scripts/odd is a link to nothing"},
        {"a link to a folder", [](const std::string& at) { return ::symlink("..", at.c_str()); },
         "scripts/odd is a link to a folder, which is not packed"},
        {"a named pipe", [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); },
         "scripts/odd is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir dir;
        const std::string root = dir.File("game");
        std::filesystem::create_directories(root + "/scripts");
        ASSERT_TRUE(zqtest::WriteFile(root + "/scripts/main.lua", "main"));
        ASSERT_EQ(c.make(root + "/scripts/odd"), 0);
        zq::tools::CPackBuilder builder;
        // One odd entry fails the whole folder, and the message names it by its path inside the
        // pack.
        EXPECT_FALSE(builder.AddFolder(root, dir.File("game.pack")));
        EXPECT_EQ(builder.GetError(), c.error);
    }
}

// A file that changed while the pack was built fails the build, and the pack that was there stays
// as it was, with no temporary file beside it.
TEST(PackBuilder, AFailedBuildKeepsThePackThatWasThere)
{
    zqtest::TempDir dir;
    ASSERT_TRUE(zqtest::WriteFile(dir.File("game.pack"), "the pack before"));
    ASSERT_TRUE(zqtest::WriteFile(dir.File("a.txt"), "four"));
    zq::tools::CPackBuilder builder;
    ASSERT_TRUE(builder.AddFileFrom("a.txt", dir.File("a.txt")));
    // The file shrinks from 4 bytes to 1 between AddFileFrom and Write.
    ASSERT_TRUE(zqtest::WriteFile(dir.File("a.txt"), "4"));
    EXPECT_FALSE(builder.Write(dir.File("game.pack")));
    EXPECT_NE(builder.GetError().find("a.txt"), std::string::npos) << builder.GetError();
    EXPECT_EQ(zqtest::ReadFile(dir.File("game.pack")), "the pack before");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("game.pack.", 0), std::string::npos) << entry.path();
}

namespace {

// A valid pack: entry 0 "fonts/a.png", entry 1 "scripts/a.lua".
std::string GoodPack()
{
    // Sorted by path, fonts/a.png is entry 0 with 4 bytes of data and scripts/a.lua is entry 1
    // with 6.
    return BuildIndexPack({{"scripts/a.lua", "packed"}, {"fonts/a.png", "AAAA"}});
}

// Describes one way to damage GoodPack's bytes and the error that Open must report for it.
struct Corruption {
    const char* what;
    std::function<void(std::string&)> damage;
    Error error;
};

// Built once and shared by the tests below, and each damage works on its own copy of the bytes.
const std::vector<Corruption>& Corruptions()
{
    // GoodPack is 286 bytes: a 12-byte header, a 256-byte index, then 4 + 4 and 4 + 6 bytes of
    // data. So a count of 3 needs an index ending at 396, past the end; data at offset 20 lies
    // inside the index; and data at 284 with size 6 would end at 290, past the end.
    static const std::vector<Corruption> cases = {
        {"shorter than the header", [](std::string& s) { s.resize(8); }, Error::TooSmall},
        {"empty file", [](std::string& s) { s.clear(); }, Error::TooSmall},
        {"wrong signature", [](std::string& s) { s[3] = 2; }, Error::BadMagic},
        {"stored size one byte more", [](std::string& s) { PutU32(s, 8, static_cast<uint32_t>(s.size() + 1)); },
         Error::SizeMismatch},
        {"file one byte longer", [](std::string& s) { s.push_back('\0'); }, Error::SizeMismatch},
        {"entry count one too many", [](std::string& s) { PutU32(s, 4, 3); }, Error::IndexPastEnd},
        // 12 + 128 * 2^25 is 12 again in 32 bits.
        {"entry count that wraps 32 bits", [](std::string& s) { PutU32(s, 4, 1u << 25); }, Error::IndexPastEnd},
        {"entry count 2^32 - 1", [](std::string& s) { PutU32(s, 4, 0xFFFFFFFFu); }, Error::IndexPastEnd},
        {"capacity not 112", [](std::string& s) { PutU16(s, At(0) + 2, 111); }, Error::BadCapacity},
        {"path without terminator",
         [](std::string& s) {
             // A length of 111 with all 112 path bytes set to 'x' leaves no terminator anywhere in
             // the field.
             PutU16(s, At(0), 111);
             std::memset(&s[At(0) + 8], 'x', 112);
         },
         Error::BadPath},
        {"length past the text", [](std::string& s) { PutU16(s, At(0), GetU16(s, At(0)) + 1); }, Error::BadPath},
        {"length beyond the capacity", [](std::string& s) { PutU16(s, At(0), 0xFFFF); }, Error::BadPath},
        {"NUL inside the path", [](std::string& s) { s[At(0) + 8 + 2] = '\0'; }, Error::BadPath},
        {"empty path",
         [](std::string& s) {
             PutU16(s, At(0), 0);
             std::memset(&s[At(0) + 8], 0, 112);
         },
         Error::BadPath},
        {"stored hash 0", [](std::string& s) { PutU16(s, At(1) + 4, 0); }, Error::BadHash},
        {"stored hash wrong", [](std::string& s) { PutU16(s, At(1) + 4, GetU16(s, At(1) + 4) ^ 0x0100); },
         Error::BadHash},
        {"entries swapped",
         [](std::string& s) {
             // Swapping entries 0 and 1 breaks the sorted order while each entry stays valid on
             // its own.
             const std::string first = s.substr(At(0), 128);
             s.replace(At(0), 128, s.substr(At(1), 128));
             s.replace(At(1), 128, first);
         },
         Error::Unsorted},
        {"duplicate path", [](std::string& s) { s.replace(At(1), 128, s.substr(At(0), 128)); }, Error::Unsorted},
        {"data inside the index", [](std::string& s) { PutU32(s, At(0) + 124, 20); }, Error::DataOverlapsIndex},
        {"data offset 0", [](std::string& s) { PutU32(s, At(1) + 124, 0); }, Error::DataOverlapsIndex},
        {"data past the end",
         [](std::string& s) { PutU32(s, At(1) + 124, static_cast<uint32_t>(s.size() - 2)); }, Error::DataPastEnd},
        {"size 2^32 - 1", [](std::string& s) { PutU32(s, At(1) + 120, 0xFFFFFFFFu); }, Error::DataPastEnd},
        // offset + size is 0x10 in 32 bits.
        {"offset and size that wrap 32 bits",
         [](std::string& s) {
             PutU32(s, At(1) + 124, 0xFFFFFFF0u);
             PutU32(s, At(1) + 120, 0x20);
         },
         Error::DataPastEnd},
        {"size before the data differs",
         [](std::string& s) { PutU32(s, GetU32(s, At(1) + 124) - 4, 7); }, Error::SizeFieldMismatch},
    };
    return cases;
}

} // namespace

TEST(PackIndex, EachCorruptionIsFoundForWhatItIs)
{
    const std::string good = GoodPack();
    {
        const Image image(good);
        CPackIndex index;
        ASSERT_EQ(index.Open(image.Data(), image.Size()), Error::None);
        ASSERT_EQ(index.Count(), 2u);
        ASSERT_STREQ(index.begin()->path.c_str(), "fonts/a.png");
        // Misaligned bytes are refused rather than read.
        std::vector<uint32_t> shifted(good.size() / 4 + 2);
        // Starting one byte into a word puts the same valid bytes at an address that is not
        // aligned.
        auto* bytes = reinterpret_cast<uint8_t*>(shifted.data()) + 1;
        std::memcpy(bytes, good.data(), good.size());
        EXPECT_EQ(index.Open(bytes, good.size()), Error::Misaligned);
        // A failed Open leaves nothing open.
        EXPECT_FALSE(index.IsOpen());
    }
    for (const Corruption& c : Corruptions()) {
        // Each case damages its own copy of the good pack.
        std::string bytes = good;
        c.damage(bytes);
        const Image image(bytes);
        CPackIndex index;
        EXPECT_EQ(index.Open(image.Data(), image.Size()), c.error) << c.what;
        // Every refusal leaves an empty index, with no count and an empty range to iterate.
        EXPECT_FALSE(index.IsOpen()) << c.what;
        EXPECT_EQ(index.Count(), 0u) << c.what;
        EXPECT_EQ(index.begin(), index.end()) << c.what;
    }
}

TEST(PackIndex, ACorruptedPackIsRefusedAndLooseFilesServe)
{
    zqtest::ScopedEnv env;
    env.ClearLocale();
    zq::core::SetForcedLanguage(nullptr);
    zqtest::TempDir dir;
    zqtest::TempDir logDir;
    std::filesystem::create_directories(dir.File("scripts"));
    ASSERT_TRUE(zqtest::WriteFile(dir.File("scripts/a.lua"), "loose"));
    const std::string logPath = logDir.File("log.zqlog");

    for (const Corruption& c : Corruptions()) {
        std::string bytes = GoodPack();
        c.damage(bytes);
        ASSERT_TRUE(zqtest::WriteFile(dir.File("game.pack"), bytes));
        zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(logPath));
        // Reopen loads the folder's pack again and returns the instance, and the Flush makes sure
        // its error line is on disk before the read.
        CGamePack& pack = CGamePack::Reopen(dir.Path());
        zq::diag::CLog::Instance().Flush();
        const std::string log = zqtest::ReadFile(logPath);

        EXPECT_FALSE(pack.IsPackLoaded()) << c.what;
        // An empty game.pack cannot even be mapped: it is as if there were none.
        if (!bytes.empty()) {
            EXPECT_NE(log.find("[gamepack][3]: game.pack is invalid\n"), std::string::npos) << c.what;
            // The log also carries Describe's text for the exact error found.
            EXPECT_NE(log.find(CPackIndex::Describe(c.error)), std::string::npos) << c.what;
        }
        std::size_t size = 0;
        // With the pack refused, scripts/a.lua comes from the loose file in the folder.
        const uint8_t* data = pack.GetFileData("scripts/a.lua", &size);
        ASSERT_NE(data, nullptr) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "loose") << c.what;
        pack.ReleaseFileData(data);
        // fonts/a.png exists only in the pack, so it is not found, and with no pack loaded no path
        // has an offset: -1.
        EXPECT_EQ(pack.GetFileData("fonts/a.png", &size), nullptr) << c.what;
        EXPECT_EQ(pack.GetFileOffset("scripts/a.lua", nullptr), -1) << c.what;
    }
    // Removes the damaged pack and reopens, so the instance is not left holding it.
    std::remove(dir.File("game.pack").c_str());
    CGamePack::Reopen(dir.Path());
    zq::diag::CLog::Instance().Close();
}

TEST(PackIndex, KeptFuzzInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the index (seeds, and any that once crashed) run through the fuzz
    // target's own check. Files named valid-* must be accepted, the rest refused.
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("pack_index", zqfuzz::CheckPackIndexInput);
    // Fails when no kept input was found at all, so an empty set cannot pass unnoticed.
    EXPECT_GT(counts.valid + counts.invalid, 0);
}

// game.pack rewritten in place while it is open, the file keeping its size: what the index answers,
// and so where a file's bytes are read, is what Open checked. A lookup of the index as it is now
// would read a megabyte past a mapping of a few hundred bytes.
TEST(PackIndex, APackRewrittenInPlaceIsAnsweredFromTheCheckedIndex)
{
    const std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "<a>"}, {"b.txt", "<the b file>"}};
    struct Rewrite {
        const char* what;
        std::size_t at;
        std::string bytes;
    };
    // These zeros cover both entries of the two-file index.
    const std::string zeros(2 * 128, '\0');
    // Each rewrite puts an out-of-range offset, size or count, a changed path, or a zeroed index
    // into the file on disk after it was loaded.
    const Rewrite rewrites[] = {
        {"b's offset", At(1) + 124, zqtest::Le32(1048852)},
        {"b's size", At(1) + 120, zqtest::Le32(0x7FFFFFF0)},
        {"a's offset and size", At(0) + 120, zqtest::Le32(0xFFFFFFFF) + zqtest::Le32(0xFFFFFF00)},
        {"the entry count", 4, zqtest::Le32(0xFFFFFFFF)},
        {"b's path", At(1) + 8, std::string("zz.txt", 6)},
        {"the whole index", At(0), zeros},
    };
    for (const Rewrite& rewrite : rewrites) {
        // Each rewrite gets a freshly built pack that is loaded before anything is changed.
        zqtest::ScopedPack pack(files);
        CGamePack& game = CGamePack::Instance();
        ASSERT_TRUE(game.IsPackLoaded());
        std::map<std::string, int64_t> offsets;
        // The offsets are recorded before any rewrite, to compare with the answers given after it.
        for (const auto& file : files)
            offsets[file.first] = game.GetFileOffset(file.first.c_str(), nullptr);
        const std::size_t bOffset = static_cast<std::size_t>(offsets["b.txt"]);
        // The size stored before b's data is rewritten too: the index's copy answers for it.
        pack.RewriteInPlace(bOffset - 4, zqtest::Le32(0xFFFFFFF0));
        // This changes the bytes of the loaded pack file on disk, in place.
        pack.RewriteInPlace(rewrite.at, rewrite.bytes);

        std::vector<std::string> listed;
        // Enumeration still lists the two checked paths, so a rewritten path, count or index is
        // not seen.
        game.EnumFiles("", CollectIndexPath, &listed);
        EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt"})) << rewrite.what;
        for (const auto& [path, bytes] : files) {
            std::size_t size = 0;
            const uint8_t* data = game.GetFileData(path.c_str(), &size);
            ASSERT_NE(data, nullptr) << rewrite.what << ": " << path;
            // The bytes read back are still each file's original contents.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), bytes) << rewrite.what;
            // Where a stream reads it from the pack file.
            uint32_t stored = 0;
            EXPECT_EQ(game.GetFileOffset(path.c_str(), &stored), offsets[path]) << rewrite.what;
            // The size matches the original even for b, whose size field before its data was
            // overwritten on disk.
            EXPECT_EQ(stored, bytes.size()) << rewrite.what;
            game.ReleaseFileData(data);
        }
    }
}
