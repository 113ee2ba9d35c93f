/*
 * Tests CTextureManager on a recording graphics device. Its textures are built from a
 * CTexturesLoader whose declarations come from XML and from a pack of picture files made at test
 * time. The tests cover lookup by name, loading at first draw with byte counts and
 * least-recently-used order, and blank textures when a file no longer matches its declaration.
 * They also cover eviction down to the low limit, clock-paced preloading, removal of unused
 * surfaces, pictures for a forced language and the load_on_demand group flag. The fixture's Build
 * opens the pack, loads the XML into the loader and then builds the manager.
 */
#include "GraphicsTestSupport.h"
#include "graphics/TextureFixtures.h"

#include "engine/core/Language.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/platform/gfx/PixelFormat.h"
#include "engine/platform/sys/Clock.h"
#include "support/ScopedPack.h"

#include <cstdlib>
#include <memory>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;
using zqtest::ResourcesXml;

namespace {

class TextureManagerTest : public zqtest::RecordingDeviceTest
{
protected:
    // The loader is released before the base class's teardown. Then the forced language, the pack
    // and the global time are reset so the next test starts from the same state.
    void TearDown() override
    {
        m_Loader.Release();
        zqtest::RecordingDeviceTest::TearDown();
        zq::core::SetForcedLanguage(nullptr);
        m_Pack.reset();
        zq::core::g_CurrentTime = 0;
    }

    // Opens a pack of the files, builds the declarations of the XML from it and the manager's
    // textures from them.
    CTextureManager& Build(const zqtest::ScopedPack::Files& files, const std::string& xml)
    {
        // The pack has to be open before LoadXml, because the declarations are built from the
        // files it holds.
        m_Pack = std::make_unique<zqtest::ScopedPack>(files);
        EXPECT_TRUE(m_Loader.LoadXml(xml.data(), xml.size()));
        CTextureManager& manager = CTextureManager::Instance();
        manager.BuildFromDump(m_Loader);
        return manager;
    }

