/*
 * Tests CClipsLoader, which takes clip data either from a prebuilt cache image used as is or by
 * building an image from loose XML, then answers FindClip by name over that image. ScopedPack and
 * CurrentFolder set up the pack and the folder each case reads from, and LogCapture keeps the
 * messages that are checked. IsOwned tells a built image from a cache that was taken as is, and
 * SaveDump writes only a built image.
 */
#include "ClipsTestSupport.h"

#include "engine/anim/ClipsLoader.h"
#include "engine/core/GamePack.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <algorithm>
#include <filesystem>
#include <random>

using namespace zqtest;
using zq::misc::anim::CClipsLoader;

namespace {

Bytes ImageOf(const CClipsLoader& loader)
{
    return Bytes(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize());
}

std::string ClipXml(const std::string& name, const std::string& objectId)
{
    return Declarations("<Clip id=\"" + name + "\"><image id=\"" + objectId + "\"/></Clip>");
}

// The id of the first object of the clip, "-" when the clip is not found, "" when it has no object.
std::string FirstObject(const CClipsLoader& loader, const char* clip)
{
    const CClipsLoader::ClipBlock* block = loader.FindClip(clip);
    if (!block)
        return "-";
    const CClipsLoader::ClipObjectBase* object = block->GetFirstObject();
    return object ? object->id.c_str() : "";
}

} // namespace

TEST(ClipsLoader, InstanceIsOneEmptyLoader)
{
    // Instance returns the same loader on every call, and nothing has been loaded into it here, so
    // lookups miss.
    CClipsLoader* loader = CClipsLoader::Instance();
    ASSERT_EQ(loader, CClipsLoader::Instance());
    EXPECT_EQ(loader->FindClip("intro"), nullptr);
}

