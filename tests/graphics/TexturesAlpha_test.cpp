/*
 * Checks CTexturesAlpha, the singleton that answers whether a named texture is opaque at a pixel,
 * using a bindump of run-length masks. AlphaFile builds such a file by hand: an 8-byte header of
 * tag and record count, then 112-byte records sorted by name, then the run lists the records point
 * to by absolute byte offset. The tests load these files and damage them byte by byte to see each
 * refusal logged. They also build masks with CAlphaBuilder from real images and compare them pixel
 * by pixel with each texture's own alpha. Finally they rewrite the pack under a loaded instance to
 * show that answers come from the copy checked at load.
 */
#include "GraphicsTestSupport.h"
#include "graphics/TextureFixtures.h"

#include "engine/graphics/TexturesAlpha.h"
#include "engine/graphics/TexturesLoader.h"
#include "support/SampleGame.h"
#include "support/ScopedPack.h"
#include "tools/zqalpha/AlphaBuilder.h"

#include "engine/core/GamePack.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

using namespace zq::graphics;
using zq::core::CTextureManager;
using zq::tools::CAlphaBuilder;

namespace {

// Setting this bit on a run length marks that run's pixels opaque, and the low bits hold the
// count, so O | 5 means five opaque pixels.
constexpr uint16_t O = AlphaRecord::kOpaqueBit;

// One record as a test writes it. runs holds the run lengths in pixel order, while uniform with
// value describes a mask that has one answer everywhere and no runs.
struct RawRecord
{
    std::string name;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> runs;
    uint8_t uniform = 0;
    uint8_t value = 0;
    uint8_t order = AlphaRecord::OrderRows;
};

// The file laid out by hand, records in the order given, run lists after them.
std::string AlphaFile(const std::vector<RawRecord>& records)
{
    // The header and records come first, zero-filled, and each run list is appended after them as
    // its record is written.
    std::string out(8 + 112 * records.size(), '\0');
    const uint32_t header[2] = {CTexturesAlpha::kTag, static_cast<uint32_t>(records.size())};
    std::memcpy(&out[0], header, sizeof(header));
    for (size_t i = 0; i < records.size(); ++i) {
        AlphaRecord record;
        record.name = records[i].name.c_str();
        record.name.ComputeHash(); // as zqalpha writes it
        record.width = records[i].width;
        record.height = records[i].height;
        record.uniform = records[i].uniform;
        record.value = records[i].value;
        record.order = records[i].order;
        if (!records[i].runs.empty()) {
            // The offset counts from the start of the file, so the first list begins at 8 + 112 ×
            // count.
            record.runs = static_cast<uint32_t>(out.size());
            record.runBytes = static_cast<uint32_t>(2 * records[i].runs.size());
            out.append(reinterpret_cast<const char*>(records[i].runs.data()), record.runBytes);
        }
        // Records are copied in as raw bytes. Within a record, the damage cases below treat offset
        // 0 as the name's length, 4 as its hash, 8 as its characters, 100 as the run list offset
        // and 104 as the run list byte count.
        std::memcpy(&out[8 + 112 * i], &record, sizeof(record));
    }
    return out;
}

bool LoadBytes(const std::string& bytes)
{
    return CTexturesAlpha::Instance().LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     bytes.size());
}

class TexturesAlphaTest : public zqtest::RecordingDeviceTest
{
protected:
    // The singleton is destroyed before the loader is released, so no masks outlive the test and
    // the next test's Instance() starts over.
    void TearDown() override
    {
        CTexturesAlpha::DestroyInstance();
        m_Loader.Release();
        zqtest::RecordingDeviceTest::TearDown();
    }

    CTexturesLoader m_Loader;
};

} // namespace

