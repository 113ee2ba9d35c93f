/*
 * Checks CTexturesLoader, which turns surface, group and image declarations from resources XML
 * into one binary textures image, and CTexturesImage, the view through which that image is
 * searched. Test pictures are served from a ScopedPack so that surface sizes come from real files,
 * and the helpers find a texture's info block by name and copy its fixed arrays into vectors. The
 * tests cover the built contents, the per-texture limits and the left-out cases, the 16 MiB size
 * cap, and refused XML. They also cover the bindump cache: a loader built from XML writes it, a
 * later Load prefers it, and damaged tables make LoadDump refuse it without leaving an image.
 */
#include "GraphicsTestSupport.h"
#include "graphics/TextureFixtures.h"

#include "engine/graphics/TexturesBuilder.h"
#include "engine/graphics/TexturesLoader.h"
#include "support/ScopedPack.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

using namespace zq::graphics;
using zqtest::ResourcesXml;

namespace {

// Returns null when FindTexture reports a negative position; otherwise follows the index entry's
// info field through GetInfo to the texture's block.
const TextureInfo* Block(const CTexturesImage& image, const char* name)
{
    const int position = image.FindTexture(zq::String<char, 88>(name));
    return position < 0 ? nullptr : image.GetInfo(image.GetIndex()[position].info);
}

// Copies only the first count entries, so arrays with room for 32 values compare by their used
// part; the -1 terminators after them are checked separately.
template <typename T> std::vector<int> Numbers(const T* values, size_t count)
{
    return std::vector<int>(values, values + count);
}

// Pictures of the declarations below: their sizes are read from the files.
zqtest::ScopedPack::Files Pictures()
{
    using namespace zqtest;
    // Four pictures of different formats. The atlas path carries "!nearest", and its surface
    // record is expected to carry flag 0x10 while the others carry 0.
    return {
        {"pictures/grid.png", PNGFile(8, 8, PatternPixels(8, 8))},
        {"pictures/a.jpg", JPEGFile(6, 2, SolidPixels(6, 2, 0xFF204080))},
        {"pictures/b.pvr", PVRFile(8, 4, 2, PatternPixels(8, 4))},
        {"pictures/atlas!nearest.png", PNGFile(64, 32, PatternPixels(64, 32))},
    };
}

const std::string kSurfaces = "<surface path=\"pictures/grid.png\"/>\n"
                              "<surface path=\"pictures/atlas!nearest.png\" width=\"64\" height=\"32\"/>\n"
                              "<surface path=\"pictures/b.pvr\"/>\n"
                              "<surface path=\"pictures/a.jpg\"/>\n";

// Ten image declarations yield nine textures, because the second "dup" replaces the first. "inner"
// is nested in "scene", giving three groups. The anim_type values exercise mixed case (Loop,
// LOOP), a value that is not a type name (loops) and a two-word value (backward pingpong).
const std::string kGroups =
    "<group id=\"scene\" flags=\"keep, load_on_demand\">\n"
    "  <image id=\"pp\" path=\"pictures/grid.png\" cols=\"2\" rows=\"2\" anim_type=\"pingpong\"/>\n"
    "  <image id=\"delays\" path=\"pictures/grid.png\" cols=\"4\" rows=\"1\" anim_type=\"loop\" "
    "frame_delay=\"100, 50\"/>\n"
    "  <group id=\"inner\">\n"
    "    <image id=\"Loop\" path=\"pictures/grid.png\" cols=\"2\" rows=\"1\" anim_type=\"Loop\"/>\n"
    "    <image id=\"LOOP\" path=\"pictures/grid.png\" cols=\"2\" rows=\"1\" anim_type=\"LOOP\"/>\n"
    "    <image id=\"loops\" path=\"pictures/grid.png\" cols=\"2\" rows=\"1\" anim_type=\"loops\"/>\n"
    "    <image id=\"backward\" path=\"pictures/grid.png\" cols=\"4\" rows=\"1\" anim_type=\"backward\" "
    "frame_delay=\"10,20,30,40\"/>\n"
    "  </group>\n"
    "</group>\n"
    "<group id=\"ui\">\n"
    "  <image id=\"parts\" path=\"pictures/atlas!nearest.png\">"
    "<part rect_x=\"16\" rect_y=\"8\" rect_w=\"16\" rect_h=\"8\"/>"
    "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"32\" rect_h=\"16\"/></image>\n"
    "  <image id=\"dup\" path=\"pictures/a.jpg\"/>\n"
    "  <image id=\"dup\" path=\"pictures/b.pvr\" cols=\"2\" rows=\"1\" anim_type=\"once\" frame_map=\"1, 0\" "
    "frame_delay=\"5 7\"/>\n"
    "  <image id=\"bpp\" path=\"pictures/grid.png\" cols=\"3\" rows=\"1\" anim_type=\"backward pingpong\"/>\n"
    "</group>\n";

// BuiltImage yields the bytes of an image built from the full declarations, the reference that the
// cache and damage tests compare against or alter.
class TexturesLoaderTest : public ::testing::Test
{
protected:
    // The declarations above, built from XML through a pack of their pictures.
    static std::string BuiltImage()
    {
        // The pack must stay alive while LoadXml reads the picture files to size the surfaces; the
        // returned std::string copies the image before the loader is destroyed.
        zqtest::ScopedPack pack(Pictures());
        CTexturesLoader loader;
        EXPECT_TRUE(
            loader.LoadXml(ResourcesXml(kSurfaces, kGroups).data(), ResourcesXml(kSurfaces, kGroups).size()));
        return std::string(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize());
    }
};

} // namespace

