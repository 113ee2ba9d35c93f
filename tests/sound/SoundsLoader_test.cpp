/*
 * Checks how CSoundsLoader turns sound declarations in XML into a flat image and how it reads that
 * image back from a cache file. The image begins with the tag "SNDS" and a 32-bit count, followed
 * by one 352-byte record per sound. Each record has three name fields, for file, id and group, at
 * offsets 0, 128 and 224. Each name field holds a 16-bit length, a 16-bit capacity, a 16-bit hash
 * at +4 and the text at +8. The record's numbers sit at offsets 320 to 348. The tests build
 * loaders from XML with LoadXml, from bytes with LoadDump, or through the pack with Load, and then
 * compare the image byte for byte.
 */
#include "fuzz/SoundCacheCheck.h"

#include "engine/core/GamePack.h"
#include "engine/sound/SoundsLoader.h"
#include "support/CurrentFolder.h"
#include "support/ImageBytes.h"
#include "support/KeptInputs.h"
#include "support/LogCapture.h"
#include "support/ScopedDiskCalls.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using zq::core::CSoundsLoader;
using zqtest::At;
using zqtest::NameAt;

namespace {

std::string Image(const CSoundsLoader& loader)
{
    // Every comparison in these tests goes through these image bytes, not through the loader's own
    // accessors.
    return zqtest::ImageBytes(loader);
}

std::string SoundsXml(const std::string& body)
{
    // Wraps the body in the XML prolog and a <sounds> root, so each test writes only the elements
    // it cares about.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n" + body + "</sounds>\n";
}

std::string Sound(const std::string& id, const std::string& more = "")
{
    // Sets every attribute explicitly, so a record built from it does not depend on defaults; for
    // example, Sound("x") names the file "sfx/x.ogg". Any `more` text lands inside the tag, before
    // "/>".
    return "<sound id=\"" + id + "\" file=\"sfx/" + id + ".ogg\" group_template=\"sfx\" balance=\"0\" volume=\"100\" "
           "priority=\"0\" repeat=\"1\" max_concurrent_sound_play=\"-1\" concurrent_sound_play_delay=\"-1\" "
           "speed=\"1\"" + more + "/>\n";
}

// Holds eight sound elements that cover the parser's edge cases. These are a backslash path in
// mixed case, which is stored lowered with forward slashes, and flags split by both a comma and a
// space. They also include a nested group, an element nested inside a sound, a flag name in
// another case, a "flag" attribute, and a repeated id.
const std::string kDeclarations = SoundsXml(
    "<sound id=\"outside\" file=\"Sfx\\Music\\Theme.OGG\" group_template=\"music\" balance=\"-0.5\" volume=\"80.5\" "
    "priority=\"3\" repeat=\"-1\" max_concurrent_sound_play=\"1\" concurrent_sound_play_delay=\"250.25\" "
    "speed=\"1.5\"/>\n"
    "<sound_group flags=\"preload, load_on_demand streamed\">\n"
    "  <sound id=\"door\" file=\"sfx/door.wav\" group_template=\"sfx\" balance=\"1\" volume=\"100\" priority=\"7\" "
    "repeat=\"2\" max_concurrent_sound_play=\"4\" concurrent_sound_play_delay=\"-1\" speed=\"0.5\"/>\n"
    "  <sound_group>\n"
    "    <sound id=\"inner\" file=\"sfx/inner.wav\"/>\n"
    "  </sound_group>\n"
    "  <sound id=\"after\" file=\"sfx/after.wav\"><effect id=\"not-a-sound\" flags=\"x\"/></sound>\n"
    "</sound_group>\n"
    "<sound_group flags=\"load_on_demand\"><sound_group flags=\"streamed\"><sound id=\"off\" file=\"a\"/>"
    "</sound_group></sound_group>\n"
    "<sound_group flags=\"Load_On_Demand\"><sound id=\"case\" file=\"b\"/></sound_group>\n"
    "<sound_group flag=\"load_on_demand\"><other flags=\"load_on_demand\"/><sound id=\"other\" file=\"c\"/>"
    "</sound_group>\n"
    "<sound id=\"door\" file=\"sfx/door2.wav\"/>\n");

} // namespace