TEST_F(TexturesAlphaTest, AnswersFromTheRunsAsLaidOut)
{
    // Names are listed in byte order, which the loader checks. The runs 3, O|5 mean three
    // transparent pixels, then five opaque ones, then no more runs.
    const std::string file = AlphaFile({
        {"clear", 0, 0, {}, 1, 0},
        {"columns", 4, 2, {3, O | 5}, 0, 0, AlphaRecord::OrderColumns},
        {"odd order", 4, 2, {3, O | 5}, 0, 0, 7}, // any order but 1 reads by columns
        {"rows", 4, 3, {3, O | 5}},
        {"solid", 2, 2, {}, 1, 1},
    });
    ASSERT_TRUE(LoadBytes(file));
    const CTexturesAlpha& alpha = CTexturesAlpha::Instance();
    ASSERT_TRUE(alpha.IsLoaded());
    struct Case
    {
        const char* name;
        int x, y;
        bool opaque;
    };
    // Rows read the index as y × width + x, and columns read it as x × height + y. So (3, 0) in
    // rows is index 3, which is opaque, and in columns (1, 1) is 1 × 2 + 1 = 3, opaque, while (1,
    // 0) is 2, transparent. Points outside the width and height are transparent unless the record
    // is uniform. A name must match in full, so "row" finds nothing.
    const Case cases[] = {
        {"rows", 2, 0, false},
        {"rows", 3, 0, true},
        {"rows", 0, 1, true},
        {"rows", 0, 2, false}, // past the runs
        {"rows", 4, 0, false}, // index 4 is opaque, but x is outside the picture
        {"rows", -1, 1, false},
        {"rows", 0, 3, false},
        {"rows", 0, -1, false},
        {"columns", 1, 0, false},
        {"columns", 1, 1, true},
        {"columns", 0, 2, false},
        {"odd order", 1, 1, true},
        {"odd order", 1, 0, false},
        {"solid", 0, 0, true},
        {"solid", -5, 1000, true}, // uniform: everywhere
        {"clear", 0, 0, false},
        {"absent", 0, 0, false},
        {"row", 3, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alpha.IsOpaqueAt(c.name, c.x, c.y), c.opaque) << c.name << " " << c.x << "," << c.y;

    // By a texture's name; a texture without a description has none.
    TextureInfo* info = TextureInfo::Allocate(1);
    // Only the info block's name is read, so the texture needs no surface.
    info->name = "rows";
    const CTexture texture(nullptr, info);
    EXPECT_TRUE(alpha.IsTextureOpaqueAt(texture, 3, 0));
    EXPECT_FALSE(alpha.IsTextureOpaqueAt(texture, 2, 0));
    // A default texture has no info block, and so no name to look up.
    EXPECT_FALSE(alpha.IsTextureOpaqueAt(CTexture(), 3, 0));
}

TEST_F(TexturesAlphaTest, DamagedFilesAreRefused)
{
    // In "a", a 4 x 1 mask, pixels 1 to 3 are opaque, and "b", 2 x 1, is opaque throughout. The
    // two probes at the end of each case therefore answer true exactly when a file is loaded.
    const std::string valid = AlphaFile({{"a", 4, 1, {1, O | 3}}, {"b", 2, 1, {O | 2}}});
    auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    auto put16 = [](std::string& s, size_t at, uint16_t v) { std::memcpy(&s[at], &v, 2); };
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* log; // null: accepted
    };
    // A count of 0xFFFFFFFF is still refused as passing the end, even though its byte size
    // overflows. The wrap case places a list at 0xFFFFFFF0 with 0x20 bytes, so its end overflows
    // 32 bits. An offset of 8 points into the records themselves.
    const Case cases[] = {
        {"revision 2", [&](std::string& s) { put32(s, 0, 0x02485041); },
         "[textures_alpha][3]: Textures alpha bindump is corrupted or has another version. "
         "Current revision: 1, bindump's revision2"},
        {"no bytes", [](std::string& s) { s.clear(); }, "bindump's revision0"},
        {"cut inside the header", [](std::string& s) { s.resize(6); }, "shorter than its header"},
        {"count past the end", [&](std::string& s) { put32(s, 4, 3); },
         "the records pass the end of the file"},
        {"count that wraps", [&](std::string& s) { put32(s, 4, 0xFFFFFFFF); }, "the records pass the end"},
        {"name longer than its capacity", [&](std::string& s) { put16(s, 8, 88); },
         "damaged name (record 0)"},
        {"name without its terminator", [&](std::string& s) { s[8 + 8 + 1] = 'x'; },
         "damaged name (record 0)"},
        {"records out of order",
         [&](std::string& s) {
             // Record 1's name "b" becomes "A" and gets a matching hash, so only the order is
             // wrong, since "A" sorts before "a".
             s[8 + 112 + 8] = 'A';
             put16(s, 8 + 112 + 4, zq::String<char, 88>("A").ComputeHash());
         },
         "records not sorted by name (record 1)"},
        {"run list of odd length", [&](std::string& s) { put32(s, 8 + 104, 3); },
         "a run list of odd length (record 0)"},
        {"run list inside the records", [&](std::string& s) { put32(s, 8 + 100, 8); },
         "a run list outside the file (record 0)"},
        {"run list past the end", [&](std::string& s) { put32(s, 8 + 112 + 100, uint32_t(s.size()) - 1); },
         "a run list outside the file (record 1)"},
        {"run list whose end wraps",
         [&](std::string& s) {
             put32(s, 8 + 100, 0xFFFFFFF0);
             put32(s, 8 + 104, 0x20);
         },
         "a run list outside the file (record 0)"},
        // Names are stored with their hashes, which are computed again: one that is not its name's
        // tells of a name damaged in the file, which would otherwise answer for another texture. 0 is
        // none stored.
        {"a wrong hash", [&](std::string& s) { put16(s, 8 + 112 + 4, 0xFFFF); },
         "damaged name, which does not match the hash stored with it (record 1)"},
        {"a byte of a name changed", [&](std::string& s) { s[8 + 8] ^= 1; },
         "damaged name, which does not match the hash stored with it (record 0)"},
        {"no hashes stored",
         [&](std::string& s) {
             // With both hashes set to 0, the names go unchecked and the file loads.
             put16(s, 8 + 4, 0);
             put16(s, 8 + 112 + 4, 0);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A valid file is loaded before each case, so after a refused load the checks show the
        // earlier data was dropped: not loaded, with no records.
        ASSERT_TRUE(LoadBytes(valid)); // what was loaded before goes in any case
        std::string bytes = valid;
        c.damage(bytes);
        zqtest::LogCapture log;
        const bool loaded = LoadBytes(bytes);
        EXPECT_EQ(loaded, c.log == nullptr);
        EXPECT_EQ(CTexturesAlpha::Instance().IsLoaded(), loaded);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Content();
            EXPECT_EQ(CTexturesAlpha::Instance().GetRecordCount(), 0u);
        }
        EXPECT_EQ(CTexturesAlpha::Instance().IsOpaqueAt("a", 1, 0), loaded);
        EXPECT_EQ(CTexturesAlpha::Instance().IsOpaqueAt("b", 0, 0), loaded);
    }

    // Through the pack: absent is not logged; present is taken by the first use.
    CTexturesAlpha::DestroyInstance();
    {
        // In a pack without the bindump, Load fails and logs nothing under textures_alpha.
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"other", "x"}});
        zqtest::LogCapture log;
        EXPECT_FALSE(CTexturesAlpha::Instance().IsLoaded());
        EXPECT_FALSE(CTexturesAlpha::Instance().Load());
        EXPECT_FALSE(log.Contains("textures_alpha"));
    }
    CTexturesAlpha::DestroyInstance();
    // With the file in the pack, Instance() loads it on its own and no Load call is needed.
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"properties/texturesalpha.bindump", valid}});
    EXPECT_TRUE(CTexturesAlpha::Instance().IsLoaded());
    EXPECT_TRUE(CTexturesAlpha::Instance().IsOpaqueAt("a", 2, 0));
    CTexturesAlpha::DestroyInstance();
}