TEST_F(TexturesLoaderTest, BuildsTexturesFromTheDeclarations)
{
    zqtest::ScopedPack pack(Pictures());
    CTexturesLoader loader;
    const std::string xml = ResourcesXml(kSurfaces, kGroups);
    ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
    // IsOwned is true for an image built from XML and false for one read from a cache, as the
    // cache test checks.
    EXPECT_TRUE(loader.IsOwned());
    const CTexturesImage image = loader.GetView();

    // Expected contents of one texture block; rects lists only the leading rectangles to compare,
    // while rectCount is the full count.
    struct Case
    {
        const char* name;
        uint32_t animType;
        std::vector<int> delays;
        std::vector<int> map;
        int totalTime;
        uint16_t frameWidth, frameHeight;
        std::vector<UVRect> rects; // the first ones
        uint16_t rectCount;
        uint32_t flags;
    };
    // Worked examples: pp is a 2x2 grid of the 8x8 picture, so its frames are 4x4 and its
    // ping-pong map runs 0,1,2,3 and then back 2,1, which is 2n-2 = 6 entries. delays gives two
    // values for four frames, the last one repeats to 100,50,50,50, and totalTime is their sum,
    // 250. bpp has 3 cells and the map 2,1,0,1. The part at 16,8 of size 16x8 on the 64x32 atlas
    // becomes UV 0.25,0.25 to 0.5,0.5. Textures directly in scene carry flags 3; those in inner or
    // ui carry 2.
    const Case cases[] = {
        {"pp", 3, {0, 0, 0, 0}, {0, 1, 2, 3, 2, 1}, 0, 4, 4, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}}, 4, 3},
        {"delays", 2, {100, 50, 50, 50}, {0, 1, 2, 3}, 250, 2, 8, {{0, 0, 0.25f, 1}}, 4, 3},
        {"Loop", 2, {0, 0}, {0, 1}, 0, 4, 8, {}, 2, 2},
        {"LOOP", 2, {0, 0}, {0, 1}, 0, 4, 8, {}, 2, 2},
        // Not a type name: a single picture.
        {"loops", 0, {0}, {0}, 0, 4, 8, {{0, 0, 1, 1}}, 1, 2},
        // A prefix selects the first name it begins.
        {"backward", 4, {10, 20, 30, 40}, {3, 2, 1, 0}, 100, 2, 8, {}, 4, 2},
        {"bpp", 5, {0, 0, 0}, {2, 1, 0, 1}, 0, 2, 8, {}, 3, 2},
        // Parts without a grid: one frame per part, not animated.
        {"parts", 0, {0}, {0}, 0, 16, 8, {{0.25f, 0.25f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}}, 2, 2},
        // The later declaration of a name replaces the earlier; a declared map is taken as given.
        {"dup", 1, {5, 7}, {1, 0}, 12, 4, 4, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, 2, 2},
    };
    // Nine textures: ten image declarations less the replaced "dup".
    EXPECT_EQ(image.GetTextureCount(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureInfo* info = Block(image, c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name.c_str(), c.name);
        EXPECT_EQ(info->animType, c.animType);
        EXPECT_EQ(Numbers(info->delays, info->frameCount), c.delays);
        EXPECT_EQ(Numbers(info->frameMap, info->mapLength), c.map);
        // delays and frameMap hold 32 entries; when fewer are used, the slot after the last holds
        // -1, and a full array has no such slot.
        if (info->frameCount < 32) {
            EXPECT_EQ(info->delays[info->frameCount], -1);
        }
        if (info->mapLength < 32) {
            EXPECT_EQ(info->frameMap[info->mapLength], -1);
        }
        EXPECT_EQ(info->totalTime, c.totalTime);
        EXPECT_EQ(info->frameWidth, c.frameWidth);
        EXPECT_EQ(info->frameHeight, c.frameHeight);
        EXPECT_EQ(info->rectCount, c.rectCount);
        for (size_t i = 0; i < c.rects.size(); ++i)
            EXPECT_EQ(info->Rects()[i], c.rects[i]) << i;
        EXPECT_EQ(info->flags, c.flags);
    }

    // Surfaces sorted by path, with the sizes and formats read from their files.
    struct SurfaceCase
    {
        const char* path;
        uint16_t width, height, format, flags;
    };
    // Sorted by path: "a.jpg" precedes "atlas!nearest.png" because '.' sorts before 't'. PNG and
    // JPEG both read as format 1, PVR as 5.
    const SurfaceCase surfaces[] = {
        {"pictures/a.jpg", 6, 2, 1, 0},
        {"pictures/atlas!nearest.png", 64, 32, 1, 0x10},
        {"pictures/b.pvr", 8, 4, 5, 0},
        {"pictures/grid.png", 8, 8, 1, 0},
    };
    ASSERT_EQ(image.GetSurfaceCount(), std::size(surfaces));
    for (uint32_t i = 0; i < image.GetSurfaceCount(); ++i) {
        const SurfaceRecord& record = image.GetSurfaces()[i];
        EXPECT_STREQ(record.path.c_str(), surfaces[i].path);
        EXPECT_EQ(record.width, surfaces[i].width) << i;
        EXPECT_EQ(record.height, surfaces[i].height) << i;
        EXPECT_EQ(record.format, surfaces[i].format) << i;
        EXPECT_EQ(record.flags, surfaces[i].flags) << i;
    }
    // GetSurfaceIndex turns the block's surface reference into a table position; the surviving
    // "dup" uses b.pvr, third in path order.
    EXPECT_EQ(image.GetSurfaceIndex(Block(image, "dup")->surface), 2);

    // Groups in document order, nested ones pointing at their parent.
    ASSERT_EQ(image.GetGroupCount(), 3u);
    const GroupRecord* groups = image.GetGroups();
    // A 16-byte header followed by four 136-byte surface records puts the group table at offset
    // 560. A parent is stored as the offset of its group's record, and 0 means no parent.
    const uint32_t first = 16 + 136 * 4;
    EXPECT_STREQ(groups[0].id.c_str(), "scene");
    EXPECT_EQ(groups[0].flags, 1u);
    EXPECT_EQ(groups[1].parent, first);
    EXPECT_EQ(groups[2].parent, 0u);
    // inner is the second group record, 104 bytes after scene's, at offset 664.
    EXPECT_EQ(Block(image, "Loop")->group, first + 104);
    // Index entries carry the group offset as well as the blocks do.
    EXPECT_EQ(image.GetIndex()[image.FindTexture("pp")].group, first);
}

