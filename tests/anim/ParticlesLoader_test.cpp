/*
 * Tests for CParticlesLoader, which builds a packed image of particle records from loose XML
 * declarations or reads one back from a cache file inside the game pack. Each test sets up its
 * files in a temporary pack folder, makes that folder the working folder, calls Load, and then
 * inspects the result through GetRecords and FindParticle or through the image bytes. The image is
 * an 8-byte header with a tag and a record count, followed by 384-byte records sorted by id. Cache
 * tests damage a good image byte by byte and check the refusal reason, and that nothing from the
 * refused file or the XML beside it survives.
 */
#include "fuzz/ParticleCacheCheck.h"

#include "engine/anim/ParticlesLoader.h"
#include "engine/core/GamePack.h"
#include "support/CurrentFolder.h"
#include "support/ImageBytes.h"
#include "support/KeptInputs.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using zq::graphics::CParticlesLoader;
using zq::graphics::ParticleRecord;
using zqtest::At;
using zqtest::NameAt;

namespace {

// The loose declarations are read from the working folder, where SaveDump also writes.
class ParticleFolder {
public:
    // m_Pack is declared first, so it is built before the working folder moves into it and
    // destroyed only after m_Folder has restored the working folder.
    ParticleFolder() : m_Pack({}), m_Folder(m_Pack.Dir().Path()) {}

    void Write(const std::string& path, const std::string& bytes) { m_Pack.WriteLoose(path, bytes); }
    std::string File(const std::string& path) const { return m_Pack.Dir().File(path); }

private:
    zqtest::ScopedPack m_Pack;
    zqtest::CurrentFolder m_Folder;
};

// Returns the loader's whole packed image: the header followed by every record.
std::string Image(const CParticlesLoader& loader)
{
    return zqtest::ImageBytes(loader);
}

// Wraps body in the root element. The root's own emission attribute is there to show that
// attributes on the root reach no record.
std::string ParticlesXml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<particles id=\"root\" emission=\"9\">\n" + body +
           "</particles>\n";
}

// Collects ids in record order, which the loader keeps sorted, so tests can compare against one
// sorted list.
std::vector<std::string> Ids(const CParticlesLoader& loader)
{
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < loader.GetCount(); ++i)
        ids.push_back(loader.GetRecords()[i].id.c_str());
    return ids;
}

// Sets every attribute the first test checks, plus an unknown attribute that must be ignored. Each
// numeric value differs so that a misplaced field shows.
const std::string kFull =
    "<particle id=\"smoke\" pos=\"1.5 -2\" direction=\"0.25\" spread=\"0.5\" start_speed_max=\"3\" "
    "start_speed_min=\"4\" rad_acc_max=\"5\" rad_acc_min=\"6\" tang_acc_max=\"7\" tang_acc_min=\"8\" grav_max=\"9\" "
    "grav_min=\"10\" wind_max=\"11\" wind_min=\"12\" life_time_max=\"1000\" life_time_min=\"500\" "
    "max_life_particles=\"64\" emission=\"30\" system_life_time=\"2000\" flags=\"5\" wind_direction=\"1.25\" "
    "emiter_type=\"1\" emiter_size=\"20 10\" emiter_angle=\"0.75\" spin=\"1 2 3 4 5\" size=\"6 7 8 9 10\" "
    "start_color=\"-1\" mid_color=\"0\" end_color=\"2131763248\" var_color=\"-16777216\" "
    "base_var_color=\"16711935\" tex_id=\"puff\" unknown=\"7\"/>\n";

} // namespace

