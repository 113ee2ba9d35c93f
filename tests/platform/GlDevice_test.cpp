#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/gl/GlDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zq::platform::gfx;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A quad as two triangles with the caller's corners (already in pixel-centre coordinates).
std::vector<PretransformedVertex> Quad(float x0, float y0, float x1, float y1, uint32_t color,
                                       float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
{
    auto at = [&](float x, float y, float u, float v) {
        PretransformedVertex p;
        p.x = x;
        p.y = y;
        p.diffuse = color;
        p.u = u;
        p.v = v;
        return p;
    };
    return {at(x0, y0, u0, v0), at(x1, y0, u1, v0), at(x0, y1, u0, v1),
            at(x0, y1, u0, v1), at(x1, y0, u1, v0), at(x1, y1, u1, v1)};
}

// Channels of two colours differ by at most one step (blending rounds either way).
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
            return false;
    }
    return true;
}

// Mesa's libraries stay loaded for the whole run: unloaded, whatever they keep until exit would be
// reported as leaks from unknown code, which no suppression can name.
class KeepGlLoaded : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_GL_LoadLibrary(nullptr);
    }
};

const ::testing::Environment* const g_KeepGlLoaded = ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);

// A hidden 64 x 48 window with an OpenGL device, set up the way the engine's device layer sets it.
class GlDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_Window = SDL_CreateWindow("gfx", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
        m_Driver = CGfxDriver::Create(Backend::OpenGL);
        ASSERT_EQ(m_Driver->CreateDevice(m_Window, PresentParameters(), m_Device), D3D_OK) << SDL_GetError();
        ASSERT_EQ(m_Device->GetBackBufferWidth(), uint32_t(kWidth));
        ASSERT_EQ(m_Device->GetBackBufferHeight(), uint32_t(kHeight));
        SetupStates();
    }

    void TearDown() override
    {
        m_Device.reset();
        m_Driver.reset();
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetupStates()
    {
        CGfxDevice& d = *m_Device;
        d.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d.SetRenderState(D3DRS_LIGHTING, 0);
        d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        d.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d.SetFVF(kVertexFvf);
    }

    void Draw(const std::vector<PretransformedVertex>& v, uint32_t type = D3DPT_TRIANGLELIST)
    {
        const uint32_t primitives =
            type == D3DPT_TRIANGLELIST ? uint32_t(v.size() / 3) : uint32_t(v.size() / 2);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(type, primitives, v.data(), sizeof(PretransformedVertex)),
                  D3D_OK);
    }

    std::vector<uint32_t> ReadBack()
    {
        CGfxSurface* back = nullptr;
        EXPECT_EQ(m_Device->GetBackBuffer(0, &back), D3D_OK);
        std::vector<uint32_t> px;
        EXPECT_EQ(m_Device->ReadSurfacePixels(back, px), D3D_OK);
        back->Release();
        EXPECT_EQ(px.size(), size_t(kWidth * kHeight));
        return px;
    }

    CGfxTexture* Texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels)
    {
        CGfxTexture* t = nullptr;
        EXPECT_EQ(m_Device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        LockedRect locked;
        EXPECT_EQ(t->LockRect(0, &locked, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }

    SDL_Window* m_Window = nullptr;
    std::unique_ptr<CGfxDriver> m_Driver;
    std::unique_ptr<CGfxDevice> m_Device;
};

// 4 x 4 texels, each distinct.
std::vector<uint32_t> Checker()
{
    std::vector<uint32_t> px(16);
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = 0xFF000000u | (i * 16u) << 16 | (255u - i * 16u) << 8 | (i % 4) * 80u;
    return px;
}

} // namespace

TEST_F(GlDeviceTest, QuadCoversExactlyThePixelsItsCentresSpan)
{
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    // Pixel corners 10..20 shifted by the half pixel: pixels 10 to 19 inclusive.
    Draw(Quad(9.5f, 9.5f, 19.5f, 19.5f, 0xFFFF0000));
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            ASSERT_EQ(px[y * kWidth + x], inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(GlDeviceTest, LinesLightThePixelsWhoseDiamondsTheyCross)
{
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    // Kept off pixel centres and diamond corners, where rasterisers may break ties either way: a
    // pixel is lit when the line leaves the diamond around its centre.
    std::vector<PretransformedVertex> lines(4);
    lines[0].x = 9.6f, lines[0].y = 30.2f;
    lines[1].x = 19.6f, lines[1].y = 30.2f;
    lines[2].x = 40.2f, lines[2].y = 4.6f;
    lines[3].x = 40.2f, lines[3].y = 14.6f;
    Draw(lines, D3DPT_LINELIST);
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool lit = (y == 30 && x >= 10 && x <= 19) || (x == 40 && y >= 5 && y <= 14);
            ASSERT_EQ(px[y * kWidth + x], lit ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(GlDeviceTest, AddressModesBeyondTheTextureEdge)
{
    // Two texels, red then blue, drawn over four pixels with u running 0 to 2.
    CGfxTexture* t = Texture(2, 1, {0xFFFF0000, 0xFF0000FF});
    m_Device->SetTexture(0, t);
    struct Case
    {
        uint32_t mode;
        uint32_t expected[4];
    };
    const Case cases[] = {
        {D3DTADDRESS_CLAMP, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        {D3DTADDRESS_WRAP, {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}},
        {D3DTADDRESS_MIRROR, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
        Draw(Quad(9.5f, 9.5f, 13.5f, 10.5f, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f, 1.0f));
        const std::vector<uint32_t> px = ReadBack();
        m_Device->EndScene();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(px[10 * kWidth + 10 + i], c.expected[i]) << "mode " << c.mode << " pixel " << i;
    }
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

// Draws that change only the bound texture take the short way (textures bound again, the other
// states kept); each must still sample its own texture, and no texture means white.
TEST_F(GlDeviceTest, DrawsBetweenTextureChangesSampleTheirOwnTexture)
{
    CGfxTexture* red = Texture(1, 1, {0xFFFF0000});
    CGfxTexture* blue = Texture(1, 1, {0xFF0000FF});
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    CGfxTexture* const sequence[] = {red, blue, nullptr, blue, red};
    for (int i = 0; i < 5; ++i) {
        m_Device->SetTexture(0, sequence[i]);
        const float x = 2.0f * i - 0.5f;
        Draw(Quad(x, -0.5f, x + 1.0f, 0.5f, 0xFF00FF00 | (sequence[i] ? 0x00FFFFFF : 0)));
    }
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    const uint32_t expected[] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(px[2 * i], expected[i]) << "quad " << i;
    m_Device->SetTexture(0, nullptr);
    red->Release();
    blue->Release();
}

TEST_F(GlDeviceTest, TexturedQuadsCopyTexelsExactly)
{
    const std::vector<uint32_t> texels = Checker();
    CGfxTexture* t = Texture(4, 4, texels);
    struct Case
    {
        uint32_t filter;
        int scale;
    };
    // At 1:1 even linear filtering samples texel centres.
    const Case cases[] = {{D3DTEXF_POINT, 1}, {D3DTEXF_LINEAR, 1}, {D3DTEXF_POINT, 3}};
    for (const Case& c : cases) {
        m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
        m_Device->SetTexture(0, t);
        const float x0 = 20 - 0.5f, y0 = 5 - 0.5f;
        Draw(Quad(x0, y0, x0 + 4 * c.scale, y0 + 4 * c.scale, 0xFFFFFFFF));
        const std::vector<uint32_t> px = ReadBack();
        m_Device->EndScene();
        for (int y = 0; y < 4 * c.scale; ++y)
            for (int x = 0; x < 4 * c.scale; ++x)
                ASSERT_EQ(px[(5 + y) * kWidth + 20 + x], texels[(y / c.scale) * 4 + x / c.scale])
                    << "filter " << c.filter << " scale " << c.scale << " at " << x << "," << y;
        EXPECT_EQ(px[5 * kWidth + 19], 0xFF000000u);
        EXPECT_EQ(px[4 * kWidth + 20], 0xFF000000u);
    }
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlDeviceTest, BlendModesOnChosenPixels)
{
    struct Case
    {
        uint32_t src, dst;
        uint32_t expected;
    };
    // Destination 0x204080, source red at alpha 0x80 (128/255).
    const Case cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         0xFF902040},                                  // normal: 128 + 0x20 * 127/255, rounded either way
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFFA04080}, // additive
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFFF0000},     // none: the source replaces
    };
    for (const Case& c : cases) {
        m_Device->SetRenderState(D3DRS_SRCBLEND, c.src);
        m_Device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 0.0f, 0);
        Draw(Quad(29.5f, 19.5f, 39.5f, 29.5f, 0x80FF0000));
        const std::vector<uint32_t> px = ReadBack();
        m_Device->EndScene();
        EXPECT_TRUE(Near(px[25 * kWidth + 35], c.expected))
            << std::hex << px[25 * kWidth + 35] << " for blend " << c.src << "/" << c.dst;
        EXPECT_EQ(px[25 * kWidth + 40], 0xFF204080u);
    }
}

TEST_F(GlDeviceTest, RenderTargetIsDrawnAndReadBackTheRightWayUp)
{
    CGfxTexture* target = nullptr;
    ASSERT_EQ(
        m_Device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    CGfxSurface* rt = nullptr;
    CGfxSurface* back = nullptr;
    target->GetSurfaceLevel(0, &rt);
    m_Device->GetBackBuffer(0, &back);

    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_Device->SetRenderTarget(0, rt), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
    // Red over columns 2..5 of rows 1..2.
    Draw(Quad(1.5f, 0.5f, 5.5f, 2.5f, 0xFFFF0000));
    ASSERT_EQ(m_Device->SetRenderTarget(0, back), D3D_OK);

    std::vector<uint32_t> px;
    ASSERT_EQ(m_Device->ReadSurfacePixels(rt, px), D3D_OK);
    ASSERT_EQ(px.size(), 16u * 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(px[y * 16 + x], (x >= 2 && x <= 5 && y >= 1 && y <= 2) ? 0xFFFF0000u : 0xFF00FF00u)
                << x << "," << y;
    // A lock reads the same rows.
    LockedRect locked;
    ASSERT_EQ(target->LockRect(0, &locked, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[1 * 16 + 2], 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0 * 16 + 2], 0xFF00FF00u);
    target->UnlockRect(0);

    // Drawn as a texture, its top row lands on top.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    m_Device->SetTexture(0, target);
    Draw(Quad(-0.5f, -0.5f, 15.5f, 7.5f, 0xFFFFFFFF));
    const std::vector<uint32_t> screen = ReadBack();
    m_Device->EndScene();
    EXPECT_EQ(screen[1 * kWidth + 3], 0xFFFF0000u);
    EXPECT_EQ(screen[6 * kWidth + 3], 0xFF00FF00u);

    m_Device->SetTexture(0, nullptr);
    rt->Release();
    back->Release();
    target->Release();
}

TEST_F(GlDeviceTest, ViewportClipsClearsAndDraws)
{
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    Viewport view;
    view.x = 8;
    view.y = 4;
    view.width = 16;
    view.height = 8;
    ASSERT_EQ(m_Device->SetViewport(view), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0);
    Draw(Quad(-0.5f, 7.5f, 63.5f, 47.5f, 0xFFFF0000));
    const ClearRect rect{0, 0, 10, 5};
    m_Device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    EXPECT_EQ(px[3 * kWidth + 8], 0xFF000000u);  // above the viewport
    EXPECT_EQ(px[4 * kWidth + 8], 0xFF00FF00u);  // rectangle inside it
    EXPECT_EQ(px[4 * kWidth + 10], 0xFF0000FFu); // cleared, not drawn over
    EXPECT_EQ(px[8 * kWidth + 8], 0xFFFF0000u);  // drawn inside
    EXPECT_EQ(px[8 * kWidth + 24], 0xFF000000u); // right of it
    EXPECT_EQ(px[12 * kWidth + 8], 0xFF000000u); // below it
}

TEST_F(GlDeviceTest, CullModesNameScreenWindings)
{
    CGfxTexture* target = nullptr;
    ASSERT_EQ(
        m_Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    CGfxSurface* rt = nullptr;
    CGfxSurface* back = nullptr;
    target->GetSurfaceLevel(0, &rt);
    m_Device->GetBackBuffer(0, &back);
    // Right, then down-left: clockwise on a screen whose y points down.
    PretransformedVertex tri[3];
    tri[0].x = -0.5f, tri[0].y = -0.5f;
    tri[1].x = 10.5f, tri[1].y = -0.5f;
    tri[2].x = -0.5f, tri[2].y = 10.5f;
    struct Case
    {
        uint32_t cull;
        bool drawn;
    };
    const Case cases[] = {{D3DCULL_NONE, true}, {D3DCULL_CCW, true}, {D3DCULL_CW, false}};
    for (CGfxSurface* surface : {back, rt}) {
        for (const Case& c : cases) {
            ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
            m_Device->SetRenderTarget(0, surface);
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
            m_Device->SetRenderState(D3DRS_CULLMODE, c.cull);
            ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(PretransformedVertex)),
                      D3D_OK);
            std::vector<uint32_t> px;
            ASSERT_EQ(m_Device->ReadSurfacePixels(surface, px), D3D_OK);
            m_Device->EndScene();
            const size_t width = surface == back ? kWidth : 16;
            EXPECT_EQ(px[2 * width + 2], c.drawn ? 0xFFFFFFFFu : 0xFF000000u)
                << (surface == back ? "back buffer" : "render target") << " cull " << c.cull;
        }
    }
    m_Device->SetRenderTarget(0, back);
    rt->Release();
    back->Release();
    target->Release();
}

TEST_F(GlDeviceTest, TextureReleasedWhileBoundStillDraws)
{
    CGfxTexture* t = Texture(4, 4, Checker());
    ASSERT_EQ(m_Device->SetTexture(0, t), D3D_OK);
    t->Release(); // the owner lets go; the pending draw still needs it
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    Draw(Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF));
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    EXPECT_EQ(px[2 * kWidth + 3], Checker()[2 * 4 + 3]);
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(m_Device->GetLiveTextureCount(), 0u);
}

TEST_F(GlDeviceTest, FullLossRecreatesContextAndTextures)
{
    // A 16-bit texture: rebuilt from its shadow, it must draw its converted pixels again.
    CGfxTexture* t = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(2, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
    LockedRect locked;
    ASSERT_EQ(t->LockRect(0, &locked, D3DLOCK_DISCARD), D3D_OK);
    const uint16_t texels[2] = {0xF8C4, 0xF0F0};
    std::memcpy(locked.bits, texels, sizeof(texels));
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);

    m_Device->SimulateDeviceLoss(1, true);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(m_Device->Reset(PresentParameters()), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);

    SetupStates();
    m_Device->SetTexture(0, t);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    Draw(Quad(4.5f, 4.5f, 6.5f, 5.5f, 0xFFFFFFFF));
    const std::vector<uint32_t> px = ReadBack();
    m_Device->EndScene();
    EXPECT_EQ(px[5 * kWidth + 5], 0xFF88CC44u);
    EXPECT_EQ(px[5 * kWidth + 6], 0xFF00FF00u);
    EXPECT_EQ(px[5 * kWidth + 4], 0xFF000000u);
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlDeviceTest, EventQueryCompletesAndPresentSucceeds)
{
    CGfxQuery* query = nullptr;
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    Draw(Quad(-0.5f, -0.5f, 63.5f, 47.5f, 0xFFFFFFFF));
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    EXPECT_EQ(m_Device->Present(), D3D_OK);
    Result r = S_FALSE;
    for (int polls = 0; polls < 1000000 && r == S_FALSE; ++polls)
        r = query->GetData(nullptr, 0, D3DGETDATA_FLUSH);
    EXPECT_EQ(r, D3D_OK);

    // Waiting flushes and sleeps until the frame is done: one poll afterwards, without a flush,
    // finds it passed.
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    for (int i = 0; i < 50; ++i)
        Draw(Quad(-0.5f, -0.5f, 63.5f, 47.5f, 0x80FFFFFF));
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    query->Wait(10000);
    EXPECT_EQ(query->GetData(nullptr, 0, 0), D3D_OK);
    query->Release();
}

// Each draw's vertices go behind the last draw's in the device's vertex buffer, from its front
// again when they no longer fit, and a draw larger than the buffer grows it. Frames of one quad a
// pixel, each pixel a colour of its own that changes every frame, pass the buffer's end in the
// fourth frame; every pixel must show its quad of that frame, before and after a draw larger than
// the buffer.
TEST_F(GlDeviceTest, VertexBufferWrapsAndGrowsAcrossFrames)
{
    const uint32_t quadsPerFrame = kWidth * kHeight;
    static_assert(3 * kWidth * kHeight * 6 < CGlDevice::kStreamVertices &&
                      4 * kWidth * kHeight * 6 > CGlDevice::kStreamVertices,
                  "the fourth frame passes the end of the buffer");
    auto color = [](uint32_t pixel, uint32_t frame) {
        return 0xFF000000u | ((pixel * 2654435761u) ^ (frame * 0x9E3779u)) >> 8;
    };
    auto frameOfPixels = [&](uint32_t frame) {
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
        for (uint32_t i = 0; i < quadsPerFrame; ++i) {
            const float x = static_cast<float>(i % kWidth), y = static_cast<float>(i / kWidth);
            Draw(Quad(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, color(i, frame)));
        }
        const std::vector<uint32_t> px = ReadBack();
        ASSERT_EQ(m_Device->EndScene(), D3D_OK);
        ASSERT_EQ(m_Device->Present(), D3D_OK);
        for (uint32_t i = 0; i < quadsPerFrame; ++i)
            ASSERT_EQ(px[i], color(i, frame)) << "frame " << frame << ", pixel " << i % kWidth << "," << i / kWidth;
    };
    for (uint32_t frame = 0; frame < 5; ++frame)
        frameOfPixels(frame);

    // One draw of more vertices than the buffer holds: a quad at each end with nothing drawn by
    // the degenerate triangles between; then an ordinary draw behind it.
    std::vector<PretransformedVertex> big = Quad(0.5f, 0.5f, 1.5f, 1.5f, 0xFFFF0000);
    big.resize((CGlDevice::kStreamVertices / 3 + 1) * 3 + 6, big.back());
    const std::vector<PretransformedVertex> last = Quad(5.5f, 3.5f, 6.5f, 4.5f, 0xFF0000FF);
    std::copy(last.begin(), last.end(), big.end() - 6);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
    Draw(big);
    Draw(Quad(9.5f, 9.5f, 10.5f, 10.5f, 0xFF00FF00));
    const std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);
    EXPECT_EQ(px[1 * kWidth + 1], 0xFFFF0000u);
    EXPECT_EQ(px[4 * kWidth + 6], 0xFF0000FFu);
    EXPECT_EQ(px[10 * kWidth + 10], 0xFF00FF00u);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF000000u), static_cast<std::ptrdiff_t>(px.size() - 3));
    for (uint32_t frame = 5; frame < 7; ++frame)
        frameOfPixels(frame);
}