TEST_F(TexturesLoaderTest, DeclarationsTheImageCannotHoldAreBoundedOrLeftOut)
{
    // 33 delays counting 1 to 33, 33 map entries alternating 0 and 1, and 513 one-pixel parts
    // stepping along x.
    std::string delays33;
    std::string map33;
    std::string parts513;
    for (int i = 0; i < 33; ++i) {
        delays33 += std::to_string(i + 1) + ",";
        map33 += std::to_string(i % 2) + " ";
    }
    for (int i = 0; i < 513; ++i)
        parts513 += "<part rect_x=\"" + std::to_string(i) + "\" rect_y=\"0\" rect_w=\"1\" rect_h=\"1\"/>";

    struct Case
    {
        const char* what;
        std::string xml;
        const char* log;
        const char* name;
        bool present;
        std::function<void(const TextureInfo&)> check;
    };
    // Wraps one image "t" in group "g" after the standard surfaces; attributes go into the image
    // tag and inside becomes its children.
    auto image = [](const std::string& attributes, const std::string& inside = "",
                    const std::string& path = "pictures/grid.png") {
        return ResourcesXml(kSurfaces, "<group id=\"g\"><image id=\"t\" path=\"" + path + "\" " + attributes +
                                           ">" + inside + "</image></group>");
    };
    // Each case gives the log line expected, the texture looked for, and whether it must exist.
    // Lists past their limits are truncated and logged. An animation whose map would pass 32
    // entries is left out: a 6x6 loop needs 36, and a 4x5 ping-pong needs 2*20-2 = 38.
    const Case cases[] = {
        {"33 delays", image("cols=\"4\" rows=\"1\" anim_type=\"loop\" frame_delay=\"" + delays33 + "\""),
         "Texture t has more than 32 frame delays: the rest are ignored", "t", true,
         [](const TextureInfo& info) {
             // Four cells keep only the first four of the 33 delays given.
             EXPECT_EQ(Numbers(info.delays, info.frameCount), (std::vector<int>{1, 2, 3, 4}));
         }},
        {"33 map entries", image("cols=\"2\" rows=\"1\" anim_type=\"loop\" frame_map=\"" + map33 + "\""),
         "Texture t has more than 32 frame map entries: the rest are ignored", "t", true,
         [](const TextureInfo& info) { EXPECT_EQ(info.mapLength, 32); }},
        {"513 parts", image("", parts513, "pictures/atlas!nearest.png"),
         "Texture t has more than 512 parts: the rest are ignored", "t", true,
         [](const TextureInfo& info) {
             // Part 511 sits at x=511 and is 1 pixel wide on the 64x32 atlas, so u runs from
             // 511/64 to 512/64 and v from 0 to 1/32.
             EXPECT_EQ(info.rectCount, 512);
             EXPECT_EQ(info.Rects()[511], UVRect(511 / 64.0f, 0, 512 / 64.0f, 1 / 32.0f));
         }},
        {"parts of a surface of unknown size", image("", "<part rect_w=\"2\" rect_h=\"2\"/>"),
         "Texture t: the size of \"pictures/grid.png\" is unknown, its parts have empty frames", "t", true,
         [](const TextureInfo& info) {
             // The part still counts, with a default-constructed rectangle, while the log reports
             // the surface size as unknown.
             EXPECT_EQ(info.rectCount, 1);
             EXPECT_EQ(info.Rects()[0], UVRect());
         }},
        {"36 cells", image("cols=\"6\" rows=\"6\" anim_type=\"loop\""),
         "Texture t is left out: its animation of 36 cells needs 36 map entries", "t", false, nullptr},
        {"ping-pong of 20 cells", image("cols=\"4\" rows=\"5\" anim_type=\"pingpong\""),
         "Texture t is left out: its animation of 20 cells needs 38 map entries", "t", false, nullptr},
        {"no such surface",
         ResourcesXml(kSurfaces, "<group><image id=\"lost\" path=\"pictures/none.png\"/></group>"),
         "Texture lost is left out: no surface is declared with the path \"pictures/none.png\"", "lost",
         false, nullptr},
        {"no columns or rows: one frame of the whole picture", image(""), nullptr, "t", true,
         [](const TextureInfo& info) {
             // With no grid, the single frame is the whole 8x8 picture.
             EXPECT_EQ(info.frameWidth, 8);
             EXPECT_EQ(info.frameHeight, 8);
         }},
        {"an image outside every group",
         ResourcesXml(kSurfaces, "<image id=\"free\" path=\"pictures/grid.png\"/>"), nullptr, "free", true,
         [](const TextureInfo& info) {
             // Outside every group: group offset 0 and only FlagShared set.
             EXPECT_EQ(info.group, 0u);
             EXPECT_EQ(info.flags, TextureInfo::FlagShared);
         }},
        {"a picture that cannot be read",
         "<?xml version=\"1.0\"?><r><surfaces><surface path=\"pictures/missing.png\"/></surfaces>"
         "<group><image id=\"m\" path=\"pictures/missing.png\"/></group></r>",
         "[texman][3]: Cannot load surface dimensions: \"pictures/missing.png\"", "m", true,
         [](const TextureInfo& info) { EXPECT_EQ(info.frameWidth, 0); }},
    };
    // One pack serves all cases; each case gets a fresh loader and log capture so that neither
    // images nor logs carry over.
    zqtest::ScopedPack pack(Pictures());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        CTexturesLoader loader;
        // LoadXml succeeds in every case: truncated and left-out declarations are logged, not
        // failures.
        ASSERT_TRUE(loader.LoadXml(c.xml.data(), c.xml.size()));
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Content();
        }
        const TextureInfo* info = Block(loader.GetView(), c.name);
        EXPECT_EQ(info != nullptr, c.present);
        if (info && c.check)
            c.check(*info);
    }

    // Surfaces may only come before the declarations that refer to them by offset.
    zqtest::LogCapture log;
    CTexturesLoader loader;
    // A group precedes the surfaces here, so the surface is dropped and the image has none.
    const std::string late =
        "<?xml version=\"1.0\"?><r><group/><surfaces><surface path=\"pictures/grid.png\"/>"
        "</surfaces></r>";
    ASSERT_TRUE(loader.LoadXml(late.data(), late.size()));
    EXPECT_EQ(loader.GetView().GetSurfaceCount(), 0u);
    EXPECT_TRUE(log.Contains("A surface declared after the first group or image is ignored"));
}