TEST_F(TexturesAlphaTest, ZqalphaMasksAnswerAsTheTexturesOwnPixels)
{
    using namespace zqtest;
    // A 16 x 4 image in which odd columns are opaque and even ones transparent.
    std::vector<uint32_t> stripes;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            stripes.push_back(x % 2 ? 0xFF000000 : 0x00FFFFFF);
    ScopedPack::Files files = {
        {"p/pattern.png", PNGFile(12, 10, PatternPixels(12, 10))},
        {"p/atlas.png", PNGFile(32, 16, PatternPixels(32, 16))},
        {"p/anim.png", PNGFile(16, 8, PatternPixels(16, 8))},
        {"p/stripes.png", PNGFile(16, 4, stripes)},
        {"p/opaque.jpg", JPEGFile(8, 8, SolidPixels(8, 8, 0xFF336699))},
        {"p/clear.png", PNGFile(4, 4, SolidPixels(4, 4, 0x00FFFFFF))},
        {"p/argb4444.pvr", PVRFile(8, 8, 0, PatternPixels(8, 8))},
        {"p/rgb565.pvrlzo", PVRFile(8, 4, 2, PatternPixels(8, 4), true)},
    };
    // Nine images are declared, but p/missing.png is not in the pack, so the builder keeps eight
    // and reports one warning for the missing one.
    const std::string xml = ResourcesXml(
        "<surface path=\"p/pattern.png\"/><surface path=\"p/atlas.png\" width=\"32\" height=\"16\"/>"
        "<surface path=\"p/anim.png\"/><surface path=\"p/stripes.png\"/><surface path=\"p/opaque.jpg\"/>"
        "<surface path=\"p/clear.png\"/><surface path=\"p/argb4444.pvr\"/><surface path=\"p/rgb565.pvrlzo\"/>"
        "<surface path=\"p/missing.png\"/>",
        "<group>"
        "<image id=\"pattern\" path=\"p/pattern.png\"/>"
        "<image id=\"part\" path=\"p/atlas.png\"><part rect_x=\"5\" rect_y=\"3\" rect_w=\"20\" "
        "rect_h=\"9\"/></image>"
        "<image id=\"anim\" path=\"p/anim.png\" cols=\"4\" rows=\"2\" anim_type=\"loop\"/>"
        "<image id=\"stripes\" path=\"p/stripes.png\"/>"
        "<image id=\"opaque\" path=\"p/opaque.jpg\"/>"
        "<image id=\"clear\" path=\"p/clear.png\"/>"
        "<image id=\"argb4444\" path=\"p/argb4444.pvr\"/>"
        "<image id=\"rgb565\" path=\"p/rgb565.pvrlzo\"/>"
        "<image id=\"missing\" path=\"p/missing.png\"/>"
        "</group>");

    // Holds the bindump bytes built from the first pack, which are added to a second pack below.
    std::string cache;
    {
        ScopedPack pack(files);
        ASSERT_TRUE(m_Loader.LoadXml(xml.data(), xml.size()));
        CAlphaBuilder builder;
        EXPECT_EQ(builder.AddTextures(m_Loader.GetView()), 8u);
        ASSERT_EQ(builder.GetWarnings().size(), 1u);
        EXPECT_NE(builder.GetWarnings()[0].find("\"missing\" left out: \"p/missing.png\""),
                  std::string::npos);
        cache = builder.Build();
    }
    files.push_back({"properties/texturesalpha.bindump", cache});
    // The second pack holds the images plus the built bindump, which Instance() reads on first
    // use.
    ScopedPack pack(files);
    const CTexturesAlpha& alpha = CTexturesAlpha::Instance();
    ASSERT_TRUE(alpha.IsLoaded());
    EXPECT_EQ(alpha.GetRecordCount(), 8u);
    EXPECT_EQ(alpha.FindRecord("missing"), nullptr);
    // By rows, the stripes make 16 runs per row, 64 in all. By columns, each 4-pixel column is one
    // run, 16 in all, so columns are chosen.
    EXPECT_EQ(alpha.FindRecord("stripes")->order, AlphaRecord::OrderColumns); // the shorter list
    EXPECT_EQ(alpha.FindRecord("pattern")->order, AlphaRecord::OrderRows);
    struct Uniform
    {
        const char* name;
        uint8_t value;
    };
    // A mask whose pixels all share one answer is stored as uniform, with value 1 for opaque and 0
    // for transparent.
    for (const Uniform& u : {Uniform{"opaque", 1}, Uniform{"clear", 0}, Uniform{"rgb565", 1}}) {
        ASSERT_NE(alpha.FindRecord(u.name), nullptr) << u.name;
        EXPECT_TRUE(alpha.FindRecord(u.name)->uniform) << u.name;
        EXPECT_EQ(alpha.FindRecord(u.name)->value, u.value) << u.name;
    }

    // Every pixel of every texture's first frame answers as the hit test without the cache would.
    CTextureManager& manager = CTextureManager::Instance();
    // The textures come from the same loaded dump the masks were built from.
    manager.BuildFromDump(m_Loader);
    for (const char* name : {"pattern", "part", "anim", "stripes", "opaque", "clear", "argb4444", "rgb565"}) {
        SCOPED_TRACE(name);
        CTexture* texture = manager.GetItem(name);
        ASSERT_NE(texture, nullptr);
        texture->CreateBuffer();
        // The buffer holds the pixels that Pixel reads below.
        ASSERT_TRUE(texture->LoadBuffer());
        const bool uniform = alpha.FindRecord(name)->uniform;
        int opaque = 0;
        int transparent = 0;
        // The loops run from -1 to the width and height inclusive, so a one-pixel border outside
        // the picture is checked too.
        for (int y = -1; y <= texture->GetHeight(); ++y) {
            for (int x = -1; x <= texture->GetWidth(); ++x) {
                const bool inside = x >= 0 && y >= 0 && x < texture->GetWidth() && y < texture->GetHeight();
                const uint32_t* pixel = inside ? texture->Pixel(uint32_t(x), uint32_t(y), -1) : nullptr;
                // Inside the picture, a pixel is opaque when the top byte of its 32-bit value is
                // nonzero. Outside, only a uniform opaque mask answers true.
                const bool expected =
                    inside ? pixel && (*pixel >> 24) != 0 : uniform && alpha.FindRecord(name)->value;
                ASSERT_EQ(alpha.IsTextureOpaqueAt(*texture, x, y), expected) << x << "," << y;
                opaque += inside && expected;
                transparent += inside && !expected;
            }
        }
        // The masks that are not uniform have pixels of both kinds.
        if (!uniform) {
            EXPECT_GT(opaque, 0);
            EXPECT_GT(transparent, 0);
        }
    }
}