TEST(SoundsLoader, BuildsOneRecordPerSoundInDocumentOrder)
{
    CSoundsLoader loader;
    ASSERT_TRUE(loader.LoadXml(kDeclarations.data(), kDeclarations.size()));
    EXPECT_TRUE(loader.IsOwned());
    const std::string image = Image(loader);

    struct Case {
        const char* file;
        const char* id;
        const char* group;
        float balance, volume;
        int32_t priority, repeat, maxConcurrent;
        uint32_t onDemand;
        float interval, speed;
    };
    // Numbers a declaration leaves out keep the sound classes' defaults.
    const Case cases[] = {
        {"sfx/music/theme.ogg", "outside", "music", -0.5f, 80.5f, 3, -1, 1, 0, 250.25f, 1.5f},
        {"sfx/door.wav", "door", "sfx", 1, 100, 7, 2, 4, 1, -1, 0.5f},
        // A nested group without flags loads its own sounds at once.
        {"sfx/inner.wav", "inner", "", 0, 100, 0, 1, -1, 0, -1, 1},
        // Back in the outer group; the flags of an element inside a sound are not the sound's.
        {"sfx/after.wav", "after", "", 0, 100, 0, 1, -1, 1, -1, 1},
        {"a", "off", "", 0, 100, 0, 1, -1, 0, -1, 1},
        {"b", "case", "", 0, 100, 0, 1, -1, 0, -1, 1},
        // Only a group's own "flags" attribute counts.
        {"c", "other", "", 0, 100, 0, 1, -1, 0, -1, 1},
        // A later declaration of an id stays: the audio manager lets it replace the earlier one.
        {"sfx/door2.wav", "door", "", 0, 100, 0, 1, -1, 0, -1, 1},
    };
    // Eight records give 8 + 352 * 8 = 2824 bytes, with no padding at the end.
    ASSERT_EQ(image.size(), 8 + 352 * std::size(cases));
    EXPECT_EQ(image.substr(0, 4), "SNDS");
    EXPECT_EQ(At<uint32_t>(image, 4), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const size_t r = 8 + 352 * i;
        EXPECT_EQ(NameAt(image, r + 0), c.file);
        // The stored capacity of the file name field is 120; the id and group fields store 88.
        EXPECT_EQ(At<uint16_t>(image, r + 2), 120);
        EXPECT_EQ(NameAt(image, r + 128), c.id);
        EXPECT_EQ(At<uint16_t>(image, r + 128 + 2), 88);
        EXPECT_EQ(NameAt(image, r + 224), c.group);
        EXPECT_EQ(At<float>(image, r + 320), c.balance);
        EXPECT_EQ(At<float>(image, r + 324), c.volume);
        EXPECT_EQ(At<int32_t>(image, r + 328), c.priority);
        EXPECT_EQ(At<int32_t>(image, r + 332), c.repeat);
        EXPECT_EQ(At<int32_t>(image, r + 336), c.maxConcurrent);
        // Only a load_on_demand flag on the nearest enclosing group sets this to 1. So "off" stays
        // 0 because its inner group's own flags replace the outer group's.
        EXPECT_EQ(At<uint32_t>(image, r + 340), c.onDemand);
        EXPECT_EQ(At<float>(image, r + 344), c.interval);
        EXPECT_EQ(At<float>(image, r + 348), c.speed);
        // Every name carries its hash, empty ones too.
        for (size_t name : {r, r + 128, r + 224}) {
            zq::String<char, 88> text(NameAt(image, name).c_str());
            EXPECT_EQ(At<uint16_t>(image, name + 4), text.ComputeHash()) << name - r;
        }
    }
}

TEST(SoundsLoader, DeclarationsWithoutSoundsGiveTheEmptyImage)
{
    // Covers an empty root and a group that holds no sound; both must produce just the 8-byte
    // header.
    for (const std::string& xml : {SoundsXml(""), SoundsXml("<sound_group flags=\"load_on_demand\"/>")}) {
        CSoundsLoader loader;
        ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
        EXPECT_EQ(Image(loader), std::string("SNDS\0\0\0\0", 8));
        EXPECT_EQ(loader.GetCount(), 0u);
    }
}