TEST_F(TexturesLoaderTest, DeclarationsPastTheSixteenMebibyteImageFailTheBuild)
{
    // 16 MiB hold 123361 surface records of 136 bytes.
    std::string surfaces;
    // A 16-byte header plus 123361 records of 136 bytes is 16777112 bytes, within 16777216; one
    // more record makes 16777248, past the limit.
    for (int i = 0; i < 123362; ++i)
        surfaces += "<surface path=\"p" + std::to_string(i) + "\"/>";
    const std::string xml = ResourcesXml(surfaces, "");
    zqtest::LogCapture log;
    CTexturesLoader loader;
    // A failed build leaves no image behind.
    EXPECT_FALSE(loader.LoadXml(xml.data(), xml.size()));
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_TRUE(log.Contains("[texman][3]: Texture declarations do not fit the 16 MiB textures image"));

    // One fewer fits.
    const std::string fits = ResourcesXml(surfaces.substr(0, surfaces.rfind("<surface")), "");
    // rfind drops the last surface element; the same loader builds again after its failure.
    EXPECT_TRUE(loader.LoadXml(fits.data(), fits.size()));
    EXPECT_EQ(loader.GetView().GetSurfaceCount(), 123361u);
}

TEST_F(TexturesLoaderTest, DeclarationsTheParserRefusesGiveNoImage)
{
    // Cut inside the last group: the surfaces and images before it would pass for the whole file.
    const std::string whole = ResourcesXml(kSurfaces, kGroups);
    const std::string cut = whole.substr(0, whole.find("<image id=\"bpp\""));
    zqtest::ScopedPack pack(Pictures());
    zqtest::LogCapture log;
    CTexturesLoader loader;
    // The cut text ends with elements unclosed. The whole load fails, GetImage stays null, and
    // both the parser's position and the texman error are logged.
    EXPECT_FALSE(loader.LoadXml(cut.data(), cut.size()));
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_TRUE(log.Contains("XML rejected at byte")) << log.Text();
    EXPECT_TRUE(log.Contains("[texman][3]: Texture declarations refused: the XML cannot be read")) << log.Text();
}

