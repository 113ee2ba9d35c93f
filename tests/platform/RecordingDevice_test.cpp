/*
 * Tests the recording graphics backend through the same CGfxDriver and CGfxDevice calls the
 * renderer makes. The fixture resets the shared recording setup, creates a Recording driver and
 * makes one device from it. The device writes a text line for each call, and a copy of each draw's
 * vertices, to the log held by Setup(), and the tests compare those lines. Other tests check which
 * calls the device refuses, how locked texture bytes become ARGB on unlock, how device loss and
 * reset proceed, how references keep textures alive, render-target viewports, event queries,
 * injected failures and display-mode listing.
 */
#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDevice.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zq::platform::gfx;

namespace {

class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setup is shared state on CRecordingDriver, so it is cleared before the driver is
        // made and again in TearDown; otherwise what one test put into it would reach the next.
        CRecordingDriver::ResetSetup();
        m_Driver = CGfxDriver::Create(Backend::Recording);
        PresentParameters params;
        // Default PresentParameters and no window are enough for the recording device.
        ASSERT_EQ(m_Driver->CreateDevice(nullptr, params, m_Device), D3D_OK);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override { CRecordingDriver::ResetSetup(); }

    // Every call the device makes is read back through the log that the setup holds.
    CCallLog& Log() { return *CRecordingDriver::Setup().log; }
    // The downcast holds because SetUp asked for Backend::Recording. It reaches counters the
    // CGfxDevice interface lacks, such as uploads, contexts and texture objects.
    CRecordingDevice& Recording() { return static_cast<CRecordingDevice&>(*m_Device); }

    CGfxTexture* MakeTexture(uint32_t w, uint32_t h, Format format, uint32_t usage = 0,
                             Pool pool = D3DPOOL_MANAGED)
    {
        // Makes a single level. A failed creation is reported by the EXPECT, and the pointer
        // returned is then null unless CreateTexture wrote to it.
        CGfxTexture* t = nullptr;
        EXPECT_EQ(m_Device->CreateTexture(w, h, 1, usage, format, pool, &t), D3D_OK);
        return t;
    }

    // Writes bytes into level 0 through a lock, as texture loading does.
    void Fill(CGfxTexture* t, const void* bytes, size_t size)
    {
        // DISCARD matches how texture loading locks. The unlock is the step that converts and
        // uploads the bytes, as LockedBytesAreConvertedOnUnlock shows.
        LockedRect locked;
        ASSERT_EQ(t->LockRect(0, &locked, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(locked.bits, bytes, size);
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    }

    std::vector<uint32_t> Pixels(CGfxTexture* t)
    {
        CGfxSurface* s = nullptr;
        // GetSurfaceLevel adds a reference to the surface, which is released once the pixels are
        // read. ReadSurfacePixels returns the level as 32-bit ARGB whatever the texture's format.
        EXPECT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
        std::vector<uint32_t> px;
        EXPECT_EQ(m_Device->ReadSurfacePixels(s, px), D3D_OK);
        s->Release();
        return px;
    }

    std::unique_ptr<CGfxDriver> m_Driver;
    std::unique_ptr<CGfxDevice> m_Device;
};

} // namespace

TEST_F(RecordingDeviceTest, RecordsEveryCallInOrder)
{
    CGfxTexture* t = MakeTexture(4, 2, D3DFMT_A8R8G8B8);
    // Two triangles in a list take six vertices; vertex 4 carries values that must survive into
    // the recorded draw.
    PretransformedVertex v[6];
    v[4].diffuse = 0x80FF0000;
    v[4].u = 0.25f;
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_Device->SetTexture(0, t);
    m_Device->SetFVF(kVertexFvf);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(PretransformedVertex));
    m_Device->SetTexture(0, nullptr);
    m_Device->EndScene();
    m_Device->Present();
    t->Release();