TEST(SoundsLoader, NamesThatDoNotFitLeaveTheDeclarationOutAndLongValuesAreSafe)
{
    const std::string long2000(2000, 'A');
    struct Case {
        const char* what;
        std::string sound;
        bool kept;
        const char* log;
    };
    // A capacity includes the terminator, so 119 characters fit a file field of 120 and 120 do
    // not. The same holds for 87 versus 88 in the id.
    const Case cases[] = {
        {"file of 119", "<sound id=\"x\" file=\"" + std::string(119, 'F') + "\"/>", true, ""},
        {"file of 120", "<sound id=\"x\" file=\"" + std::string(120, 'F') + "\"/>", false, "its file"},
        {"id of 87", "<sound id=\"" + std::string(87, 'i') + "\"/>", true, ""},
        {"id of 88", "<sound id=\"" + std::string(88, 'i') + "\"/>", false, "its id"},
        {"group of 88", "<sound id=\"x\" group_template=\"" + std::string(88, 'g') + "\"/>", false,
         "its group_template"},
        {"id past 1024", "<sound id=\"" + long2000 + "\"/>", false, "(2000 characters)"},
        {"NUL in id", "<sound id=\"a&#x0;b\"/>", false, "its id"},
        // A number past any buffer is still just a number (saturated).
        {"long number", "<sound id=\"x\" priority=\"" + std::string(2000, '9') + "\"/>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        // Wrapping each case between "before" and "after" shows that dropping a declaration leaves
        // its neighbours in place and in order.
        const std::string xml = SoundsXml(Sound("before") + c.sound + Sound("after"));
        CSoundsLoader loader;
        ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
        ASSERT_EQ(loader.GetCount(), c.kept ? 3u : 2u);
        EXPECT_STREQ(loader.GetRecords()[0].id.c_str(), "before");
        EXPECT_STREQ(loader.GetRecords()[loader.GetCount() - 1].id.c_str(), "after");
        if (!c.kept) {
            EXPECT_TRUE(log.Contains("left out")) << log.Text();
        }
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
    // Numbers too large or too small for 32 bits are clamped to the int32 range rather than
    // rejected.
    CSoundsLoader loader;
    const std::string xml = SoundsXml("<sound id=\"x\" priority=\"" + std::string(2000, '9') + "\" repeat=\"-" +
                                      std::string(30, '9') + "\"/>");
    ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
    EXPECT_EQ(loader.GetRecords()[0].priority, INT32_MAX);
    EXPECT_EQ(loader.GetRecords()[0].repeat, INT32_MIN);
}

TEST(SoundsLoader, XmlTheParserRefusesGivesNoSounds)
{
    // The sound before each fault would otherwise pass for the whole declarations.
    const std::string damaged[] = {
        SoundsXml(Sound("before")).substr(0, SoundsXml(Sound("before")).size() - 4), // cut in the end tag
        SoundsXml(Sound("before") + "<sound-x id=\"y\"/>"),                        // a name it cannot read
    };
    for (const std::string& xml : damaged) {
        SCOPED_TRACE(xml);
        zqtest::LogCapture log;
        CSoundsLoader loader;
        // A parse error drops the whole load, even though "before" was read successfully before
        // the fault.
        EXPECT_FALSE(loader.LoadXml(xml.data(), xml.size()));
        EXPECT_EQ(loader.GetData(), nullptr);
        EXPECT_TRUE(log.Contains("XML rejected at byte")) << log.Text();
        EXPECT_TRUE(log.Contains("[sound][3]: Sound declarations refused")) << log.Text();
        // The same through the pack.
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/sounds.xml", xml}});
        EXPECT_FALSE(loader.Load());
        EXPECT_EQ(loader.GetData(), nullptr);
    }
}

TEST(SoundsLoader, CacheWrittenFromXmlReadsBackByteForByteAndIsNotRewritten)
{
    // The pack starts empty; the declarations are written as a loose file, and the current folder
    // is switched so SaveDump's relative cache path lands in the pack folder.
    zqtest::ScopedPack pack({});
    pack.WriteLoose("properties/sounds.xml", kDeclarations);
    zqtest::CurrentFolder folder(pack.Dir().Path());

    CSoundsLoader built;
    ASSERT_TRUE(built.Load());
    // An image built from XML is owned, and only an owned image is written to the cache.
    EXPECT_TRUE(built.IsOwned());
    ASSERT_TRUE(built.SaveDump());
    const std::string cache = zqtest::ReadFile(pack.Dir().File("properties/sounds.bindump"));
    EXPECT_EQ(cache, Image(built));

    // Reopening the pack makes it see the new cache file, so the second Load takes the cache
    // instead of the XML.
    zq::core::CGamePack::Reopen(pack.Dir().Path());
    CSoundsLoader read;
    ASSERT_TRUE(read.Load());
    EXPECT_FALSE(read.IsOwned());
    EXPECT_EQ(Image(read), cache);
    // An image read from a cache, even a copy of it, is never written back.
    EXPECT_FALSE(read.SaveDump());

    // After Release the loader holds no image, so SaveDump still fails.
    read.Release();
    EXPECT_EQ(read.GetData(), nullptr);
    EXPECT_EQ(read.GetSize(), 0u);
    EXPECT_FALSE(read.SaveDump());
}

TEST(SoundsLoader, NeitherCacheNorXmlFailsTheLoad)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/other.xml", "<x/>"}});
    CSoundsLoader loader;
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetData(), nullptr);
}

