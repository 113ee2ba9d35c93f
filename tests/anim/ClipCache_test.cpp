/*
 * Checks that the clips cache loader refuses damaged binary images and accepts sound ones. Each
 * test builds a good image from the fixture declarations and changes bytes at known offsets with
 * WriteAt or xor. It then feeds the image to LoadDump or, in the last test, to Load through a
 * pack. A refused image must leave no image and no clip, and the log must name the reason. The
 * offsets locate the two directory entries, the two clip blocks, the five objects of clip intro
 * and the end marker.
 */
#include "ClipsTestSupport.h"

#include "engine/anim/ClipsLoader.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <functional>

using namespace zqtest;
using zq::misc::anim::CClipsLoader;

namespace {

// Offsets in the fixture's image (see FixtureXml).
constexpr std::size_t kAlphaEntry = 8, kIntroEntry = 108, kAlphaBlock = 208, kIntroBlock = 328;
// The intro objects lie back to back, so their sizes follow from the gaps: path 400, image 616,
// particle 380, clip 372 and text 576 bytes. The text object ends at the end marker, the 4-byte
// word at 2788 that closes the 2792-byte image.
constexpr std::size_t kPath = 444, kImage = 844, kParticle = 1460, kClip = 1840, kText = 2212, kEnd = 2788;
// This is 1364, where the sound point's id string starts inside the image object; its hash lies 4
// bytes further on.
constexpr std::size_t kSoundId = kImage + 516 + 4;

bool Load(CClipsLoader& loader, const Bytes& bytes)
{
    // LoadDump takes the raw bytes and their length, and returns false when it refuses the image.
    return loader.LoadDump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

TEST(ClipCache, RefusesDamagedCaches)
{
    const Bytes good = BuildImage(FixtureXml());
    // The 8-byte header carries the clip count in its second word and is followed by two 100-byte
    // directory entries, so the first block starts at 208. The intro block runs from 328 to the
    // end of the image, 2464 bytes, which is why cutting the image to 2000 reports that size as
    // bad.
    ASSERT_EQ(good.size(), 2792u);
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    // Each helper fixes an offset and a value now, and writes them into the case's own copy when
    // the case runs.
    auto set32 = [](std::size_t at, uint32_t v) { return [=](Bytes& b) { WriteAt<uint32_t>(b, at, v); }; };
    auto set16 = [](std::size_t at, uint16_t v) { return [=](Bytes& b) { WriteAt<uint16_t>(b, at, v); }; };
    auto set8 = [](std::size_t at, uint8_t v) { return [=](Bytes& b) { WriteAt<uint8_t>(b, at, v); }; };
    // Layouts the cases rely on are as follows. An entry's name takes its first 96 bytes: length
    // at +0, capacity at +2, hash at +4 and characters from +8. The block offset is the word at
    // +96. A block opens with its size and then a name laid out the same way. An object opens with
    // its size, its kind and its id string, and its kind's own data starts at +276. Alignment is
    // 4: 330 and 2466 fail it, while 2468 passes it but reaches 4 bytes past the image. A zero
    // size written at 2212 ends the object list early.
    const Case cases[] = {
        {"cut inside the header", [](Bytes& b) { b.resize(6); }, "shorter than its 8-byte header"},
        {"directory past the end", set32(4, 100), "its directory of 100 clips passes the end"},
        {"directory far past the end", set32(4, 0xFFFFFFFFu),
         "its directory of 4294967295 clips passes the end"},
        {"cut inside a block", [](Bytes& b) { b.resize(2000); },
         "clip 'intro' has a block of the bad size 2464"},
        {"entries out of order",
         [](Bytes& b) {
             // Swapping the two whole entries puts intro before Alpha, so the directory no longer
             // sorts by name.
             const Bytes first = b.substr(kAlphaEntry, 100);
             b.replace(kAlphaEntry, 100, b.substr(kIntroEntry, 100));
             b.replace(kIntroEntry, 100, first);
         },
         "the directory is not sorted by name at clip 'Alpha'"},
        {"a name twice", [](Bytes& b) { b.replace(kIntroEntry, 96, b.substr(kAlphaEntry, 96)); },
         "the directory is not sorted by name at clip 'Alpha'"},
        {"block offset not aligned", set32(kIntroEntry + 96, 330),
         "clip 'intro' has its block at the bad offset 330"},
        {"block offset inside the directory", set32(kAlphaEntry + 96, 8),
         "clip 'Alpha' has its block at the bad offset 8"},
        {"block offset at the end", set32(kIntroEntry + 96, 2780),
         "clip 'intro' has its block at the bad offset 2780"},
        {"block smaller than head and marker", set32(kIntroBlock, 100),
         "clip 'intro' has a block of the bad size 100"},
        {"block size not aligned", set32(kIntroBlock, 2466), "clip 'intro' has a block of the bad size 2466"},
        {"block past the end", set32(kIntroBlock, 2468), "clip 'intro' has a block of the bad size 2468"},
        {"block of another name", set8(kIntroBlock + 4 + 8 + 4, 'p'),
         "the block of clip 'intro' bears another"},
        {"block name unterminated", set16(kAlphaBlock + 4, 96),
         "the block of clip 'Alpha' bears another or a damaged name"},
        {"directory name too long", set16(kAlphaEntry, 200), "directory entry 0 has a damaged name"},
        {"directory name with a NUL inside", set8(kAlphaEntry + 8 + 2, 0),
         "directory entry 0 has a damaged name"},
        {"directory name of another capacity", set16(kIntroEntry + 2, 87),
         "directory entry 1 has a damaged name"},
        {"directory name not terminated", set8(kAlphaEntry + 8 + 5, 'x'),
         "directory entry 0 has a damaged name"},
        {"description below its common part", set32(kPath, 200),
         "clip 'intro': object 0 has the bad size 200"},
        {"description size not aligned", set32(kPath, 402), "clip 'intro': object 0 has the bad size 402"},
        {"description past its block", set32(kText, 580), "clip 'intro': object 4 has the bad size 580"},
        {"description far past its block", set32(kText, 0xFFFFFFF0u),
         "clip 'intro': object 4 has the bad size"},
        {"description larger than its content", set32(kPath, 404),
         "clip 'intro': object 0 is 404 bytes, its data and points make another size"},
        {"one key point more", set8(kPath + 271, 2),
         "clip 'intro': object 0 is 400 bytes, its data and points make another size"},
        {"one sound point less", set8(kImage + 272, 0),
         "clip 'intro': object 1 is 616 bytes, its data and points"},
        {"one path point more", set8(kPath + 277, 3),
         "clip 'intro': object 0 is 400 bytes, its data and points"},
        {"unknown kind", set32(kPath + 4, 9), "clip 'intro': object 0 is of the unknown kind 9"},
        {"kind zero", set32(kParticle + 4, 0), "clip 'intro': object 2 is of the unknown kind 0"},
        {"a path without room for its point count", set32(kPath, 276),
         "clip 'intro': path 0 has no room for its point count"},
        {"a clip object read as a path", set32(kClip + 4, 1),
         "clip 'intro': object 3 is 372 bytes, its data and points"},
        {"end marker missing", set32(kEnd, 1), "clip 'intro' has no end marker"},
        {"end marker early", set32(kText, 0), "clip 'intro' ends its objects at offset 2212, before the end"},
        {"object id unterminated", set16(kPath + 8, 88), "clip 'intro': object 0 has a damaged string"},
        {"object id not ended by its NUL", set8(kPath + 8 + 8 + 5, 'x'),
         "clip 'intro': object 0 has a damaged string"},
        {"path name damaged", set16(kImage + 172, 100), "clip 'intro': object 1 has a damaged string"},
        {"texture name damaged", set16(kImage + 276, 90), "clip 'intro': object 1 has a damaged string"},
        {"sound id damaged", set16(kSoundId, 95), "clip 'intro': object 1 has a damaged string"},
        {"particle declaration damaged", set16(kParticle + 276 + 2, 80),
         "clip 'intro': object 2 has a damaged string"},
        {"clip name damaged", set8(kClip + 276 + 8 + 5, 'x'), "clip 'intro': object 3 has a damaged string"},
        {"font damaged", set16(kText + 276, 88), "clip 'intro': object 4 has a damaged string"},
        {"background damaged", set16(kText + 392, 89), "clip 'intro': object 4 has a damaged string"},
        {"text longer than its capacity", set16(kText + 512, 56),
         "clip 'intro': object 4 has a damaged string"},
    };
    // Each case damages its own copy of the good image and uses a fresh loader and log, so no case
    // leaks into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        LogCapture log;
        CClipsLoader loader;
        EXPECT_FALSE(Load(loader, bad));
        EXPECT_EQ(loader.GetImage(), nullptr);
        EXPECT_EQ(loader.FindClip("intro"), nullptr);
        // The specific reason and the general format message must both be logged. Contains matches
        // a substring, so a reason may give only its opening words when the exact value is left
        // out.
        EXPECT_TRUE(log.Contains(std::string("'properties/clips.bindump' is corrupted: ") + c.reason))
            << log.Text();
        EXPECT_TRUE(log.Contains("has wrong format version or is corrupted")) << log.Text();
    }
}

// Hashes stored with the names are computed again; 0 is none stored and stays so (it is computed when
// first compared). One that is not its name's tells of a name damaged in the file, which would
// otherwise read as another clip, texture or sound.
TEST(ClipCache, StoredHashesAreComputedAgainAndMustBeTheNames)
{
    const Bytes good = BuildImage(FixtureXml());
    // The image object's id hash, 16 bits at +4 of its string, is nonzero in the good image. With
    // 0 written there the image must still load, and the loaded bytes must still hold 0.
    ASSERT_NE(U16(good, kImage + 8 + 4), 0);
    Bytes unhashed = good;
    WriteAt<uint16_t>(unhashed, kImage + 8 + 4, 0);
    CClipsLoader loader;
    ASSERT_TRUE(Load(loader, unhashed));
    Bytes loaded(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize());
    EXPECT_EQ(loaded, unhashed);
    // The second object of intro is the image object, and its id still reads hero.
    const auto* image = loader.FindClip("intro")->GetFirstObject()->GetNext();
    EXPECT_TRUE((image->id == zq::String<char, 88>("hero")));

    const struct {
        const char* what;
        std::size_t at;   // the byte changed
        uint8_t change;   // xor'ed into it
        const char* reason;
    } cases[] = {
        {"a directory entry's hash", kIntroEntry + 4, 0x5A, "clip 'intro' has a damaged name: it does not match"},
        {"a block's hash", kIntroBlock + 4 + 4, 0x5A, "clip 'intro' has a damaged name: it does not match"},
        {"a byte of a clip's name, in its entry and its block", kAlphaEntry + 8 + 1, 0x01, nullptr},
        {"a path object's id", kPath + 8 + 4, 0x5A, "clip 'intro': object 0 has a damaged string"},
        {"a byte of an object's id", kImage + 8 + 8, 0x01, "clip 'intro': object 1 has a damaged string"},
        {"a sound point's id", kSoundId + 4, 0x5A, "clip 'intro': object 1 has a damaged string"},
        {"a text's hash", kText + 512 + 4, 0x5A, "clip 'intro': object 4 has a damaged string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        // Each case xors one byte, so the stored value differs from the good one whatever it held.
        bad[c.at] = static_cast<char>(bad[c.at] ^ c.change);
        const char* reason = c.reason;
        // Flipping bit 0 of the second name byte turns l into m, so Alpha becomes Ampha in the
        // entry and the block. The two then agree and the directory still sorts, so only the
        // stored hash exposes the change.
        if (!reason) {
            // The block bears the same name, changed the same way.
            bad[kAlphaBlock + 4 + 8 + 1] = static_cast<char>(bad[kAlphaBlock + 4 + 8 + 1] ^ c.change);
            reason = "clip 'Ampha' has a damaged name: it does not match the hash stored with it";
        }
        LogCapture log;
        CClipsLoader damaged;
        EXPECT_FALSE(Load(damaged, bad));
        EXPECT_EQ(damaged.GetImage(), nullptr);
        EXPECT_TRUE(log.Contains(std::string("'properties/clips.bindump' is corrupted: ") + reason)) << log.Text();
    }
}

TEST(ClipCache, TakesCacheBytesAtAnyAddress)
{
    // Pack data has no alignment: the loader works on an aligned copy of its own.
    const Bytes good = BuildImage(FixtureXml());
    // One leading byte puts the image one byte off the string's own start. LoadDump is given a
    // pointer past that byte, and the loaded copy must still equal the good bytes.
    const Bytes shifted = "x" + good;
    CClipsLoader loader;
    ASSERT_TRUE(loader.LoadDump(reinterpret_cast<const uint8_t*>(shifted.data()) + 1, good.size()));
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize()), good);
    EXPECT_NE(loader.FindClip("intro"), nullptr);
}

TEST(ClipCache, DamagedCacheInThePackLeavesNoClips)
{
    Bytes bad = BuildImage(FixtureXml());
    // A nonzero word where the end marker belongs is the same damage as the end marker missing
    // case.
    WriteAt<uint32_t>(bad, kEnd, 7);
    ScopedPack pack({{"properties/clips.bindump", bad}});
    // The loose declarations beside the pack do not rescue the load: no clip may appear, and Clips
    // loaded must not be logged.
    pack.WriteLoose("properties/clips.xml", FixtureXml());
    // Load is given no path, so the pack's folder is made current for this scope.
    CurrentFolder folder(pack.Dir().Path());
    LogCapture log;
    CClipsLoader loader;
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.FindClip("intro"), nullptr);
    EXPECT_TRUE(log.Contains("'properties/clips.bindump' is corrupted: clip 'intro' has no end marker"))
        << log.Text();
    EXPECT_FALSE(log.Contains("Clips loaded"));
}