TEST_F(TexturesAlphaTest, LongRunsAreSplitAtTheirFifteenBits)
{
    // 200 x 200 opaque pixels but the last: 40000 pixels need two opaque runs and one transparent.
    std::vector<uint8_t> mask(40000, 1);
    mask.back() = 0;
    // A run holds at most 0x7FFF = 32767 pixels, so 39999 opaque pixels split into 32767 and 7232,
    // and the last pixel becomes a transparent run of one.
    EXPECT_EQ(CAlphaBuilder::EncodeRuns(mask, 200, 200, true),
              (std::vector<uint16_t>{O | 0x7FFF, O | (39999 - 0x7FFF), 1}));
    CAlphaBuilder builder;
    ASSERT_TRUE(builder.AddMask("big", 200, 200, mask));
    // Both are refused: a name of 88 characters, and a single value given for 2 × 2 pixels.
    EXPECT_FALSE(builder.AddMask(std::string(88, 'n'), 1, 1, {1}));
    EXPECT_FALSE(builder.AddMask("wrong size", 2, 2, {1}));
    const std::string file = builder.Build();
    ASSERT_TRUE(LoadBytes(file));
    const CTexturesAlpha& alpha = CTexturesAlpha::Instance();
    EXPECT_TRUE(alpha.IsOpaqueAt("big", 167, 163)); // pixel 32767, the first of the second run
    EXPECT_TRUE(alpha.IsOpaqueAt("big", 168, 163));
    // This is pixel 199 × 200 + 198 = 39998, the last opaque one.
    EXPECT_TRUE(alpha.IsOpaqueAt("big", 198, 199));
    // Pixel 39999 is the transparent run of one.
    EXPECT_FALSE(alpha.IsOpaqueAt("big", 199, 199));
}