// A software rasteriser keeps every draw's state in memory it frees once the frame is drawn, some
// kilobytes a texture change; the process keeps that memory for the next frame instead of giving it
// back and faulting it in again.
TEST_F(GlDeviceTest, FramesOfManyTextureChangesFaultInNoNewMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    CGfxTexture* textures[2] = {Texture(1, 1, {0xFFFF0000}), Texture(1, 1, {0xFF0000FF})};
    auto faults = [] {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    long first = 0;
    for (int frame = 0; frame < 4; ++frame) {
        // The first frame may touch memory for the first time.
        if (frame == 1)
            first = faults();
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
        for (int i = 0; i < 2000; ++i) {
            m_Device->SetTexture(0, textures[i % 2]);
            const float x = static_cast<float>(i % kWidth);
            Draw(Quad(x - 0.5f, 0.5f, x + 0.5f, 9.5f, 0xFFFFFFFF));
        }
        ASSERT_EQ(m_Device->EndScene(), D3D_OK);
        ASSERT_EQ(m_Device->Present(), D3D_OK);
        // Drawn to the end, so that the frame's memory is freed.
        ReadBack();
    }
    // Without keeping it, each frame faults in some thousands of pages.
    EXPECT_LT(faults() - first, 300);
    m_Device->SetTexture(0, nullptr);
    for (CGfxTexture* t : textures)
        t->Release();
}

TEST_F(GlDeviceTest, OffscreenDisplayModesHaveNoSize)
{
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen")
        GTEST_SKIP() << "needs the offscreen video driver";
    // The offscreen display reports one mode of 0 x 0, which is not offered.
    ASSERT_EQ(SDL_GetNumDisplayModes(0), 1);
    EXPECT_EQ(m_Driver->GetAdapterModeCount(D3DFMT_X8R8G8B8), 0u);
}