TEST_F(TexturesLoaderTest, CacheWrittenByTheEngineReloadsByteIdentical)
{
    const std::string built = BuiltImage();
    ASSERT_FALSE(built.empty());

    // "--dump-textures": a loader that built from XML writes its image as it is.
    zqtest::ScopedPack::Files files = Pictures();
    // The properties folder is created on disk so that SaveDump has somewhere to write.
    // CurrentFolder points Load and SaveDump at the pack directory, from which the dump is then
    // read back.
    files.push_back({"properties/resources.xml", ResourcesXml(kSurfaces, kGroups)});
    std::string cache;
    {
        zqtest::ScopedPack pack(files);
        std::filesystem::create_directories(pack.Dir().File("properties"));
        zqtest::CurrentFolder folder(pack.Dir().Path());
        CTexturesLoader loader;
        ASSERT_TRUE(loader.Load());
        EXPECT_TRUE(loader.IsOwned());
        ASSERT_TRUE(loader.SaveDump());
        cache = zqtest::ReadFile(pack.Dir().File("properties/resources.bindump"));
    }
    // The dump equals, byte for byte, the image LoadXml built from the same declarations.
    EXPECT_EQ(cache, built);

    // The cache wins over the XML, reads back byte for byte and answers the same lookups.
    files.push_back({"properties/resources.bindump", cache});
    zqtest::ScopedPack pack(files);
    std::filesystem::create_directories(pack.Dir().File("properties"));
    zqtest::CurrentFolder folder(pack.Dir().Path());
    // The shared Instance is used here; Release at the end clears its image.
    CTexturesLoader& loader = CTexturesLoader::Instance();
    ASSERT_TRUE(loader.Load());
    // Loaded from the cache: not owned, because the bindump in the pack takes precedence over
    // resources.xml.
    EXPECT_FALSE(loader.IsOwned());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize()), built);
    const CTexturesImage image = loader.GetView();
    // Every index name finds its own position, which shows the read-back index is sorted and has
    // no duplicate names.
    for (uint32_t i = 0; i < image.GetTextureCount(); ++i)
        EXPECT_EQ(image.FindTexture(image.GetIndex()[i].name), int(i));
    EXPECT_EQ(image.FindTexture("nothing"), -1);

    // An image read from a cache is never written back.
    EXPECT_FALSE(loader.SaveDump());
    // The bindump exists only inside the pack, not in pack.Dir(), so its absence there shows
    // SaveDump wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(pack.Dir().File("properties/resources.bindump")));
    loader.Release();
    EXPECT_EQ(loader.GetImage(), nullptr);
}