// game.pack rewritten in place after the masks were taken, as an update copied over it is: the count,
// every record (offsets and lengths of the run lists included) and the runs turned to other bytes.
// The masks answer from the copy that was checked, every point as before.
TEST_F(TexturesAlphaTest, AFileRewrittenInPlaceIsAnsweredFromTheCheckedCopy)
{
    const std::string file = AlphaFile({{"columns", 4, 2, {3, O | 5}, 0, 0, AlphaRecord::OrderColumns},
                                        {"rows", 4, 3, {3, O | 5}},
                                        {"solid", 2, 2, {}, 1, 1}});
    // Collects one character per point over x from -1 to 4 and y from -1 to 3 for each name, so
    // borders and the uniform record are compared too.
    const auto answers = [](const CTexturesAlpha& alpha) {
        std::string opaque;
        for (const char* name : {"columns", "rows", "solid"})
            for (int y = -1; y <= 3; ++y)
                for (int x = -1; x <= 4; ++x)
                    opaque += alpha.IsOpaqueAt(name, x, y) ? 'o' : '.';
        return opaque;
    };
    // Every run of 0x7FFF opaque pixels, or every run empty.
    for (const char fill : {'\xFF', '\0'}) {
        // Both fills would change the answers if they were read: 0xFF bytes turn every run into
        // 0x7FFF opaque pixels, and zero bytes leave every run empty.
        SCOPED_TRACE(int(fill));
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{CTexturesAlpha::kPath, file}});
        CTexturesAlpha& alpha = CTexturesAlpha::Instance();
        ASSERT_TRUE(alpha.Load());
        const std::string before = answers(alpha);
        // Everything after the 4-byte tag in the pack's file is overwritten while the instance
        // stays loaded.
        pack.RewriteFile(CTexturesAlpha::kPath, 4, std::string(file.size() - 4, fill));
        EXPECT_EQ(answers(alpha), before);
        EXPECT_EQ(alpha.GetRecordCount(), 3u);
        // Record 1, "rows", still reports its two 2-byte runs.
        EXPECT_EQ(alpha.GetRecord(1).runBytes, 4u);
        EXPECT_NE(alpha.FindRecord("rows"), nullptr);
        // Destroyed inside the loop so the next fill loads anew from its own pack.
        CTexturesAlpha::DestroyInstance();
    }
}

