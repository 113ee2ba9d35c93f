/*
 * Tests CSurface and CTexture on the recording device fixture: which format codes make textures
 * and how many bytes the texture manager charges for them, copying pixels between the CPU buffer
 * and the device texture, reading back each format, reporting failed uploads, ordering drawn
 * surfaces in the least-recently-used list by g_CurrentTime, loading on-demand surfaces, and
 * counting CTexture handles. DevicePixels reads level 0 of a surface's texture through the
 * recording device. LruOrder walks the manager's list from its head through GetNext. TearDown puts
 * the global clock back to 0, because the list tests change it.
 */
#include "GraphicsTestSupport.h"

#include "engine/core/TimeManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

#include <cstring>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;

namespace {

class SurfaceTest : public zqtest::RecordingDeviceTest {
protected:
    void TearDown() override
    {
        // g_CurrentTime is global, and surfaces compare their last use against it, so it must not
        // carry over into other tests.
        zq::core::g_CurrentTime = 0;
        zqtest::RecordingDeviceTest::TearDown();
    }

    static std::vector<uint32_t> DevicePixels(const CSurface& surface)
    {
        CGfxSurface* level = nullptr;
        EXPECT_EQ(surface.GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
        std::vector<uint32_t> pixels;
        EXPECT_EQ(Device().ReadSurfacePixels(level, pixels), D3D_OK);
        // GetSurfaceLevel hands out a reference, and it is released once the pixels are read.
        level->Release();
        return pixels;
    }

    static std::vector<CSurface*> LruOrder()
    {
        std::vector<CSurface*> order;
        // The list is walked from head (least recently used) to tail through the surfaces' own
        // links.
        for (CSurface* s = CTextureManager::Instance().GetLruHead(); s; s = s->GetNext())
            order.push_back(s);
        return order;
    }
};

} // namespace

TEST_F(SurfaceTest, FormatCodesMakeTheirTexturesAndChargeTheirBytes)
{
    struct Case {
        uint8_t code;
        bool created;
        uint32_t bytes; // of an 8 x 8 surface
    };
    // Bytes of an 8 x 8 surface divided by its 64 pixels give the per-pixel size: 256 is 4 bytes,
    // 128 is 2, 64 is 1 and 32 is half a byte. Every other code makes no texture and is charged
    // nothing.
    const Case cases[] = {
        {0, false, 0},  {1, true, 256},  {2, false, 0},  {3, true, 128},  {4, false, 0},  {5, true, 128},
        {6, true, 128}, {7, false, 0},   {8, false, 0},  {9, false, 0},   {10, false, 0}, {11, true, 32},
        {12, false, 0}, {13, true, 64},  {14, false, 0}, {15, true, 64},  {16, false, 0}, {255, false, 0},
    };
    CTextureManager& manager = CTextureManager::Instance();
    for (const Case& c : cases) {
        zqtest::LogCapture log;
        // The surface lives only for one case, and Release must return its charge so that
        // GetUsedBytes starts each case at 0.
        CSurface surface(8, 8, 0);
        surface.SetFormat(c.code);
        EXPECT_EQ(surface.CreateTexture(), c.created) << int(c.code);
        EXPECT_EQ(surface.IsValid(), c.created);
        EXPECT_EQ(surface.GetByteSize(), c.bytes);
        EXPECT_EQ(manager.GetUsedBytes(), c.bytes);
        // Only refused codes log the message, and it carries the decimal code.
        EXPECT_EQ(log.Contains("[texman][3]: unknown format for windows texture: " + std::to_string(c.code)),
                  !c.created)
            << int(c.code);
        surface.Release();
        EXPECT_EQ(manager.GetUsedBytes(), 0u);
    }
}

TEST_F(SurfaceTest, BufferRoundTrip)
{
    CSurface* surface = CTextureManager::Instance().CreateSurface(3, 2);
    ASSERT_NE(surface, nullptr);
    CTexture texture(surface);
    texture.CreateBuffer();
    // The pixels cover opaque, partly transparent and fully transparent alpha. The round trip must
    // give them back with no change to any channel.
    const std::vector<uint32_t> pixels = {0xFF000001, 0x80000002, 0x00000003, 0xFFABCDEF, 0x12345678, 0xFFFFFFFF};
    std::memcpy(surface->GetBuffer(), pixels.data(), pixels.size() * 4);
    EXPECT_TRUE(texture.CommitBits());
    EXPECT_EQ(DevicePixels(*surface), pixels);

    // Without a buffer, neither direction of copy can run. A buffer made afresh starts at 0, and
    // LoadBuffer fills it from the device.
    texture.DropBuffer();
    EXPECT_FALSE(texture.CommitBits());
    EXPECT_FALSE(texture.LoadBuffer());
    texture.CreateBuffer();
    EXPECT_EQ(surface->GetBuffer()[0], 0u);
    EXPECT_TRUE(texture.LoadBuffer());
    EXPECT_EQ(std::vector<uint32_t>(surface->GetBuffer(), surface->GetBuffer() + 6), pixels);
    // (2, 1) is the last pixel of the 3 x 2 surface.
    EXPECT_EQ(*texture.Pixel(2, 1, -1), 0xFFFFFFFFu);

    // Another size is refused and changes nothing.
    const uint32_t other[4] = {1, 2, 3, 4};
    // A 2 x 2 source does not match the 3 x 2 surface, so it is refused before anything is
    // written.
    EXPECT_FALSE(surface->CopyBits(other, 2, 2));
    EXPECT_EQ(DevicePixels(*surface), pixels);
}

TEST_F(SurfaceTest, ReadBackOfEveryFormatStaysInsideTheLockedRows)
{
    struct Case {
        uint8_t code;
        uint16_t w, h;
        std::vector<uint8_t> bytes; // the level in the format, packed
        std::vector<uint32_t> first; // the first pixels read back
    };
    // Each case writes packed bytes in the format with CopyBits and expands them into the 32-bit
    // buffer with LoadBuffer. The 4 x 4 case of code 11 takes 8 bytes, half a byte per pixel, in
    // line with the byte sizes above.
    const Case cases[] = {
        {5, 2, 1, {0x00, 0xF8, 0x10, 0x84}, {0xFFFF0000, 0xFF848284}},
        {3, 2, 1, {0xC4, 0xF8, 0x00, 0x70}, {0xFF88CC44, 0x77000000}},
        {6, 2, 1, {0xFF, 0x7F, 0x21, 0x84}, {0x00FFFFFF, 0xFF080808}},
        {11, 4, 4, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0xFF, 0x55}, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        CSurface surface(c.w, c.h, 0);
        surface.SetFormat(c.code);
        ASSERT_TRUE(surface.CreateTexture());
        ASSERT_TRUE(surface.CopyBits(c.bytes.data(), c.w, c.h));
        ASSERT_TRUE(surface.CreateBuffer());
        ASSERT_TRUE(surface.LoadBuffer());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(surface.GetBuffer()[i], c.first[i]) << i;
        // The whole buffer must equal the device's own read back, so every one of the w * h pixels
        // was converted from its own row of the locked level.
        EXPECT_EQ(DevicePixels(surface), std::vector<uint32_t>(surface.GetBuffer(),
                                                               surface.GetBuffer() + size_t(c.w) * c.h));
    }
}

TEST_F(SurfaceTest, UploadsThatCannotBeDoneReportFalse)
{
    zqtest::LogCapture log;
    const uint32_t pixels[4] = {1, 2, 3, 4};

    // 32-bit pixels are not 16-bit ones.
    CSurface rgb16(2, 2, 0);
    rgb16.SetFormat(5);
    ASSERT_TRUE(rgb16.CreateTexture());
    // Format 5 holds 2 bytes per pixel, so Upload of 32-bit pixels is refused and logged.
    EXPECT_FALSE(rgb16.Upload(pixels));
    EXPECT_TRUE(log.Contains("[texman][3]: 32-bit pixels cannot be uploaded into a surface of format 5"));
    // A format changed after the texture was made does not describe it.
    rgb16.SetFormat(1);
    // The texture was made for format 5, and the surface now says 1. CopyBits checks the two
    // against each other and refuses.
    EXPECT_FALSE(rgb16.CopyBits(pixels, 2, 2));
    EXPECT_TRUE(log.Contains("surface format 1 does not match its texture, upload refused"));

    CSurface* surface = CTextureManager::Instance().CreateSurface(2, 2);
    ASSERT_NE(surface, nullptr);
    // Without a count the failure is injected once: the next Upload fails at the unlock instead,
    // and the one after it succeeds.
    Device().InjectFailure(GfxCall::LockRect, D3DERR_INVALIDCALL);
    EXPECT_FALSE(surface->Upload(pixels));
    // The failing result code is logged in hexadecimal.
    EXPECT_TRUE(log.Contains("[graphics][3]: LockRect failed, result: 8876086c"));
    Device().InjectFailure(GfxCall::UnlockRect, D3DERR_INVALIDCALL);
    EXPECT_FALSE(surface->Upload(pixels));
    EXPECT_TRUE(log.Contains("[graphics][3]: UnlockRect failed, result: 8876086c"));
    // The failed unlock left the level locked.
    ASSERT_EQ(surface->GetTexture()->UnlockRect(0), D3D_OK);
    EXPECT_TRUE(surface->Upload(pixels));
    EXPECT_EQ(DevicePixels(*surface), std::vector<uint32_t>(pixels, pixels + 4));
}

TEST_F(SurfaceTest, DrawnSurfacesMoveToTheEndOfTheLeastRecentlyUsedList)
{
    CTextureManager& manager = CTextureManager::Instance();
    CSurface* a = manager.CreateSurface(2, 2);
    CSurface* b = manager.CreateSurface(2, 2);
    CSurface* c = manager.CreateSurface(2, 2);
    struct Step {
        int32_t time;
        CSurface* drawn;
        std::vector<CSurface*> order;
    };
    // A draw (GetDeviceTexture) stamps the current time and moves the surface to the tail only
    // when its last use was at an earlier time. So step 4 leaves a at the head, while step 5 at
    // time 2 moves it. Surfaces join the list at their first draw.
    const Step steps[] = {
        {1, a, {a}},
        {1, b, {a, b}},
        {1, c, {a, b, c}},
        {1, a, {a, b, c}}, // already touched at this time
        {2, a, {b, c, a}},
        {2, a, {b, c, a}}, // the tail stays
        {3, c, {b, a, c}}, // from the middle
        {4, b, {a, c, b}}, // from the head
    };
    for (const Step& s : steps) {
        zq::core::g_CurrentTime = s.time;
        EXPECT_NE(s.drawn->GetDeviceTexture(), nullptr);
        EXPECT_EQ(s.drawn->GetLastUseTime(), uint32_t(s.time));
        EXPECT_EQ(LruOrder(), s.order);
    }
    // Final order a, c, b, so c's previous is a. Release unlinks c, joins its neighbours and
    // clears c's own links.
    EXPECT_EQ(c->GetPrevious(), a);
    c->Release();
    EXPECT_EQ(LruOrder(), (std::vector<CSurface*>{a, b}));
    EXPECT_EQ(c->GetNext(), nullptr);
    EXPECT_EQ(c->GetPrevious(), nullptr);
    // Unload takes a out of the list and marks it as unloaded.
    a->Unload();
    EXPECT_EQ(LruOrder(), std::vector<CSurface*>{b});
    EXPECT_TRUE(a->GetFlags() & CSurface::FlagUnloaded);

    // Without a texture a surface has nothing to evict and stays out of the list.
    CSurface noFormat(2, 2, 0);
    // Code 0 makes no texture, as the format test shows.
    noFormat.SetFormat(0);
    EXPECT_EQ(noFormat.GetDeviceTexture(), nullptr);
    EXPECT_FALSE(manager.IsInLru(noFormat));
}

TEST_F(SurfaceTest, OnDemandSurfacesLoadAtTheirFirstDraw)
{
    zqtest::LogCapture log;
    CTextureManager& manager = CTextureManager::Instance();
    zq::core::g_CurrentTime = 7;

    // The first draw of an unloaded on-demand surface creates its texture, clears FlagUnloaded,
    // joins the list and charges 2 * 2 * 4 = 16 bytes, even though IsValid was false before it.
    CSurface surface(2, 2, CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    EXPECT_FALSE(surface.IsValid());
    CGfxTexture* texture = surface.GetDeviceTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(surface.GetFlags(), CSurface::FlagOnDemand);
    EXPECT_TRUE(manager.IsInLru(surface));
    EXPECT_EQ(manager.GetUsedBytes(), 16u);

    // A buffer made for it is what it loads from after an unload... until the unload frees it.
    ASSERT_TRUE(surface.CreateBuffer());
    surface.GetBuffer()[3] = 0xFF00FF00;
    EXPECT_TRUE(surface.CommitBits());
    // Unload frees the buffer and the charge. The next draw makes a blank texture, so pixel 3
    // reads 0 and not the committed green.
    surface.Unload();
    EXPECT_EQ(surface.GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    EXPECT_EQ(surface.GetBuffer(), nullptr);
    EXPECT_EQ(manager.GetUsedBytes(), 0u);
    ASSERT_NE(surface.GetDeviceTexture(), nullptr);
    EXPECT_EQ(DevicePixels(surface)[3], 0u);

    // A declared picture: its texture is made and stays blank while the file cannot be read.
    SurfaceRecord record;
    record.path = "pictures/room!nearest.png";
    CSurface declared(4, 4, CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    // A surface with a record tries to load the file at its first draw. When loading fails, it
    // logs and still returns a blank texture.
    declared.SetRecord(&record);
    EXPECT_NE(declared.GetDeviceTexture(), nullptr);
    EXPECT_TRUE(log.Contains("[texman][3]: Cannot load surface data with imagelib: \"pictures/room!nearest.png\""));

    // A texture that cannot be made: logged, nothing listed, tried again at the next draw.
    CSurface failing(4, 4, CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    // One injected failure: the first draw gets null, logs the device error and the manager's
    // error, and stays out of the list. The next draw creates the texture.
    Device().InjectFailure(GfxCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(failing.GetDeviceTexture(), nullptr);
    EXPECT_TRUE(log.Contains("[graphics][3]: Create texture failed, result: 8876017c"));
    EXPECT_TRUE(log.Contains("[texman][3]: Can't create surface"));
    EXPECT_FALSE(manager.IsInLru(failing));
    EXPECT_NE(failing.GetDeviceTexture(), nullptr);
}

TEST_F(SurfaceTest, UseCountsFollowTheHandles)
{
    CSurface surface(2, 2, 0);
    {
        CTexture a(&surface);
        // One handle plus five copies gives 6 uses. Leaving the scope destroys all of them and
        // brings the count back to 0.
        std::vector<CTexture> copies(5, a);
        EXPECT_EQ(surface.GetUseCount(), 6u);
    }
    EXPECT_EQ(surface.GetUseCount(), 0u);
    // RemoveRef at 0 leaves 0, so unsigned wrap-around cannot happen.
    surface.RemoveRef(); // never below zero
    EXPECT_EQ(surface.GetUseCount(), 0u);
}