// The old cache file must survive a failed write; with a full disk, its content is still "old"
// afterwards.
TEST(SoundsLoader, FailedCacheWriteKeepsTheOldFile)
{
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/sounds.xml", kDeclarations}});
    zqtest::CurrentFolder folder(pack.Dir().Path());
    CSoundsLoader loader;
    ASSERT_TRUE(loader.Load());
    {
        // No properties folder to write into.
        zqtest::LogCapture log;
        EXPECT_FALSE(loader.SaveDump());
        EXPECT_TRUE(log.Contains("Cannot write properties/sounds.bindump")) << log.Text();
    }
    // Creating the folder and an existing cache makes the full-disk write the only reason for
    // failure.
    std::filesystem::create_directories("properties");
    ASSERT_TRUE(zqtest::WriteFile("properties/sounds.bindump", "old"));
    {
        // Writes to disk fail only inside this scope.
        zqtest::ScopedDiskCalls fullDisk(zqtest::FullDiskCalls());
        EXPECT_FALSE(loader.SaveDump());
    }
    EXPECT_EQ(zqtest::ReadFile("properties/sounds.bindump"), "old");
}

TEST(SoundsLoader, DamagedCachesAreRefusedAndTheXmlReadInstead)
{
    CSoundsLoader source;
    const std::string xml = SoundsXml(Sound("alpha") + Sound("beta"));
    ASSERT_TRUE(source.LoadXml(xml.data(), xml.size()));
    const std::string good = Image(source);
    // Offset 360 is where record 1 ("beta") starts.
    const size_t second = 8 + 352;

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    auto put16 = [](std::string& s, size_t at, uint16_t v) { std::memcpy(&s[at], &v, 2); };
    // Each damage targets one check, and the reason it should log. For example, a count of 3
    // requires 8 + 3 * 352 bytes, while the good image has 712.
    const Case cases[] = {
        {"shorter than the header", [](std::string& s) { s.resize(6); }, "header"},
        {"foreign tag", [](std::string& s) { s[0] = 'X'; }, "wrong tag"},
        {"count one too many", [&](std::string& s) { put32(s, 4, 3); }, "need"},
        {"count one too few", [&](std::string& s) { put32(s, 4, 1); }, "need"},
        {"count that overflows 32 bits", [&](std::string& s) { put32(s, 4, 0xFFFFFFFF); }, "need"},
        {"a byte past the records", [](std::string& s) { s.push_back('\0'); }, "need"},
        {"a record cut short", [](std::string& s) { s.pop_back(); }, "need"},
        {"id length past its capacity", [&](std::string& s) { put16(s, second + 128, 200); }, "record 1"},
        {"id not terminated", [&](std::string& s) { s[second + 128 + 8 + 4] = 'x'; }, "record 1"},
        {"NUL inside the id", [&](std::string& s) { s[second + 128 + 8 + 1] = '\0'; }, "record 1"},
        {"file filling its capacity",
         [&](std::string& s) {
             // A file length of 120 in a field of capacity 120 leaves no room for the terminator.
             put16(s, second, 120);
             std::memset(&s[second + 8], 'f', 120);
         },
         "record 1"},
        {"group capacity changed", [&](std::string& s) { put16(s, 8 + 224 + 2, 120); }, "record 0"},
        {"load on demand 2", [&](std::string& s) { put32(s, second + 340, 2); }, "load on demand 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cache = good;
        c.damage(cache);
        CSoundsLoader direct;
        // LoadDump alone refuses the damaged bytes and keeps no partial image.
        EXPECT_FALSE(direct.LoadDump(reinterpret_cast<const uint8_t*>(cache.data()), cache.size()));
        EXPECT_EQ(direct.GetData(), nullptr);

        zqtest::LogCapture log;
        // With both files in the pack, Load logs the refusal and falls back to kDeclarations,
        // which yields its eight owned records.
        zqtest::ScopedPack pack({{"properties/sounds.bindump", cache}, {"properties/sounds.xml", kDeclarations}});
        CSoundsLoader loader;
        ASSERT_TRUE(loader.Load());
        EXPECT_TRUE(loader.IsOwned());
        EXPECT_EQ(loader.GetCount(), 8u);
        EXPECT_TRUE(log.Contains("properties/sounds.bindump is corrupted and refused")) << log.Text();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        EXPECT_TRUE(log.Contains("read from properties/sounds.xml instead")) << log.Text();
    }
    // Without the XML a refused cache leaves nothing.
    std::string cache = good;
    // A changed tag alone is enough to refuse the cache, and with no XML there is nothing to fall
    // back on.
    cache[0] = 'X';
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/sounds.bindump", cache}});
    CSoundsLoader loader;
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetData(), nullptr);
}