    // Each line holds the call's arguments, and the first texture made is named tex1. Its Release
    // at the end drops the last reference, since the stage was unbound first, and so appears as
    // DestroyTexture tex1.
    const std::vector<std::string> expected = {
        "CreateDevice 0 0 1",
        "CreateTexture 4 2 1 0 15 1 tex1",
        "BeginScene",
        "Clear 0 1 ff000000",
        "SetRenderState 27 1",
        "SetTextureStageState 0 1 4",
        "SetSamplerState 0 5 2",
        "SetTexture 0 tex1",
        "SetFVF 1c4",
        "DrawPrimitiveUP 4 2",
        "SetTexture 0 null",
        "EndScene",
        "Present",
        "DestroyTexture tex1",
    };
    EXPECT_EQ(Log().Lines(), expected);
    // Draws keeps a copy of each draw's vertices, so the values checked here are those v held at
    // the time of the call.
    ASSERT_EQ(Log().Draws().size(), 1u);
    const CCallLog::Draw& draw = Log().Draws()[0];
    EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
    ASSERT_EQ(draw.vertices.size(), 6u);
    EXPECT_EQ(draw.vertices[4].diffuse, 0x80FF0000u);
    EXPECT_EQ(draw.vertices[4].u, 0.25f);
}

TEST_F(RecordingDeviceTest, RefusesCallsOutsideTheirRules)
{
    PretransformedVertex v[3];
    const uint32_t stride = sizeof(PretransformedVertex);
    // Drawing needs a scene, the one vertex format, its stride and a known primitive type.
    m_Device->SetFVF(kVertexFvf);
    // Drawing before BeginScene is refused even with the right format and stride.
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, stride), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_Device->BeginScene(), D3DERR_INVALIDCALL);
    // A stride of 28 differs from sizeof(PretransformedVertex) and is refused, as are primitive
    // type 9 and a count of 0x7FFFFFFF primitives.
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 28), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(9, 1, v, stride), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x7FFFFFFF, v, stride), D3DERR_INVALIDCALL);
    // Any FVF other than kVertexFvf makes the draw fail until kVertexFvf is set again.
    m_Device->SetFVF(0x142);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, stride), D3DERR_INVALIDCALL);
    m_Device->SetFVF(kVertexFvf);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, stride), D3D_OK);
    EXPECT_EQ(m_Device->EndScene(), D3D_OK);
    // A second EndScene without a BeginScene is refused, as the second BeginScene was.
    EXPECT_EQ(m_Device->EndScene(), D3DERR_INVALIDCALL);

    // States outside the managed stages and samplers.
    EXPECT_EQ(m_Device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    // Stage 2 is refused for stage states and textures, while stages 0 and 1 are used elsewhere in
    // this file; sampler state 14 and render state 256 fall outside the managed ranges.
    EXPECT_EQ(m_Device->SetSamplerState(0, 14, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetRenderState(256, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetTexture(2, nullptr), D3DERR_INVALIDCALL);
    // There is no depth buffer to clear.
    EXPECT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
              D3DERR_INVALIDCALL);
    // The failure is in the log line.
    EXPECT_EQ(Log().Filter("Clear").back(), "Clear 0 3 00000000 = 8876086c");
}

TEST_F(RecordingDeviceTest, TextureCreationRules)
{
    struct Case
    {
        uint32_t w, h, levels, usage;
        Format format;
        Pool pool;
        Result expected;
    };
    // Each case gives the arguments and the result CreateTexture must return; only the successful
    // cases are checked further, against the level's description.
    const Case cases[] = {
        {64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {3, 5, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, D3D_OK},
        {3, 5, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3D_OK},
        {3, 5, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, D3D_OK},
        {8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3D_OK},
        {8, 4, 1, 0, D3DFMT_DXT3, D3DPOOL_MANAGED, D3D_OK},
        {8, 4, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, D3D_OK},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
        // DXT levels are whole blocks.
        {6, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {8, 2, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        // Formats without a texture here (X1R5G5B5, L8, unknown).
        {8, 8, 1, 0, 24, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {8, 8, 1, 0, 50, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {8, 8, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        // Render targets are 32-bit and in the default pool.
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        // Sizes and levels.
        {0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {kMaxTextureSize + 1, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {16, 16, 1, 0, D3DFMT_A8R8G8B8, 2, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // The pointer starts non-null so that a failed creation can be seen to set it to nullptr.
        CGfxTexture* t = reinterpret_cast<CGfxTexture*>(1);
        EXPECT_EQ(m_Device->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &t), c.expected)
            << c.w << "x" << c.h << " format " << c.format;
        if (c.expected == D3D_OK) {
            ASSERT_NE(t, nullptr);
            SurfaceDesc desc;
            ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
            EXPECT_EQ(desc.format, c.format);
            EXPECT_EQ(desc.width, c.w);
            EXPECT_EQ(desc.height, c.h);
            t->Release();
        } else {
            EXPECT_EQ(t, nullptr);
        }
    }
    // Every successful case released its texture, so none may be left alive.
    EXPECT_EQ(m_Device->GetLiveTextureCount(), 0u);
}

TEST_F(RecordingDeviceTest, LockedBytesAreConvertedOnUnlock)
{
    struct Case
    {
        Format format;
        uint32_t w, h;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> pixels;
    };
    // Bytes are listed little-endian, as they sit in memory: 56 34 12 80 reads as 0x80123456, and
    // C4 F8 reads as 0xF8C4, which widens to 0xFF88CC44. The DXT1 case has no expected vector; two
    // of its decoded pixels are checked instead.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 2, 1, {0x56, 0x34, 0x12, 0x80, 0, 0, 0, 0}, {0x80123456, 0}},
        {D3DFMT_A4R4G4B4, 2, 1, {0xC4, 0xF8, 0x00, 0x70}, {0xFF88CC44, 0x77000000}},
        {D3DFMT_R5G6B5, 2, 1, {0x00, 0xF8, 0x10, 0x84}, {0xFFFF0000, 0xFF848284}},
        {D3DFMT_A1R5G5B5, 2, 1, {0xFF, 0x7F, 0x21, 0x84}, {0x00FFFFFF, 0xFF080808}},
        {D3DFMT_DXT1, 4, 4, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0xFF, 0x55}, {}},
    };
    for (const Case& c : cases) {
        CGfxTexture* t = MakeTexture(c.w, c.h, c.format);
        ASSERT_NE(t, nullptr);
        const uint32_t uploads = Recording().GetUploadCount();
        LockedRect locked;
        ASSERT_EQ(t->LockRect(0, &locked, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), D3D_OK);
        // The pitch is one row of the level in its own format: 2 pixels of 4 bytes give 8, 2
        // pixels of 2 bytes give 4, and a 4-wide DXT1 level is a single 8-byte block.
        EXPECT_EQ(locked.pitch,
                  c.format == D3DFMT_DXT1 ? 8 : int32_t(c.w * (c.format == D3DFMT_A8R8G8B8 ? 4 : 2)));
        // A second lock while locked is refused.
        LockedRect again;
        EXPECT_EQ(t->LockRect(0, &again, 0), D3DERR_INVALIDCALL);
        std::memcpy(locked.bits, c.bytes.data(), c.bytes.size());
        // Only the first unlock counts: it uploads once, and a second unlock without a lock is
        // refused.
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
        EXPECT_EQ(Recording().GetUploadCount(), uploads + 1);

        const std::vector<uint32_t> px = Pixels(t);
        // For DXT1 only two decoded pixels are checked: index 2 and the last one of the 4x4 block.
        if (c.format == D3DFMT_DXT1) {
            EXPECT_EQ(px[2], 0xFFAA0055u);
            EXPECT_EQ(px[15], 0xFF0000FFu);
        } else {
            EXPECT_EQ(px, c.pixels) << "format " << c.format;
        }
        // A read-only lock hands back the same bytes and sends nothing.
        ASSERT_EQ(t->LockRect(0, &locked, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(locked.bits, c.bytes.data(), c.bytes.size()), 0);
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        // The read-only lock sent no upload, so the count is still the one left by the unlock
        // above.
        EXPECT_EQ(Recording().GetUploadCount(), uploads + 1);
        t->Release();
    }
}

TEST_F(RecordingDeviceTest, LostForSomeTestsThenResettable)
{
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Loss with false keeps the context, as the single context counted at the end shows. The log
    // checked below shows two TestCooperativeLevel calls answering with the loss code before the
    // next two answer with the not-reset code.
    m_Device->SimulateDeviceLoss(2, false);
    PresentParameters params;

    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Still lost: no reset yet, drawing succeeds without effect, presenting reports the loss.
    EXPECT_EQ(m_Device->Reset(params), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(m_Device->EndScene(), D3D_OK);
    EXPECT_EQ(m_Device->Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    // Once the device is only waiting for a reset, Reset succeeds and takes the new back buffer
    // size.
    ASSERT_EQ(m_Device->Reset(params), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_Device->Present(), D3D_OK);
    EXPECT_EQ(m_Device->GetBackBufferWidth(), 800u);
    // A reset brings every state back to its default.
    uint32_t blend = 7;
    ASSERT_EQ(m_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend), D3D_OK);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(Recording().GetContextCount(), 1u);
    // Failing calls end their line with = and the result in hex; the one successful call has no
    // suffix.
    EXPECT_EQ(Log().Filter("TestCooperativeLevel"),
              (std::vector<std::string>{"TestCooperativeLevel = 88760868", "TestCooperativeLevel = 88760868",
                                        "TestCooperativeLevel = 88760869", "TestCooperativeLevel = 88760869",
                                        "TestCooperativeLevel"}));
}

TEST_F(RecordingDeviceTest, ResetRefusedWhileRenderTargetsOrBackBufferAreHeld)
{
    // A render-target texture in the default pool and the back buffer surface are both held when
    // Reset is first tried.
    CGfxTexture* target = MakeTexture(16, 16, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    CGfxSurface* back = nullptr;
    ASSERT_EQ(m_Device->GetBackBuffer(0, &back), D3D_OK);
    CGfxSurface* rt = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &rt), D3D_OK);
    ASSERT_EQ(m_Device->SetRenderTarget(0, rt), D3D_OK);
    rt->Release();

    PresentParameters params;
    // Reset is refused while the render-target texture exists, and refused again after its release
    // while the back buffer surface is still held; releasing that last one lets Reset through.
    EXPECT_EQ(m_Device->Reset(params), D3DERR_INVALIDCALL);
    // The refused reset leaves the device waiting for one.
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    EXPECT_EQ(m_Device->Reset(params), D3DERR_INVALIDCALL); // the back buffer is still held
    back->Release();
    EXPECT_EQ(m_Device->Reset(params), D3D_OK);
    // After the accepted reset no textures remain alive, the render target among them.
    EXPECT_EQ(m_Device->GetLiveTextureCount(), 0u);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RecordingDeviceTest, FullLossRebuildsEveryTextureFromItsShadow)
{
    CGfxTexture* argb = MakeTexture(2, 1, D3DFMT_A8R8G8B8);
    CGfxTexture* rgb16 = MakeTexture(2, 1, D3DFMT_R5G6B5);
    const uint32_t argbBytes[2] = {0x80123456, 0xFF00FF00};
    const uint16_t rgbBytes[2] = {0xF800, 0x8410};
    Fill(argb, argbBytes, sizeof(argbBytes));
    Fill(rgb16, rgbBytes, sizeof(rgbBytes));
    const uint32_t objects = Recording().GetTextureObjectCount();

    // Loss with true takes the context as well: after Reset there are two contexts, and one new
    // texture object for each of the two textures.
    m_Device->SimulateDeviceLoss(0, true);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(m_Device->Reset(PresentParameters()), D3D_OK);

    EXPECT_EQ(Recording().GetContextCount(), 2u);
    EXPECT_EQ(Recording().GetTextureObjectCount(), objects + 2);
    // The pixels are rebuilt from the bytes kept for each texture, so the 565 texture still
    // converts 0xF800 to 0xFFFF0000 and 0x8410 to 0xFF848284.
    EXPECT_EQ(Pixels(argb), (std::vector<uint32_t>{0x80123456, 0xFF00FF00}));
    EXPECT_EQ(Pixels(rgb16), (std::vector<uint32_t>{0xFFFF0000, 0xFF848284}));
    // The bytes in the texture's own format come back from a lock unchanged.
    LockedRect locked;
    ASSERT_EQ(rgb16->LockRect(0, &locked, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(locked.bits, rgbBytes, sizeof(rgbBytes)), 0);
    rgb16->UnlockRect(0);
    argb->Release();
    rgb16->Release();
}

TEST_F(RecordingDeviceTest, BoundTexturesOutliveTheirOwnersRelease)
{
    CGfxTexture* t = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
    // Binding adds the device's own reference, so the owner's Release returns 1 and the texture
    // stays alive and bound.
    ASSERT_EQ(m_Device->SetTexture(0, t), D3D_OK);
    EXPECT_EQ(t->Release(), 1u); // the device's reference
    EXPECT_EQ(m_Device->GetLiveTextureCount(), 1u);
    EXPECT_EQ(m_Device->GetTexture(0), t);
    EXPECT_TRUE(Log().Filter("DestroyTexture").empty());
    // Unbinding drops the last reference, which destroys the texture and logs its destruction.
    ASSERT_EQ(m_Device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(m_Device->GetLiveTextureCount(), 0u);
    EXPECT_EQ(Log().Filter("DestroyTexture"), std::vector<std::string>{"DestroyTexture tex1"});
}

TEST_F(RecordingDeviceTest, TexturesOutlivingTheirDeviceKeepTheirPixels)
{
    CGfxTexture* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8);
    // Stage 1 holds a reference when the device is destroyed. Afterwards the texture has no device
    // and a count of 1, so the device gave up its binding reference as it went.
    ASSERT_EQ(m_Device->SetTexture(1, t), D3D_OK);
    const uint32_t bytes[2] = {1, 2};
    Fill(t, bytes, sizeof(bytes));
    m_Device.reset();
    EXPECT_EQ(t->GetDevice(), nullptr);
    EXPECT_EQ(t->GetRefCount(), 1u);
    LockedRect locked;
    // A lock still works without the device and returns the bytes that Fill wrote.
    ASSERT_EQ(t->LockRect(0, &locked, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[1], 2u);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    t->Release();
}

TEST_F(RecordingDeviceTest, RenderTargetsSwitchTheViewport)
{
    CGfxTexture* target = MakeTexture(32, 16, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    CGfxTexture* plain = MakeTexture(32, 16, D3DFMT_A8R8G8B8);
    CGfxSurface* rt = nullptr;
    CGfxSurface* notRt = nullptr;
    target->GetSurfaceLevel(0, &rt);
    plain->GetSurfaceLevel(0, &notRt);
    // Only a render-target surface is accepted: a plain texture's surface and null are both
    // refused.
    EXPECT_EQ(m_Device->SetRenderTarget(0, notRt), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_Device->SetRenderTarget(0, rt), D3D_OK);
    Viewport view;
    // Setting a target sets the viewport to that target's size, 32 by 16.
    m_Device->GetViewport(&view);
    EXPECT_EQ(view.width, 32u);
    EXPECT_EQ(view.height, 16u);
    // A viewport must lie inside the target.
    view.width = 33;
    EXPECT_EQ(m_Device->SetViewport(view), D3DERR_INVALIDCALL);

    CGfxSurface* current = nullptr;
    // GetRenderTarget hands out a reference to the bound surface, which the caller releases.
    ASSERT_EQ(m_Device->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, rt);
    current->Release();

    CGfxSurface* back = nullptr;
    m_Device->GetBackBuffer(0, &back);
    // Going back to the back buffer sets the viewport to the back buffer's size.
    ASSERT_EQ(m_Device->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    m_Device->GetViewport(&view);
    EXPECT_EQ(view.width, 1024u); // the recording window's drawable size
    EXPECT_EQ(view.height, 768u);
    rt->Release();
    notRt->Release();
    target->Release();
    plain->Release();
}

TEST_F(RecordingDeviceTest, EventQueryAnswersPendingUntilDone)
{
    // After Issue, two polls answer S_FALSE before the third answers D3D_OK and writes 1 to done.
    Recording().SetQueryPendingPolls(2);
    // With a null out pointer the call only reports whether the type is supported: the event query
    // is, type 4 is not.
    EXPECT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);
    EXPECT_EQ(m_Device->CreateQuery(4 /* occlusion */, nullptr), D3DERR_NOTAVAILABLE);
    CGfxQuery* query = nullptr;
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    // GetData before any Issue answers D3D_OK without giving data.
    EXPECT_EQ(query->GetData(nullptr, 0, D3DGETDATA_FLUSH), D3D_OK); // nothing issued yet
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    uint32_t done = 0;
    EXPECT_EQ(query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), D3D_OK);
    EXPECT_EQ(done, 1u);
    // Once the device is lost, GetData reports the loss.
    m_Device->SimulateDeviceLoss(1, false);
    EXPECT_EQ(query->GetData(nullptr, 0, D3DGETDATA_FLUSH), D3DERR_DEVICELOST);
    query->Release();
}

TEST_F(RecordingDeviceTest, InjectedFailuresHitTheNamedCallsOnly)
{
    // BeginScene fails once and LockRect fails twice, after which each call succeeds again; the
    // failed BeginScene leaves the device outside a scene.
    m_Device->InjectFailure(GfxCall::BeginScene, D3DERR_DRIVERINTERNALERROR);
    m_Device->InjectFailure(GfxCall::LockRect, D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(m_Device->BeginScene(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_FALSE(m_Device->IsInScene());
    EXPECT_EQ(m_Device->BeginScene(), D3D_OK);

    CGfxTexture* t = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
    LockedRect locked;
    EXPECT_EQ(t->LockRect(0, &locked, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(0, &locked, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(0, &locked, 0), D3D_OK);
    t->UnlockRect(0);
    t->Release();

    // The driver's injected failure hits only the next CreateDevice, which leaves the out pointer
    // null.
    m_Driver->InjectCreateDeviceFailure(D3DERR_NOTAVAILABLE);
    std::unique_ptr<CGfxDevice> other;
    EXPECT_EQ(m_Driver->CreateDevice(nullptr, PresentParameters(), other), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(m_Driver->CreateDevice(nullptr, PresentParameters(), other), D3D_OK);
}

TEST(RecordingDriver, DisplayModesWithoutSizeAreLeftOut)
{
    CRecordingDriver::ResetSetup();
    // Five modes are given. The two with a width or height of 0 are left out, which leaves 3 in
    // their given order, and none of them is listed under A8R8G8B8.
    CRecordingDriver::Setup().modes = {{0, 0, 0, D3DFMT_X8R8G8B8},
                                       {800, 600, 60, D3DFMT_X8R8G8B8},
                                       {800, 0, 60, D3DFMT_X8R8G8B8},
                                       {800, 600, 75, D3DFMT_X8R8G8B8},
                                       {1024, 768, 60, D3DFMT_X8R8G8B8}};
    std::unique_ptr<CGfxDriver> driver = CGfxDriver::Create(Backend::Recording);
    EXPECT_EQ(driver->GetAdapterModeCount(D3DFMT_A8R8G8B8), 0u);
    ASSERT_EQ(driver->GetAdapterModeCount(D3DFMT_X8R8G8B8), 3u);
    const uint32_t expected[3][3] = {{800, 600, 60}, {800, 600, 75}, {1024, 768, 60}};
    for (uint32_t i = 0; i < 3; ++i) {
        zq::platform::gfx::DisplayMode mode;
        ASSERT_EQ(driver->EnumAdapterModes(D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        EXPECT_EQ(mode.width, expected[i][0]);
        EXPECT_EQ(mode.height, expected[i][1]);
        EXPECT_EQ(mode.refreshRate, expected[i][2]);
    }
    zq::platform::gfx::DisplayMode mode;
    // Index 3 is past the last of the three listed modes.
    EXPECT_EQ(driver->EnumAdapterModes(D3DFMT_X8R8G8B8, 3, &mode), D3DERR_INVALIDCALL);
    // The setup is cleared again because this test has no fixture to do it.
    CRecordingDriver::ResetSetup();
}