// The sample game's pack with an update copied over it while the game runs (cp: the same file, cut
// and written anew), a pack of one file more that sorts first, so that every file moves. The masks
// of the pack the game opened still answer: a key or a door stays where a click finds it.
TEST_F(TexturesAlphaTest, TheSampleMasksAnswerAsBeforeAnUpdateCopiedOverThePack)
{
    zqtest::TempDir dir;
    const std::string packPath = dir.File("game.pack");
    const std::string sample = zqtest::BuiltGameFolder() + "/game.pack";
    ASSERT_TRUE(std::filesystem::exists(sample)) << sample << " is built with the default target";
    // The built sample pack is copied into a temporary folder, and only that copy is overwritten
    // below.
    std::filesystem::copy_file(sample, packPath);
    zq::core::CGamePack::Reopen(dir.Path());
    // Destroyed after the reopen so that Instance() loads its masks from the copy.
    CTexturesAlpha::DestroyInstance();
    const CTexturesAlpha& alpha = CTexturesAlpha::Instance();
    ASSERT_TRUE(alpha.IsLoaded());
    ASSERT_GT(alpha.GetRecordCount(), 0u);
    // A grid of 32 x 32 points over each mask.
    const auto answers = [&alpha] {
        std::string opaque;
        for (uint32_t i = 0; i < alpha.GetRecordCount(); ++i) {
            const AlphaRecord& record = alpha.GetRecord(i);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    opaque += alpha.IsOpaqueAt(record.name, x * record.width / 32, y * record.height / 32) ? 'o' : '.';
        }
        return opaque;
    };
    const std::string before = answers();
    // Both kinds of answer must appear, or the comparison could not detect a changed mask.
    ASSERT_NE(before.find('o'), std::string::npos);
    ASSERT_NE(before.find('.'), std::string::npos);

    // The updated pack replaces the opened file while the masks stay loaded.
    ASSERT_TRUE(zqtest::WriteFile(packPath, zqtest::AnUpdatedPack()));
    EXPECT_TRUE(answers() == before) << "the masks answer otherwise after the update";
    CTexturesAlpha::DestroyInstance();
    zq::core::CGamePack::Reopen("");
}