// Each name is stored with its hash, which is computed again: one that is not its name's tells of a
// name damaged in the file, which would otherwise be read as another sound's. 0 is none stored.
TEST(SoundsLoader, StoredHashesAreComputedAgainAndMustBeTheNames)
{
    CSoundsLoader source;
    const std::string xml = SoundsXml(Sound("alpha"));
    ASSERT_TRUE(source.LoadXml(xml.data(), xml.size()));
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        bool accepted;
    } cases[] = {
        {"no hashes stored",
         [](std::string& c) {
             // Zeroes both hash bytes of all three name fields in record 0.
             for (size_t name : {8u, 8u + 128u, 8u + 224u})
                 c[name + 4] = c[name + 5] = 0;
         },
         true},
        {"the id's hash wrong", [](std::string& c) { c[8 + 128 + 4] ^= 0x5A; }, false},
        {"a byte of the file's path changed", [](std::string& c) { c[8 + 8] ^= 1; }, false},
        {"a byte of the id changed", [](std::string& c) { c[8 + 128 + 8 + 2] ^= 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cache = Image(source);
        c.damage(cache);
        zqtest::LogCapture log;
        CSoundsLoader loader;
        EXPECT_EQ(loader.LoadDump(reinterpret_cast<const uint8_t*>(cache.data()), cache.size()), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.Contains("record 0 has a damaged file, id or group: it does not match the hash stored "
                                     "with it"))
                << log.Content();
            continue;
        }
        // The loaded image equals the source image even though the hashes were zeroed, so accepted
        // names get their hashes filled in again.
        EXPECT_EQ(Image(loader), Image(source));
        EXPECT_TRUE((loader.GetRecords()[0].id == zq::String<char, 88>("alpha")));
    }
}

TEST(SoundsLoader, KeptCacheInputsReplayWithoutFault)
{
    // Seeds and inputs kept from fuzzing: files named valid-* must be accepted, the rest refused.
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("sound_cache", zqfuzz::CheckSoundCacheInput);
    // Both counts must be positive, so the replay actually found inputs of both kinds, valid and
    // invalid.
    EXPECT_GT(counts.valid, 0);
    EXPECT_GT(counts.invalid, 0);
}