    // Reads back level 0 of the surface's device texture; drawing it this way loads an on-demand
    // surface first. The level that GetSurfaceLevel hands out is released after the read.
    static std::vector<uint32_t> DevicePixels(const CSurface& surface)
    {
        CGfxSurface* level = nullptr;
        EXPECT_EQ(surface.GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
        std::vector<uint32_t> pixels;
        EXPECT_EQ(Device().ReadSurfacePixels(level, pixels), D3D_OK);
        level->Release();
        return pixels;
    }

    // One image per surface, each named after its file.
    static std::string OneImageEach(const std::vector<std::string>& paths, const std::string& groupFlags = "")
    {
        // Each path gets one surface element and one image whose id is the path, and all the
        // images go in group "g".
        std::string surfaces;
        std::string images;
        for (const std::string& path : paths) {
            surfaces += "<surface path=\"" + path + "\"/>";
            images += "<image id=\"" + path + "\" path=\"" + path + "\"/>";
        }
        return ResourcesXml(surfaces, "<group id=\"g\" flags=\"" + groupFlags + "\">" + images + "</group>");
    }

    std::unique_ptr<zqtest::ScopedPack> m_Pack;
    CTexturesLoader m_Loader;
};

// Gives the pixels expected after a 16-bit format: each pixel is encoded, then widened back with
// the engine's own conversion.
std::vector<uint32_t> Converted(const std::vector<uint32_t>& argb, uint32_t (*convert)(uint16_t),
                                uint16_t (*encode)(uint32_t))
{
    std::vector<uint32_t> out;
    for (uint32_t p : argb)
        out.push_back(convert(encode(p)));
    return out;
}

uint16_t Encode565(uint32_t p)
{
    // Keeps the top 5 bits of red, 6 of green and 5 of blue; 0xFF808080 becomes 0x8410.
    return static_cast<uint16_t>((p >> 19 & 0x1F) << 11 | (p >> 10 & 0x3F) << 5 | (p >> 3 & 0x1F));
}

uint16_t Encode4444(uint32_t p)
{
    // Keeps the high nibble of alpha, red, green and blue in turn; 0x80FF4010 becomes 0x8F41.
    return static_cast<uint16_t>((p >> 28) << 12 | (p >> 20 & 0xF) << 8 | (p >> 12 & 0xF) << 4 |
                                 (p >> 4 & 0xF));
}

} // namespace

TEST_F(TextureManagerTest, TexturesAreFoundByNameOnlyOnceBuilt)
{
    // A name of 87 characters; asking for the 88-character one must fail, so lookups do not cut
    // names short.
    const std::string longName(87, 'n');
    const std::string xml =
        ResourcesXml("<surface path=\"p/a.png\"/>", "<group><image id=\"a\" path=\"p/a.png\"/><image id=\"" +
                                                        longName + "\" path=\"p/a.png\"/></group>");
    // The pack is opened directly instead of through Build, so lookups can be checked before any
    // build.
    m_Pack = std::make_unique<zqtest::ScopedPack>(
        zqtest::ScopedPack::Files{{"p/a.png", zqtest::PNGFile(4, 2, zqtest::PatternPixels(4, 2))}});
    ASSERT_TRUE(m_Loader.LoadXml(xml.data(), xml.size()));
    CTextureManager& manager = CTextureManager::Instance();
    EXPECT_EQ(manager.GetItem("a"), nullptr); // declared, but not built yet
    manager.BuildFromDump(CTexturesLoader()); // a loader without an image builds nothing
    EXPECT_FALSE(manager.IsBuilt());
    manager.BuildFromDump(m_Loader);
    ASSERT_TRUE(manager.IsBuilt());

    const CTextureManager& constManager = manager;
    EXPECT_EQ(manager.GetItem(nullptr), nullptr);
    EXPECT_EQ(manager.GetItem(""), nullptr);
    EXPECT_EQ(manager.GetItem("b"), nullptr);
    EXPECT_EQ(manager.GetItem((longName + "n").c_str()), nullptr); // not cut to a declared name
    ASSERT_NE(constManager.GetItem(longName.c_str()), nullptr);
    CTexture* a = manager.GetItem("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(constManager.GetItem("a"), a);
    EXPECT_STREQ(manager.GetItemId(*a), "a");
    EXPECT_STREQ(manager.GetItemId(CTexture()), "");
    EXPECT_EQ(a->GetWidth(), 4);
    // Built but not yet drawn: the surface is on demand and still unloaded.
    EXPECT_EQ(a->GetSurface()->GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    EXPECT_EQ(a->GetSurface()->GetUseCount(), 2u); // both textures
    // Declared descriptions are shared with the image, copies included.
    EXPECT_TRUE(a->GetInfo()->flags & TextureInfo::FlagShared);
    EXPECT_EQ(CTexture(*a).GetInfo(), a->GetInfo());

    // The manager holds the image: dropping the loader's hold leaves the textures whole, and a
    // second build does nothing.
    m_Loader.Release();
    EXPECT_STREQ(manager.GetItemId(*manager.GetItem("a")), "a");
    // This second declaration set has a single image. After the rebuild the counts are still those
    // of the first build.
    const std::string other = OneImageEach({"p/a.png"});
    ASSERT_TRUE(m_Loader.LoadXml(other.data(), other.size()));
    manager.BuildFromDump(m_Loader);
    EXPECT_EQ(manager.GetTextureCount(), 2u);
    EXPECT_EQ(manager.GetSurfaceCount(), 1u);
}

TEST_F(TextureManagerTest, DeclaredPicturesOfEveryKindLoadAtTheirFirstDraw)
{
    const std::vector<uint32_t> pattern = zqtest::PatternPixels(4, 4);
    const std::vector<uint32_t> grey = zqtest::SolidPixels(8, 8, 0xFF808080);
    struct Case
    {
        std::string path;
        std::string file;
        std::vector<uint32_t> expected;
        uint32_t bytes;
        int tolerance; // per channel, for JPEG
    };
    // Bytes are width x height x 4 for 8888 pictures, the JPEG included, and x 2 for the 16-bit
    // PVRs. The total used grows 64, 320, 384, 416, 448.
    const Case cases[] = {
        {"p/pattern.png", zqtest::PNGFile(4, 4, pattern), pattern, 64, 0},
        {"p/grey.jpg", zqtest::JPEGFile(8, 8, grey), grey, 256, 2},
        {"p/argb.pvr", zqtest::PVRFile(4, 4, 5, pattern), pattern, 64, 0},
        {"p/argb4444.pvr", zqtest::PVRFile(4, 4, 0, pattern), Converted(pattern, Argb4444ToArgb, Encode4444),
         32, 0},
        {"p/rgb565.pvrlzo", zqtest::PVRFile(4, 4, 2, pattern, true),
         Converted(pattern, Rgb565ToArgb, Encode565), 32, 0},
    };
    zqtest::ScopedPack::Files files;
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        files.push_back({c.path, c.file});
        paths.push_back(c.path);
    }
    zqtest::LogCapture log;
    CTextureManager& manager = Build(files, OneImageEach(paths));
    uint32_t used = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSurface* surface = manager.GetItem(c.path.c_str())->GetSurface();
        // Before the first draw the surface is not valid. The draw in DevicePixels loads it and
        // leaves only FlagOnDemand set.
        ASSERT_FALSE(surface->IsValid());
        ASSERT_NE(surface->GetDeviceTexture(), nullptr);
        EXPECT_EQ(surface->GetFlags(), CSurface::FlagOnDemand);
        const std::vector<uint32_t> pixels = DevicePixels(*surface);
        ASSERT_EQ(pixels.size(), c.expected.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Each of the four 8-bit channels is compared on its own, so the JPEG's tolerance
            // applies per channel.
            for (int shift = 0; shift < 32; shift += 8) {
                const int got = pixels[i] >> shift & 0xFF;
                const int want = c.expected[i] >> shift & 0xFF;
                EXPECT_LE(std::abs(got - want), c.tolerance) << i << " " << std::hex << pixels[i];
            }
        }
        used += c.bytes;
        EXPECT_EQ(manager.GetUsedBytes(), used);
        // The surface drawn last moves to the tail of the use list.
        EXPECT_EQ(manager.GetLruTail(), surface);
    }
    // No error-level line ("[3]") may appear while any of the pictures load.
    EXPECT_FALSE(log.Contains("[3]")) << log.Content();
}

TEST_F(TextureManagerTest, PicturesThatDoNotMatchTheirDeclarationLeaveBlankTextures)
{
    const std::vector<uint32_t> pattern = zqtest::PatternPixels(4, 4);
    const std::string png = zqtest::PNGFile(4, 4, pattern);
    struct Case
    {
        std::string path;
        std::string declared; // the file the declarations were built with
        std::string drawn;    // the file there when the surface is drawn ("" for none)
        std::vector<std::string> logs;
    };
    const Case cases[] = {
        {"p/resized.png",
         png,
         zqtest::PNGFile(8, 4, zqtest::PatternPixels(8, 4)),
         {"[texman][3]: Picture \"p/resized.png\" is 8x4, its surface 4x4: not loaded", "\"p/resized.png\""}},
        {"p/damaged.png",
         png,
         png.substr(0, png.size() / 2),
         {"[texman][3]: Cannot load surface data with imagelib: \"p/damaged.png\""}},
        {"p/missing.png",
         png,
         "",
         {"[texman][3]: Cannot load surface data with imagelib: \"p/missing.png\""}},
        {"p/reformatted.pvr",
         zqtest::PVRFile(4, 4, 5, pattern),
         zqtest::PVRFile(4, 4, 2, pattern),
         {"[imagelib][3]: PVR \"p/reformatted.pvr\" has the format code 5, its surface 1: not loaded",
          "[texman][3]: Cannot load surface data with pvrimagecontainer: \"p/reformatted.pvr\""}},
        {"p/resized.pvr",
         zqtest::PVRFile(4, 4, 5, pattern),
         zqtest::PVRFile(4, 8, 5, zqtest::PatternPixels(4, 8)),
         {"[imagelib][3]: PVR \"p/resized.pvr\" is 4x8, its surface 4x4: not loaded",
          "Cannot load surface data with pvrimagecontainer: \"p/resized.pvr\""}},
        {"p/damaged.pvrlzo",
         zqtest::PVRFile(4, 4, 5, pattern, true),
         zqtest::PVRFile(4, 4, 5, pattern, true).substr(4),
         {"Cannot load surface data with pvrimagecontainer: \"p/damaged.pvrlzo\""}},
    };
    zqtest::ScopedPack::Files declared;
    zqtest::ScopedPack::Files drawn;
    std::vector<std::string> paths;
    // A case with no drawn file is left out of the second pack, so its path is missing when the
    // surface is drawn.
    for (const Case& c : cases) {
        declared.push_back({c.path, c.declared});
        if (!c.drawn.empty())
            drawn.push_back({c.path, c.drawn});
        paths.push_back(c.path);
    }
    {
        // This pack lives only for the block: the declarations read the declared files, and then
        // that pack is gone.
        zqtest::ScopedPack pack(declared);
        const std::string xml = OneImageEach(paths);
        ASSERT_TRUE(m_Loader.LoadXml(xml.data(), xml.size()));
    }
    // The pictures changed after the declarations were built (a stale cache, say).
    m_Pack = std::make_unique<zqtest::ScopedPack>(drawn);
    CTextureManager& manager = CTextureManager::Instance();
    manager.BuildFromDump(m_Loader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The capture is opened per case so each one's messages come from its own first draw.
        zqtest::LogCapture log;
        CSurface* surface = manager.GetItem(c.path.c_str())->GetSurface();
        ASSERT_NE(surface->GetDeviceTexture(), nullptr);
        // The blank has the declared 4 x 4 size, whatever size the drawn file has.
        EXPECT_EQ(DevicePixels(*surface), std::vector<uint32_t>(16, 0u));
        for (const std::string& line : c.logs)
            EXPECT_TRUE(log.Contains(line)) << log.Content();
    }
}

TEST_F(TextureManagerTest, EvictionUnloadsLeastRecentlyUsedOnDemandPicturesDownToTheLowLimit)
{
    CTextureManager& manager = CTextureManager::Instance();
    SurfaceRecord file;
    file.path = "p/picture.png";
    // 30 surfaces of 4 MiB in the order of their last use: 120 MiB.
    std::vector<std::unique_ptr<CSurface>> surfaces;
    // Each surface is 1024 x 1024 x 4 bytes = 4 MiB. Surface 0 has no record and surface 1 is not
    // on demand, so neither can be unloaded.
    for (int i = 0; i < 30; ++i) {
        // The least recently used ones cannot be unloaded: a picture made at run time (no file to load
        // it from again) and a declared surface that is not on demand.
        const uint8_t flags = i == 1 ? 0 : CSurface::FlagOnDemand;
        surfaces.push_back(std::make_unique<CSurface>(1024, 1024, flags));
        if (i != 0)
            surfaces.back()->SetRecord(&file);
        ASSERT_TRUE(surfaces.back()->CreateTexture());
        // Each one is drawn at time i, which puts the list in creation order, 0 at the head.
        zq::core::g_CurrentTime = i;
        surfaces.back()->GetDeviceTexture();
    }
    ASSERT_EQ(manager.GetUsedBytes(), 120u << 20);
    ASSERT_EQ(manager.GetLruHead(), surfaces[0].get());

    // 16 MiB more make 136 MiB: 40 MiB go, from the head on, passing over what cannot go.
    CSurface big(2048, 2048, CSurface::FlagOnDemand);
    big.SetRecord(&file);
    ASSERT_TRUE(big.CreateTexture());
    // 136 MiB goes down to 96 MiB by unloading ten 4 MiB surfaces, 2 to 11. Surfaces 0 and 1 are
    // passed over.
    EXPECT_EQ(manager.GetUsedBytes(), 96u << 20);
    EXPECT_TRUE(big.IsValid());
    for (int i = 0; i < 30; ++i) {
        const bool evicted = i >= 2 && i < 12;
        EXPECT_EQ(surfaces[i]->IsValid(), !evicted) << i;
        EXPECT_EQ((surfaces[i]->GetFlags() & CSurface::FlagUnloaded) != 0, evicted) << i;
    }
    EXPECT_EQ(manager.GetLruHead(), surfaces[0].get());
    // Surfaces 0 and 1 stay at the head, so the surface after them is 12, the first one not
    // evicted.
    EXPECT_EQ(manager.GetLruHead()->GetNext()->GetNext(), surfaces[12].get());

    // An evicted surface is loaded again by its next draw (its file is missing here: blank).
    zqtest::LogCapture log;
    // The reload finds no file, logs into the capture and gives a blank texture, which is still a
    // device texture. The surface becomes the most recently used.
    EXPECT_NE(surfaces[5]->GetDeviceTexture(), nullptr);
    EXPECT_EQ(manager.GetLruTail(), surfaces[5].get());

    // Over the budget with nothing left to unload, the bytes simply stay above it.
    surfaces.clear();
    big.Release();
    CSurface runTime(1024, 1024, CSurface::FlagOnDemand);
    ASSERT_TRUE(runTime.CreateTexture());
    runTime.GetDeviceTexture();
    // runTime has no record, so the 200 MiB added by hand cannot be met by unloading it. The count
    // stays at 204 MiB.
    manager.AddUsedBytes(200u << 20);
    EXPECT_EQ(manager.GetUsedBytes(), (200u << 20) + (4u << 20));
    EXPECT_TRUE(runTime.IsValid());
    // The bytes added by hand are taken back off the count.
    manager.SubUsedBytes(200u << 20);
}

TEST_F(TextureManagerTest, RunTimePicturesAreNeverUnloadedIntoBlankTextures)
{
    const std::string png = zqtest::PNGFile(2, 2, zqtest::PatternPixels(2, 2));
    CTextureManager& manager = Build({{"p/a.png", png}}, OneImageEach({"p/a.png"}));
    CSurface* declared = manager.GetItem("p/a.png")->GetSurface();
    ASSERT_NE(declared->GetDeviceTexture(), nullptr);

    // A slide: made at run time, marked on demand, filled once.
    CSurface* slide = manager.CreateSurface(2, 2);
    ASSERT_NE(slide, nullptr);
    CTexture handle(slide);
    slide->SetFlags(CSurface::FlagOnDemand);
    const std::vector<uint32_t> pixels = {1, 2, 3, 4};
    ASSERT_TRUE(slide->Upload(pixels.data()));

    manager.UnloadAllOnDemandSurfaces();
    EXPECT_FALSE(declared->IsValid());
    EXPECT_TRUE(declared->GetFlags() & CSurface::FlagUnloaded);
    ASSERT_TRUE(slide->IsValid());
    EXPECT_EQ(DevicePixels(*slide), pixels);
    // The declared one comes back from its file.
    ASSERT_NE(declared->GetDeviceTexture(), nullptr);
    EXPECT_EQ(DevicePixels(*declared), zqtest::PatternPixels(2, 2));
}

TEST_F(TextureManagerTest, PreloadingLoadsForAtMostTenMillisecondsAFrame)
{
    const std::string png = zqtest::PNGFile(2, 2, zqtest::PatternPixels(2, 2));
    CTextureManager& manager = Build(
        {{"pictures/a.png", png}, {"pictures/b.png", png}, {"pictures/c.png", png}, {"other/d.png", png}},
        OneImageEach({"pictures/a.png", "pictures/b.png", "pictures/c.png", "other/d.png"}));
    // Each load takes 6 ms of real time.
    zq::core::CTimeManager::DestroyInstance();
    // A 2 x 2 picture adds 16 bytes, so the fake clock moves 6 ms for each picture loaded.
    zq::platform::Clock::SetSource([&manager] { return 6.0 * (manager.GetUsedBytes() / 16); });

    manager.PreloadSurfacesByPrefix("nothing/");
    EXPECT_EQ(manager.GetPreloadCount(), 0u);
    manager.PreloadSurfacesByPrefix("pictures/");
    EXPECT_EQ(manager.GetPreloadCount(), 3u);
    // The first update loads a (6 ms) and b (12 ms), then stops because the 10 ms budget is used
    // up. That is 32 bytes with one picture left.
    manager.UpdatePreloading();
    EXPECT_EQ(manager.GetUsedBytes(), 32u);
    EXPECT_EQ(manager.GetPreloadCount(), 1u);
    manager.UpdatePreloading();
    EXPECT_EQ(manager.GetUsedBytes(), 48u);
    EXPECT_EQ(manager.GetPreloadCount(), 0u);
    // The queue is empty, so nothing more loads; d never matched the prefix.
    manager.UpdatePreloading();
    EXPECT_EQ(manager.GetUsedBytes(), 48u);
    EXPECT_FALSE(manager.GetItem("other/d.png")->GetSurface()->IsValid());

    manager.PreloadSurfacesByPrefix("pictures/");
    // Stopping empties the queue even though nothing from it was loaded.
    manager.StopSurfacesPreloading();
    EXPECT_EQ(manager.GetPreloadCount(), 0u);

    // An empty function takes the fake clock source back off.
    zq::platform::Clock::SetSource({});
    zq::core::CTimeManager::DestroyInstance();
}

TEST_F(TextureManagerTest, RemovedSurfacesLeaveThePreloadQueue)
{
    const std::string png = zqtest::PNGFile(2, 2, zqtest::PatternPixels(2, 2));
    // b.png is declared, but no texture uses it.
    const std::string xml = ResourcesXml(
        "<surface path=\"pictures/a.png\"/><surface path=\"pictures/b.png\"/><surface "
        "path=\"pictures/c.png\"/>",
        "<group><image id=\"a\" path=\"pictures/a.png\"/><image id=\"c\" path=\"pictures/c.png\"/></group>");
    CTextureManager& manager =
        Build({{"pictures/a.png", png}, {"pictures/b.png", png}, {"pictures/c.png", png}}, xml);
    CSurface* unused = manager.CreateSurface(2, 2);
    CSurface* used = manager.CreateSurface(2, 2);
    CTexture handle(used);
    // Three declared surfaces and two made at run time.
    ASSERT_EQ(manager.GetSurfaceCount(), 5u);

    manager.PreloadSurfacesByPrefix("pictures/");
    ASSERT_EQ(manager.GetPreloadCount(), 3u);
    // b.png, which no texture uses, and the unreferenced run-time surface go, and b also leaves
    // the preload queue. The handle keeps used alive.
    manager.RemoveUnusedSurfaces();
    EXPECT_EQ(manager.GetSurfaceCount(), 3u);
    EXPECT_EQ(manager.GetPreloadCount(), 2u);
    EXPECT_TRUE(used->IsValid());
    (void)unused;

    zq::core::CTimeManager::DestroyInstance();
    manager.UpdatePreloading();
    manager.UpdatePreloading();
    EXPECT_EQ(manager.GetPreloadCount(), 0u);
    EXPECT_TRUE(manager.GetItem("a")->GetSurface()->IsValid());
    EXPECT_TRUE(manager.GetItem("c")->GetSurface()->IsValid());
    zq::core::CTimeManager::DestroyInstance();
}

TEST_F(TextureManagerTest, LanguagePicturesAreShownWhole)
{
    zq::core::SetForcedLanguage("de");
    const std::string xml = ResourcesXml(
        "<surface path=\"p/atlas.png\" width=\"16\" height=\"8\"/><surface path=\"p/big_2!.png\" width=\"8\" "
        "height=\"8\"/><surface path=\"p/plain.png\" width=\"16\" height=\"8\"/>",
        "<group><image id=\"part\" path=\"p/atlas.png\"><part rect_w=\"8\" rect_h=\"4\"/></image>"
        "<image id=\"half\" path=\"p/big_2!.png\"><part rect_w=\"4\" rect_h=\"4\"/></image>"
        "<image id=\"plain\" path=\"p/plain.png\"><part rect_w=\"8\" rect_h=\"4\"/></image></group>");
    CTextureManager& manager =
        Build({{"p/atlas.png", zqtest::PNGFile(16, 8, zqtest::PatternPixels(16, 8))},
               {"!langs/de/p/atlas.png", zqtest::PNGFile(12, 6, zqtest::PatternPixels(12, 6))},
               {"p/big_2!.png", zqtest::PNGFile(8, 8, zqtest::PatternPixels(8, 8))},
               {"!langs/de/p/big_2!.png", zqtest::PNGFile(10, 6, zqtest::PatternPixels(10, 6))},
               {"p/plain.png", zqtest::PNGFile(16, 8, zqtest::PatternPixels(16, 8))}},
              xml);
    struct Case
    {
        const char* name;
        int width, height;     // frame size
        uint16_t surfaceWidth; // surface size
        UVRect rect;
        bool shared;
    };
    // A language picture with parts is shown whole at its own size, with full coordinates and its
    // own description. The half case's frame is 5 x 3, half of its 10 x 6 picture. plain has no
    // language file, so it keeps its 8 x 4 part of the 16 x 8 surface and its shared description.
    const Case cases[] = {
        {"part", 12, 6, 12, {0, 0, 1, 1}, false},
        {"half", 5, 3, 10, {0, 0, 1, 1}, false},
        {"plain", 8, 4, 16, {0, 0, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTexture* texture = manager.GetItem(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width);
        EXPECT_EQ(texture->GetHeight(), c.height);
        EXPECT_EQ(texture->GetSurface()->GetWidth(), c.surfaceWidth);
        EXPECT_EQ(texture->GetSurfaceRect(), c.rect);
        EXPECT_EQ(texture->EnumFrames(), 1u);
        EXPECT_EQ((texture->GetInfo()->flags & TextureInfo::FlagShared) != 0, c.shared);
        EXPECT_STREQ(manager.GetItemId(*texture), c.name);
        // The language's picture fits its surface.
        zqtest::LogCapture log;
        ASSERT_NE(texture->GetSurface()->GetDeviceTexture(), nullptr);
        // The language picture loads with no error, so its surface was made at the picture's size.
        EXPECT_FALSE(log.Contains("[3]")) << log.Content();
    }
}

TEST_F(TextureManagerTest, WithoutAllOnDemandOnlyOnDemandGroupsWaitForTheirFirstDraw)
{
    const std::string png = zqtest::PNGFile(2, 2, zqtest::PatternPixels(2, 2));
    // With all-on-demand off, only groups flagged load_on_demand are left unloaded at build time.
    CTextureManager::Instance().SetAllOnDemand(false);
    const std::string xml =
        ResourcesXml("<surface path=\"p/eager.png\"/><surface path=\"p/lazy.png\"/>",
                     "<group><image id=\"eager\" path=\"p/eager.png\"/></group>"
                     "<group flags=\"load_on_demand\"><image id=\"lazy\" path=\"p/lazy.png\"/></group>");
    CTextureManager& manager = Build({{"p/eager.png", png}, {"p/lazy.png", png}}, xml);
    CSurface* eager = manager.GetItem("eager")->GetSurface();
    CSurface* lazy = manager.GetItem("lazy")->GetSurface();
    ASSERT_TRUE(eager->IsValid());
    EXPECT_EQ(eager->GetFlags(), 0);
    EXPECT_EQ(DevicePixels(*eager), zqtest::PatternPixels(2, 2));
    EXPECT_FALSE(lazy->IsValid());
    EXPECT_EQ(lazy->GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    // The eager surface is not on demand, so unloading all on-demand surfaces leaves it loaded.
    manager.UnloadAllOnDemandSurfaces();
    EXPECT_TRUE(eager->IsValid());
}

TEST_F(TextureManagerTest, SurfacesAreFoundByTheirTextureAndKeptWhileUsed)
{
    CTextureManager& manager = CTextureManager::Instance();
    CSurface* a = manager.CreateSurface(2, 2);
    CSurface* b = manager.CreateSurface(4, 4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(manager.FindSurfaceByTexture(b->GetTexture()), b);
    EXPECT_EQ(manager.FindSurfaceByTexture(nullptr), nullptr);
    // b was created last, so it sits at the tail of the use list.
    EXPECT_EQ(manager.GetLruTail(), b); // every surface with a texture counts as drawn

    CTexture handle(a);
    // The handle keeps a, so only b is removed. The used bytes drop to a's 2 x 2 x 4 = 16.
    manager.RemoveUnusedSurfaces();
    EXPECT_EQ(manager.GetSurfaceCount(), 1u);
    EXPECT_TRUE(a->IsValid());
    EXPECT_EQ(manager.GetUsedBytes(), 16u);
    EXPECT_EQ(manager.FindSurfaceByTexture(a->GetTexture()), a);
}