TEST_F(TexturesLoaderTest, DamagedCachesAreRefused)
{
    const std::string valid = BuiltImage();
    ASSERT_GE(valid.size(), 16u);
    // Counts at byte 4 are surfaces, groups and textures. The group table follows the 136-byte
    // surface records, and the index follows the 104-byte group records.
    uint32_t counts[3];
    std::memcpy(counts, valid.data() + 4, sizeof(counts));
    const size_t groups = 16 + 136 * size_t(counts[0]);
    const size_t index = groups + 104 * size_t(counts[1]);
    uint32_t block = 0;
    // Each index entry holds the offset of its texture's block at byte 96; this is texture 0's.
    std::memcpy(&block, valid.data() + index + 96, 4);

    // Write 2- and 4-byte values in host byte order at a byte offset of the string.
    auto put16 = [](std::string& s, size_t at, uint16_t v) { std::memcpy(&s[at], &v, 2); };
    auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    // The hash of the name at that offset as it now reads, stored with it, as a writer would have.
    auto rehash = [&](std::string& s, size_t at) { put16(s, at + 4, zq::String<char, 88>(&s[at + 8]).ComputeHash()); };
    // The last texture ("pp") and its block: a name changed there to "pq" keeps the index sorted.
    const size_t last = index + 104 * (size_t(counts[2]) - 1);
    // Offset of the last texture's block, read from its index entry in the same way as block.
    uint32_t lastBlock = 0;
    std::memcpy(&lastBlock, valid.data() + last + 96, 4);
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* log; // null: accepted
    };
    // Fields the cases write, from the start of each record. Surfaces hold the path length at 0,
    // hash at 4, path at 8, format at 132 and flags at 134. Groups hold the hash at 4, id at 8 and
    // parent at 100. Index entries hold the hash at 4 and name at 8. Blocks hold the name length
    // at 0, hash at 4, name at 8, flags at 100, surface at 208, frame count at 214 and rect count
    // at 218.
    const Case cases[] = {
        {"revision 2", [&](std::string& s) { put32(s, 0, 0x02584554); },
         "[texman][3]: Textures bindump is corrupted or has another version. Current revision: 1, bindump's "
         "revision2"},
        {"empty", [](std::string& s) { s.clear(); }, "Current revision: 1, bindump's revision0"},
        {"cut inside the header", [](std::string& s) { s.resize(10); }, "shorter than its 16-byte header"},
        {"surface count past the end", [&](std::string& s) { put32(s, 4, 0xFFFFFFFF); }, "its tables need"},
        {"cut inside the index", [&](std::string& s) { s.resize(index + 50); }, "its tables need"},
        {"path longer than its capacity", [&](std::string& s) { put16(s, 16, 120); },
         "surface 0 has a damaged path"},
        {"unknown format code", [&](std::string& s) { put16(s, 16 + 132, 16); }, "unknown format code 16"},
        {"unknown surface flags", [&](std::string& s) { put16(s, 16 + 134, 0x08); }, "unknown flags 0x8"},
        {"group parent inside a record",
         [&](std::string& s) { put32(s, groups + 104 + 100, uint32_t(groups + 4)); },
         "group 1 names no group as its parent"},
        {"index out of order",
         [&](std::string& s) { std::swap_ranges(&s[index], &s[index + 104], &s[index + 104]); },
         "the index is not sorted by name at texture 1"},
        {"block offset not aligned", [&](std::string& s) { put32(s, index + 96, block + 2); }, "bad offset"},
        {"block offset inside the index", [&](std::string& s) { put32(s, index + 96, uint32_t(index)); },
         "bad offset"},
        {"block offset at the end", [&](std::string& s) { put32(s, index + 96, uint32_t(s.size())); },
         "bad offset"},
        {"rectangles past the end", [&](std::string& s) { put16(s, block + 218, 0xFFFF); },
         "rectangles past the end"},
        {"block name unterminated", [&](std::string& s) { put16(s, block, 88); }, "has a damaged name"},
        {"block named otherwise",
         [&](std::string& s) {
             // Flipping the low bit of the block name's first letter and storing a matching hash
             // leaves only the mismatch with the index name.
             s[block + 8] ^= 1;
             rehash(s, block);
         },
         "has another name"},
        {"NUL inside a name", [&](std::string& s) { s[index + 104 + 8] = '\0'; },
         "texture 1 has a damaged name"},
        {"block not shared", [&](std::string& s) { put32(s, block + 100, 0); }, "is not marked shared"},
        {"surface reference inside a record", [&](std::string& s) { put32(s, block + 208, 17); },
         "names no surface or group record"},
        {"33 frames", [&](std::string& s) { s[block + 214] = 33; }, "more than 32 frames"},
        // Every name is stored with its hash, which is computed again: a name whose bytes changed in
        // the file, or a hash that is not its name's, is damage that would otherwise read as another
        // name (a picture not found, a texture nobody asks for). A hash of 0 is none stored.
        {"a surface's path changed", [&](std::string& s) { s[16 + 8 + 9] ^= 1; },
         "surface 0 has a damaged path: it does not match the hash stored with it"},
        {"a group's id changed", [&](std::string& s) { s[groups + 104 + 8] ^= 1; },
         "group 1 has a damaged id: it does not match the hash stored with it"},
        {"a texture's name changed in the index and its block",
         [&](std::string& s) {
             // "pp" becomes "pq" in both places: still last in sort order and identical in index
             // and block, so only the stored hashes disagree.
             s[last + 8 + 1] ^= 1;
             s[lastBlock + 8 + 1] ^= 1;
         },
         "has a damaged name: it does not match the hash stored with it"},
        {"a wrong hash", [&](std::string& s) { put16(s, block + 4, 0xFFFF); },
         "the block of texture 0 has a damaged name: it does not match the hash stored with it"},
        {"no hashes stored",
         [&](std::string& s) {
             // Zeroes the hashes of the first surface, group, index entry and block; the image is
             // still accepted and every lookup still works.
             put16(s, 16 + 4, 0);
             put16(s, groups + 4, 0);
             put16(s, index + 4, 0);
             put16(s, block + 4, 0);
         },
         nullptr},
    };
    // Each case damages a fresh copy of the valid image and passes it straight to LoadDump; a
    // refusal must log its reason and leave no image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = valid;
        c.damage(bytes);
        zqtest::LogCapture log;
        CTexturesLoader loader;
        const bool loaded = loader.LoadDump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(loaded, c.log == nullptr);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Content();
            EXPECT_EQ(loader.GetImage(), nullptr);
            continue;
        }
        const CTexturesImage image = loader.GetView();
        for (uint32_t i = 0; i < image.GetTextureCount(); ++i)
            EXPECT_EQ(image.FindTexture(image.GetIndex()[i].name.c_str()), int(i));
    }

    // Through the pack: a refused cache is not replaced by the XML beside it.
    std::string revision2 = valid;
    // Through Load, a cache that fails its checks ends the load with false, and resources.xml in
    // the same pack is not used instead.
    put32(revision2, 0, 0x02584554);
    zqtest::ScopedPack pack({{"properties/resources.bindump", revision2},
                             {"properties/resources.xml", ResourcesXml(kSurfaces, kGroups)}});
    zqtest::LogCapture log;
    CTexturesLoader loader;
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_TRUE(log.Contains("bindump's revision2"));

    // Neither file: false, silently.
    zqtest::ScopedPack empty(zqtest::ScopedPack::Files{{"other.txt", "x"}});
    // With neither resources file present, Load fails without logging anything about
    // resources.xml.
    EXPECT_FALSE(loader.Load());
    EXPECT_FALSE(log.Contains("resources.xml"));
}