TEST(ClipsLoader, TakesTheCacheBeforeTheXmlAndLooseXmlOnly)
{
    const Bytes cache = BuildImage(ClipXml("cached", "from-cache"));
    struct Case
    {
        const char* what;
        ScopedPack::Files pack;
        ScopedPack::Files loose;
        std::vector<std::pair<const char*, std::string>> clips; // clip, first object id ("-" absent)
        bool owned;
        std::vector<const char*> log;
    };
    // The order the cases show: properties/clips.bindump from the pack or the loose folder comes
    // first and is not built (not owned). Failing that, a loose properties/clips.xml is read
    // alone, and a damaged one keeps nothing and is not replaced. Failing that, every loose .xml
    // directly in clips/ except groups.xml is read. "Found 5 clips" counts a, b, c, groups and
    // broken; b.xml is read after a.xml, so its "same" wins. XML inside the pack is never read,
    // and with no source Load still succeeds with an empty built image.
    const Case cases[] = {
        {"the cache from the pack",
         {{"properties/clips.bindump", cache}},
         {{"properties/clips.xml", ClipXml("xml", "from-xml")}},
         {{"cached", "from-cache"}, {"xml", "-"}},
         false,
         {}},
        {"a loose cache is the pack's loose file too",
         {},
         {{"properties/clips.bindump", cache}, {"properties/clips.xml", ClipXml("xml", "from-xml")}},
         {{"cached", "from-cache"}, {"xml", "-"}},
         false,
         {}},
        {"properties/clips.xml before clips/*.xml",
         {},
         {{"properties/clips.xml", ClipXml("xml", "from-xml")}, {"clips/a.xml", ClipXml("a", "from-a")}},
         {{"xml", "from-xml"}, {"a", "-"}},
         true,
         {"Loaded clip: 'properties/clips.xml'", "Clips loaded"}},
        {"a damaged properties/clips.xml is refused whole and not replaced by clips/*.xml",
         {},
         {{"properties/clips.xml", "<?xml version=\"1.0\"?><Clips><Clip id=\"kept\"/><Clip id=\"lost\">"},
          {"clips/a.xml", ClipXml("a", "from-a")}},
         {{"kept", "-"}, {"lost", "-"}, {"a", "-"}},
         true,
         {"Clip file 'properties/clips.xml' is not well-formed: none of its clips is kept", "Clips loaded"}},
        {"every clips/*.xml but the groups file, the last declaration of a name winning",
         {},
         {{"clips/a.xml", ClipXml("same", "from-a") + "\n"},
          {"clips/b.xml", ClipXml("same", "from-b")},
          {"clips/c.xml", ClipXml("c", "from-c")},
          {"clips/groups.xml", ClipXml("groups", "from-groups")},
          {"clips/broken.xml", "<?xml version=\"1.0\"?><Clips><Clip id=\"kept\"/><Clip id=\"lost\">"},
          {"clips/notes.txt", ClipXml("txt", "from-txt")},
          {"clips/sub/d.xml", ClipXml("d", "from-d")}},
         {{"same", "from-b"},
          {"c", "from-c"},
          {"kept", "-"},
          {"lost", "-"},
          {"groups", "-"},
          {"txt", "-"},
          {"d", "-"}},
         true,
         {"Can't load clip: 'properties/clips.xml'", "[anim][0]: Found 5 clips", "Loaded clip: 'clips/a.xml'",
          "Clip file 'clips/broken.xml' is not well-formed", "Clips loaded"}},
        {"XML inside the pack is not read",
         {{"properties/clips.xml", ClipXml("xml", "from-xml")}, {"clips/a.xml", ClipXml("a", "from-a")}},
         {},
         {{"xml", "-"}, {"a", "-"}},
         true,
         {"Found 0 clips", "Clips loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPack pack(c.pack);
        for (const auto& [path, bytes] : c.loose)
            pack.WriteLoose(path, bytes);
        // Loose files are looked up from the current folder, so it is switched to the pack's
        // folder for each case.
        CurrentFolder folder(pack.Dir().Path());
        LogCapture log;
        CClipsLoader loader;
        EXPECT_TRUE(loader.Load());
        EXPECT_EQ(loader.IsOwned(), c.owned);
        ASSERT_NE(loader.GetImage(), nullptr);
        for (const auto& [clip, object] : c.clips)
            EXPECT_EQ(FirstObject(loader, clip), object) << clip;
        for (const char* line : c.log)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    }
}

TEST(ClipsLoader, RefusesACacheOfAnotherRevisionWithoutFallingBack)
{
    Bytes cache = BuildImage(ClipXml("cached", "from-cache"));
    // Byte 3 of the image holds the format version, as the log line below reports, and 2 is not
    // accepted.
    cache[3] = 2;
    ScopedPack pack({{"properties/clips.bindump", cache}});
    pack.WriteLoose("properties/clips.xml", ClipXml("xml", "from-xml"));
    CurrentFolder folder(pack.Dir().Path());
    LogCapture log;
    CClipsLoader loader;
    // A refused cache fails Load outright: the loose XML is not tried and no image is kept.
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_EQ(loader.FindClip("xml"), nullptr);
    EXPECT_TRUE(
        log.Contains("caption: Error\nmessage: 'properties/clips.bindump' has wrong format version or is "
                     "corrupted.\nSupported format: 1, format in bindump: 2"))
        << log.Text();
}

TEST(ClipsLoader, FindsEveryClipByBinarySearch)
{
    // Names of every length and byte order, bytes above 0x7F included, declared in shuffled order.
    std::vector<std::string> names = {
        "", "A", "B", "a", "aa", "ab", "b", "\xC3\xA9t\xC3\xA9", "z", "~", std::string(86, 'q')};
    for (int i = 0; i < 40; ++i)
        names.push_back("clip_" + std::to_string(i * 7919 % 1000));
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::string body;
    for (const std::string& name : shuffled)
        body += "<Clip id=\"" + name + "\"><image id=\"" + name + "!\"/></Clip>";
    const Bytes image = BuildImage(Declarations(body));
    // Each absent name sits next to present ones in byte order: a prefix, an extension, or one
    // byte shorter or longer than the 86-byte name. A miss therefore has to be found by exact
    // comparison, not by a nearby entry.
    const std::vector<std::string> absent = {"0",
                                             "AA",
                                             "ab ",
                                             "clip_",
                                             "clip_9999",
                                             "\xC3\xA9",
                                             "\xFF",
                                             std::string(85, 'q'),
                                             std::string(87, 'q')};

    ScopedPack pack({{"properties/clips.bindump", image}});
    CClipsLoader loader;
    EXPECT_EQ(loader.FindClip("a"), nullptr) << "nothing loaded";
    ASSERT_TRUE(loader.Load());
    ASSERT_EQ(loader.GetView().GetClipCount(), names.size());
    for (const std::string& name : names)
        EXPECT_EQ(FirstObject(loader, name.c_str()), name + "!") << name;
    for (const std::string& name : absent)
        EXPECT_EQ(loader.FindClip(name.c_str()), nullptr) << name;

    // One clip and none.
    for (const auto& [xml, count] : {std::pair<std::string, uint32_t>{ClipXml("only", "o"), 1u},
                                     std::pair<std::string, uint32_t>{Declarations(""), 0u}}) {
        ScopedPack small({{"properties/clips.bindump", BuildImage(xml)}});
        // Each Load replaces the previous image. The one-clip and empty images exercise the search
        // at its smallest sizes.
        ASSERT_TRUE(loader.Load());
        EXPECT_EQ(loader.GetView().GetClipCount(), count);
        EXPECT_EQ(FirstObject(loader, "only"), count ? "o" : "-");
        EXPECT_EQ(loader.FindClip(""), nullptr);
        EXPECT_EQ(loader.FindClip("zz"), nullptr);
    }
    // After Release no image is held, so every lookup misses.
    loader.Release();
    EXPECT_EQ(loader.FindClip("only"), nullptr);
}

TEST(ClipsLoader, SavedCacheIsTheBuiltImageAndLoadsTheSame)
{
    ScopedPack pack({});
    pack.WriteLoose("properties/clips.xml", FixtureXml());
    CurrentFolder folder(pack.Dir().Path());
    CClipsLoader built;
    ASSERT_TRUE(built.Load());
    ASSERT_TRUE(built.IsOwned());
    const Bytes image = ImageOf(built);
    // The built image matches CClipsBuilder's output byte for byte.
    EXPECT_EQ(image, BuildImage(FixtureXml()));
    ASSERT_TRUE(built.SaveDump());
    const std::string cachePath = pack.Dir().File("properties/clips.bindump");
    EXPECT_EQ(ReadFile(cachePath), image);
    // Nothing but the cache is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(pack.Dir().File("properties")))
        ++files;
    // Two files are left: the loose clips.xml and the newly written clips.bindump.
    EXPECT_EQ(files, 2);

    // The game reads the cache now: the same bytes and the same lookups.
    zq::core::CGamePack::Reopen(pack.Dir().Path());
    CClipsLoader cached;
    ASSERT_TRUE(cached.Load());
    EXPECT_FALSE(cached.IsOwned());
    EXPECT_EQ(ImageOf(cached), image);
    for (const char* name : {"intro", "Alpha", "missing"}) {
        const auto* a = built.FindClip(name);
        const auto* b = cached.FindClip(name);
        ASSERT_EQ(a == nullptr, b == nullptr) << name;
        if (a) {
            // Equal offsets from the image start show that both loaders reach the same block.
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(a) - built.GetImage(),
                      reinterpret_cast<const uint8_t*>(b) - cached.GetImage())
                << name;
        }
    }

    // A cache is never written back, and no image writes nothing.
    std::filesystem::remove(cachePath);
    // SaveDump writes only an image built here, so it refuses a cache that was taken as is. After
    // Release there is no image at all.
    EXPECT_FALSE(cached.SaveDump());
    cached.Release();
    EXPECT_FALSE(cached.SaveDump());
    EXPECT_FALSE(std::filesystem::exists(cachePath));
}

TEST(ClipsLoader, SaveDumpReportsAFailedWrite)
{
    ScopedPack pack({});
    pack.WriteLoose("clips/a.xml", ClipXml("a", "o"));
    CurrentFolder folder(pack.Dir().Path());
    CClipsLoader loader;
    ASSERT_TRUE(loader.Load());
    LogCapture log;
    // No "properties" folder to write into.
    EXPECT_FALSE(loader.SaveDump());
    EXPECT_TRUE(log.Contains("Cannot write properties/clips.bindump")) << log.Text();
    // The failed write does not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(pack.Dir().File("properties")));
}