TEST(ParticlesLoader, DeclarationsBecomeRecordsSortedById)
{
    ParticleFolder folder;
    folder.Write("properties/particle.xml",
                 ParticlesXml(kFull + "<particle id=\"fire\" spin=\"1 2 x 4 5\" size=\"3,4\" pos=\"7\"/>\n"
                                      "<particle/>\n"
                                      "<particle id=\"ash\"><emitter id=\"zzz\" emission=\"99\"/></particle>\n"
                                      "<group emission=\"5\"/>\n"));
    CParticlesLoader loader;
    ASSERT_TRUE(loader.Load());
    EXPECT_TRUE(loader.IsOwned());
    const std::string image = Image(loader);
    // Four records, so 8 + 384 × 4 = 1544 bytes. The root element, the group element and the
    // nested emitter add none.
    ASSERT_EQ(image.size(), 8u + 384 * 4);
    // The first word is the tag, and its first three bytes must spell the text checked next. The
    // second word is the record count.
    EXPECT_EQ(At<uint32_t>(image, 0), 0x01524150u);
    EXPECT_EQ(image.substr(0, 3), "PAR");
    EXPECT_EQ(At<uint32_t>(image, 4), 4u);
    // The element that is not "particle" contributes nothing; one without attributes has an empty id.
    EXPECT_EQ(Ids(loader), (std::vector<std::string>{"", "ash", "fire", "smoke"}));

    // Sorted ids give "", "ash", "fire", "smoke", so smoke is record 3 and starts at 8 + 384 × 3 =
    // 1160.
    const size_t smoke = 8 + 384 * 3;
    struct FloatCase {
        size_t offset;
        float value;
    };
    // Offset 168 holds 0.0001 although no attribute in kFull sets it, so that value is a default.
    // Offsets 280 and 284 stay 0.
    const FloatCase floats[] = {
        {96, 1.5f},   {100, -2},    {104, 0.25f}, {108, 0.5f},  {112, 3},     {116, 4},     {120, 5},
        {124, 6},     {128, 7},     {132, 8},     {136, 9},     {140, 10},    {144, 11},    {148, 12},
        {152, 1000},  {156, 500},   {164, 30},    {168, 0.0001f}, {172, 2000}, {180, 1.25f}, {188, 20},
        {192, 10},    {196, 0.75f}, {200, 1},     {204, 2},     {208, 3},     {212, 4},     {216, 5},
        {220, 6},     {224, 7},     {228, 8},     {232, 9},     {236, 10},    {280, 0},     {284, 0},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(At<float>(image, smoke + c.offset), c.value) << c.offset;
    // Offsets 160, 176 and 184 are read as 32-bit integers: max_life_particles, flags and
    // emiter_type.
    EXPECT_EQ(At<int32_t>(image, smoke + 160), 64);
    EXPECT_EQ(At<int32_t>(image, smoke + 176), 5);
    EXPECT_EQ(At<int32_t>(image, smoke + 184), 1);
    // A name starts with a 16-bit length, then a 16-bit hash at +4, then its characters at +8. The
    // id is at record offset 0 and tex_id at 288.
    EXPECT_EQ(NameAt(image, smoke), "smoke");
    EXPECT_EQ(NameAt(image, smoke + 288), "puff");
    // Colours: r, g, b, a as 16-bit values from one decimal 0xAARRGGBB.
    struct ColorCase {
        size_t offset;
        int16_t r, g, b, a;
    };
    // Worked example for offset 256: 2131763248 is 0x7F102030, which gives a 0x7F, r 0x10, g 0x20,
    // b 0x30. -16777216 is 0xFF000000, so only alpha is 255. 16711935 is 0x00FF00FF, so r and b
    // are 255.
    const ColorCase colors[] = {
        {240, 255, 255, 255, 255}, // -1: opaque white
        {248, 0, 0, 0, 0},         // 0: transparent black
        {256, 0x10, 0x20, 0x30, 0x7F},
        {264, 0, 0, 0, 255},
        {272, 255, 0, 255, 0},
    };
    for (const ColorCase& c : colors) {
        EXPECT_EQ(At<int16_t>(image, smoke + c.offset), c.r) << c.offset;
        EXPECT_EQ(At<int16_t>(image, smoke + c.offset + 2), c.g) << c.offset;
        EXPECT_EQ(At<int16_t>(image, smoke + c.offset + 4), c.b) << c.offset;
        EXPECT_EQ(At<int16_t>(image, smoke + c.offset + 6), c.a) << c.offset;
    }

    // Lists read as far as their numbers go; the rest keep the defaults.
    const ParticleRecord& fire = loader.GetRecords()[2];
    EXPECT_EQ(std::vector<float>(fire.spin, fire.spin + 5), (std::vector<float>{1, 2, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(fire.size, fire.size + 5), (std::vector<float>{3, 0, 0, 0, 0}));
    EXPECT_EQ(fire.pos[0], 7);
    EXPECT_EQ(fire.pos[1], 0);

    // The defaults, and attributes of an element inside a particle do not reach it.
    const std::string& empty = image;
    // Records 0 ("") and 1 ("ash"). Emission at 164 stays 0 even though the root says 9 and ash's
    // nested emitter says 99.
    for (size_t r : {size_t(8), size_t(8 + 384)}) {
        EXPECT_EQ(At<float>(empty, r + 164), 0) << r;
        EXPECT_EQ(At<float>(empty, r + 168), 0.0001f) << r;
        // 0x00FF in every 16-bit lane: all four channels of the colours at 240 and 272 default to
        // 255.
        EXPECT_EQ(At<uint64_t>(empty, r + 240), 0x00FF00FF00FF00FFull) << r;
        EXPECT_EQ(At<uint64_t>(empty, r + 272), 0x00FF00FF00FF00FFull) << r;
        EXPECT_EQ(NameAt(empty, r + 288), "") << r;
        // Every name carries its hash, empty ones too.
        EXPECT_EQ(At<uint16_t>(empty, r + 4), (zq::String<char, 88>(NameAt(empty, r).c_str()).ComputeHash()));
        EXPECT_EQ(At<uint16_t>(empty, r + 288 + 4), (zq::String<char, 88>("").ComputeHash()));
    }
}

// The first case shows particle.xml shadowing the particles folder. The second shows only direct
// *.xml children of properties/particles being read: not .bak files and not subfolders. Records
// come out sorted by id whatever the file order.
TEST(ParticlesLoader, DeclarationsComeFromLooseFilesOnly)
{
    const std::string a = ParticlesXml("<particle id=\"a\"/>");
    const std::string b = ParticlesXml("<particle id=\"b\"/><particle id=\"c\"/>");
    const std::string main = ParticlesXml("<particle id=\"main\"/>");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> loose;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"particle.xml wins", {{"properties/particle.xml", main}, {"properties/particles/a.xml", a}}, {"main"}},
        {"every particles/*.xml",
         {{"properties/particles/b.xml", b},
          {"properties/particles/a.xml", a},
          {"properties/particles/a.xml.bak", main},
          {"properties/particles/deeper/d.xml", main}},
         {"a", "b", "c"}},
        {"no declarations", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleFolder folder;
        for (const auto& [path, text] : c.loose)
            folder.Write(path, text);
        CParticlesLoader loader;
        ASSERT_TRUE(loader.Load());
        EXPECT_TRUE(loader.IsOwned());
        EXPECT_EQ(Ids(loader), c.ids);
    }

    // Declarations inside the pack are not read.
    zqtest::ScopedPack pack({{"properties/particle.xml", main}, {"properties/particles/a.xml", a}});
    CParticlesLoader loader;
    {
        zqtest::CurrentFolder folder(pack.Dir().Path());
        EXPECT_TRUE(loader.Load());
    }
    EXPECT_TRUE(loader.IsOwned());
    EXPECT_EQ(loader.GetCount(), 0u);
}

TEST(ParticlesLoader, AFileTheParserRefusesAddsNoDeclarations)
{
    // Ends with the particles element open: "b" before it would pass for the whole file.
    const std::string cut = "<?xml version=\"1.0\"?>\n<particles><particle id=\"b\"/><particle id=\"c\"/>";
    struct Case {
        const char* refused;
        std::vector<std::pair<std::string, std::string>> loose;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"properties/particle.xml", {{"properties/particle.xml", cut}}, {}},
        {"properties/particles/b.xml",
         {{"properties/particles/b.xml", cut}, {"properties/particles/a.xml", ParticlesXml("<particle id=\"a\"/>")}},
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        zqtest::LogCapture log;
        ParticleFolder folder;
        for (const auto& [path, text] : c.loose)
            folder.Write(path, text);
        CParticlesLoader loader;
        ASSERT_TRUE(loader.Load());
        EXPECT_EQ(Ids(loader), c.ids);
        // Both the parser's byte position and the refused path must be logged.
        EXPECT_TRUE(log.Contains("XML rejected at byte")) << log.Text();
        EXPECT_TRUE(log.Contains(std::string("[particles][3]: ") + c.refused + " is refused: its XML cannot be read"))
            << log.Text();
    }
}

TEST(ParticlesLoader, FindParticleSearchesById)
{
    ParticleFolder folder;
    std::string body;
    // The ids go in unsorted and include two "dup" declarations. FindParticle must still find each
    // one after the loader sorts them.
    for (const char* id : {"m", "c", "x", "a", "dup", "k", "dup", "b"})
        body += std::string("<particle id=\"") + id + "\" tex_id=\"t-" + id + "\"/>";
    folder.Write("properties/particle.xml", ParticlesXml(body));
    CParticlesLoader loader;
    // Before Load there are no records, so a search returns null instead of failing.
    EXPECT_EQ(loader.FindParticle("a"), nullptr);
    ASSERT_TRUE(loader.Load());
    for (const char* id : {"a", "b", "c", "k", "m", "x", "dup"}) {
        const ParticleRecord* record = loader.FindParticle(id);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_STREQ(record->id.c_str(), id);
        EXPECT_EQ(std::string(record->texId.c_str()), std::string("t-") + id);
    }
    // Both declarations of an id stay.
    EXPECT_EQ(loader.GetCount(), 8u);
    // Lookups are exact and case-sensitive: prefixes, extensions, the empty id and "M" are not
    // matches.
    for (const char* id : {"", "0", "aa", "d", "dupe", "z", "M"})
        EXPECT_EQ(loader.FindParticle(id), nullptr) << id;
}

TEST(ParticlesLoader, CacheWrittenFromXmlReadsBackByteForByteAndIsNotRewritten)
{
    ParticleFolder folder;
    folder.Write("properties/particle.xml", ParticlesXml(kFull + "<particle id=\"b\"/><particle id=\"a\"/>"));
    CParticlesLoader built;
    ASSERT_TRUE(built.Load());
    // SaveDump writes the image as properties/particles.bindump into the working folder. Reopening
    // the pack on that folder then makes the loader read the cache instead of the XML.
    ASSERT_TRUE(built.SaveDump());
    const std::string cache = zqtest::ReadFile(folder.File("properties/particles.bindump"));
    EXPECT_EQ(cache, Image(built));

    zq::core::CGamePack::Reopen(folder.File(""));
    CParticlesLoader read;
    ASSERT_TRUE(read.Load());
    // A loaded cache is not owned: the loader answers from the checked copy instead of its own
    // built records.
    EXPECT_FALSE(read.IsOwned());
    EXPECT_EQ(Image(read), cache);
    ASSERT_NE(read.FindParticle("smoke"), nullptr);
    EXPECT_STREQ(read.FindParticle("smoke")->texId.c_str(), "puff");
    // A cache, even a copy of one, is never written back.
    EXPECT_FALSE(read.SaveDump());
}

TEST(ParticlesLoader, DamagedCachesAreReportedAndLeaveNoDeclarations)
{
    ParticleFolder source;
    source.Write("properties/particle.xml", ParticlesXml(kFull + "<particle id=\"b\"/><particle id=\"a\"/>"));
    CParticlesLoader built;
    ASSERT_TRUE(built.Load());
    const std::string good = Image(built);
    // Write little-endian integers of a given width into the image at a byte offset, to forge
    // header fields and name fields.
    auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    auto put16 = [](std::string& s, size_t at, uint16_t v) { std::memcpy(&s[at], &v, 2); };

    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        bool accepted;
        const char* log; // for a refused cache
    };
    // The good image holds three records: 8 + 384 × 3 = 1160 bytes. A tail shorter than one record
    // (3 or 383 bytes) is tolerated. A whole extra record makes 1544 bytes, which the count of 3
    // no longer explains. The count 0xFFFFFFFF must be reported as such and not wrap into an
    // accepted size.
    const Case cases[] = {
        {"three bytes past the last record", [](std::string& s) { s.append("abc"); }, true, ""},
        {"383 bytes past the last record", [](std::string& s) { s.append(383, 'x'); }, true, ""},
        {"a record more than the count", [](std::string& s) { s.append(384, '\0'); }, false,
         "corrupted and refused: 3 records do not fill 1544 bytes"},
        {"count one too many", [&](std::string& s) { put32(s, 4, 4); }, false,
         "corrupted and refused: 4 records do not fill 1160 bytes"},
        {"count that overflows", [&](std::string& s) { put32(s, 4, 0xFFFFFFFF); }, false,
         "corrupted and refused: 4294967295 records do not fill 1160 bytes"},
        {"revision 2", [](std::string& s) { s[3] = 2; }, false,
         "corrupted and refused: not a particles cache of this revision"},
        {"shorter than the header", [](std::string& s) { s.resize(7); }, false, "8-byte header"},
        {"not sorted", [](std::string& s) { std::swap_ranges(&s[8], &s[8 + 384], &s[8 + 384]); }, false,
         "not sorted by id at record 1"},
        {"id length past its capacity", [&](std::string& s) { put16(s, 8 + 384, 300); }, false, "record 1"},
        {"texture name not terminated", [](std::string& s) { s[8 + 288 + 8] = 'q'; }, false, "record 0"},
        // Names are stored with their hashes, which are computed again: one that is not its name's
        // tells of a name damaged in the file. 0 is none stored.
        {"no hashes stored", [&](std::string& s) { put16(s, 8 + 4, 0); put16(s, 8 + 288 + 4, 0); }, true, ""},
        {"a stored hash wrong", [](std::string& s) { s[8 + 288 + 4] ^= 0x44; }, false,
         "record 0 has a damaged id or texture name: it does not match the hash stored with it"},
        {"a byte of an id changed", [](std::string& s) { s[8 + 8] ^= 1; }, false,
         "record 0 has a damaged id or texture name: it does not match the hash stored with it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cache = good;
        c.change(cache);
        zqtest::LogCapture log;
        // The cache is inside the pack, while the fallback XML is loose beside it, so an accepted
        // or refused cache decides everything.
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/particles.bindump", cache}});
        pack.WriteLoose("properties/particle.xml", ParticlesXml("<particle id=\"fallback\"/>"));
        CParticlesLoader loader;
        {
            zqtest::CurrentFolder folder(pack.Dir().Path());
            EXPECT_TRUE(loader.Load());
        }
        if (c.accepted) {
            EXPECT_FALSE(loader.IsOwned());
            EXPECT_EQ(Ids(loader), (std::vector<std::string>{"a", "b", "smoke"}));
            // Hashes are computed again, never taken from the file.
            EXPECT_EQ(Image(loader).substr(0, good.size()), good);
            continue;
        }
        // The XML beside a refused cache is not read.
        EXPECT_EQ(loader.GetData(), nullptr);
        EXPECT_TRUE(Ids(loader).empty());
        EXPECT_TRUE(log.Contains("caption: Error")) << log.Text();
        // The message reports the version byte at offset 3 of the damaged file, for example 2 in
        // the revision case.
        EXPECT_TRUE(log.Contains("'properties/particles.bindump' has wrong format version or is corrupted.\n"
                                 "Supported format: 1, format in bindump: " +
                                 std::to_string(static_cast<uint8_t>(cache[3]))))
            << log.Text();
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
}

TEST(ParticlesLoader, ValuesOutsideTheFormatAreRefused)
{
    struct Case {
        const char* what;
        std::string particle;
        std::vector<std::string> ids;
        const char* log;
    };
    const std::string name87(87, 'n');
    // Values up to 255 characters, padding included, are read. At 256 the value is dropped with a
    // log entry, but the particle is kept with the default. An id or texture name of 88
    // characters, or an id containing NUL, drops the whole particle. The "z" that follows is
    // always kept.
    const Case cases[] = {
        {"value of 255", "<particle id=\"v\" spin=\"" + std::string(254, ' ') + "7\"/>", {"v", "z"}, ""},
        {"value of 256 ignored", "<particle id=\"v\" emission=\"" + std::string(255, ' ') + "7\"/>", {"v", "z"},
         "the value of \"emission\" is longer than 255"},
        {"id of 87", "<particle id=\"" + name87 + "\"/>", {name87, "z"}, ""},
        {"id of 88", "<particle id=\"" + name87 + "n\"/>", {"z"}, "left out: its id"},
        {"texture name of 88", "<particle id=\"t\" tex_id=\"" + name87 + "n\"/>", {"z"}, "left out: its tex_id"},
        {"NUL in id", "<particle id=\"a&#x0;b\"/>", {"z"}, "left out: its id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        ParticleFolder folder;
        folder.Write("properties/particle.xml", ParticlesXml(c.particle + "<particle id=\"z\"/>"));
        CParticlesLoader loader;
        ASSERT_TRUE(loader.Load());
        EXPECT_EQ(Ids(loader), c.ids);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        if (std::string(c.what) == "value of 256 ignored") {
            EXPECT_EQ(loader.FindParticle("v")->emission, 0);
        }
        if (std::string(c.what) == "value of 255") {
            EXPECT_EQ(loader.FindParticle("v")->spin[0], 7);
        }
    }
}

TEST(ParticlesLoader, KeptCacheInputsReplayWithoutFault)
{
    // Seeds and inputs kept from fuzzing: files named valid-* must be accepted, the rest refused.
    const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs("particle_cache", zqfuzz::CheckParticleCacheInput);
    EXPECT_GT(counts.valid, 0);
    EXPECT_GT(counts.invalid, 0);
}

// What the loader trusts is the copy its check passed: the check reads the count from the copy, so a
// count changed in the pack between the loader's first look and the copy is refused, and a pack
// rewritten after the copy changes nothing the loader answers.
TEST(ParticlesLoader, TheCheckedCopyIsAllThatIsTrusted)
{
    ParticleFolder source;
    source.Write("properties/particle.xml", ParticlesXml(kFull + "<particle id=\"b\"/><particle id=\"a\"/>"));
    CParticlesLoader built;
    ASSERT_TRUE(built.Load());
    const std::string good = Image(built);

    struct Case {
        const char* what;
        std::size_t at;
        uint32_t value;
    };
    // The tag case changes only the revision byte at offset 3. The other cases forge the count:
    // one record too many, a count far past the data, and one that overflows.
    const Case counts[] = {{"count one too many", 4, 4}, {"count past the end", 4, 0x00FFFFFF},
                           {"count that overflows", 4, 0xFFFFFFFF}, {"tag", 0, 0x02524150}};
    for (const Case& c : counts) {
        std::string copy = good;
        std::memcpy(&copy[c.at], &c.value, 4);
        std::string reason;
        // CheckImage works on a bare buffer and explains each refusal in reason.
        EXPECT_FALSE(CParticlesLoader::CheckImage(reinterpret_cast<uint8_t*>(copy.data()), copy.size(), reason))
            << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }

    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/particles.bindump", good}});
    CParticlesLoader loader;
    ASSERT_TRUE(loader.Load());
    ASSERT_FALSE(loader.IsOwned());
    // Every forged header and then all record bytes are written into the pack's file after Load.
    // The answers that follow must still come from the copy checked during Load.
    for (const Case& c : counts)
        pack.RewriteFile("properties/particles.bindump", c.at, zqtest::Le32(c.value));
    pack.RewriteFile("properties/particles.bindump", 8, std::string(good.size() - 8, '\xFF'));
    EXPECT_EQ(loader.GetCount(), 3u);
    EXPECT_EQ(Ids(loader), (std::vector<std::string>{"a", "b", "smoke"}));
    ASSERT_NE(loader.FindParticle("smoke"), nullptr);
    EXPECT_STREQ(loader.FindParticle("smoke")->texId.c_str(), "puff");
}
