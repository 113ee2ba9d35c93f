/*
 * Drives CRenderer through the recording test device and checks what reaches it: the
 * pretransformed vertices, the primitive type, and the texture and render-target calls. The
 * fixture opens a 1024 x 768 window for a 1024 x 768 design, begins a scene and builds a texture
 * with two frames, so an expected position is its design coordinate less half a pixel. Drawn
 * flushes the pending batch, takes the recorded draws and clears the log, so each check sees only
 * what was drawn since the last one; DrawnVertices also expects exactly one batch. The tests cover
 * how frames, source rectangles and texture coordinates become UVs, how quadrilaterals are split
 * into triangles, colour modulation, draws that are skipped, the state stacks, render targets,
 * tiled boxes and raw triangle lists.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderStateGuard.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zq::graphics;
using namespace zq::platform::gfx;
using zq::core::CTextureManager;
using zq::misc::FloatMatrix;
using zq::misc::Poly;
using zq::misc::Rect;
using zq::misc::Vector;

namespace {

// Where a vertex should land: window pixels and texture coordinates.
struct At {
    float x, y, u, v;
};

// A renderer on the recording device with a 1024 x 768 window for the 1024 x 768 design: design
// units are window pixels, shifted by half a pixel. A frame is begun.
class RendererDrawTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        ASSERT_TRUE(m_Renderer->BeginScene());
        // A 64 x 32 surface: two 32 x 32 frames side by side.
        m_Surface = CTextureManager::Instance().CreateSurface(64, 32);
        ASSERT_NE(m_Surface, nullptr);
        // One UV rectangle per frame: frame 0 is the left half, u 0..0.5, and frame 1 the right
        // half, u 0.5..1.
        TextureInfo* info = TextureInfo::Allocate(2);
        info->frameCount = 2;
        info->frameWidth = 32;
        info->frameHeight = 32;
        info->Rects()[0] = UVRect(0.0f, 0.0f, 0.5f, 1.0f);
        info->Rects()[1] = UVRect(0.5f, 0.0f, 1.0f, 1.0f);
        m_Texture = std::make_unique<CTexture>(m_Surface, info);
        // SetUp's own device calls are cleared so that each test sees only its own.
        Calls().Clear();
    }

    void TearDown() override
    {
        // The texture and the renderer are released before the base class's TearDown runs.
        m_Texture.reset();
        m_Renderer.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // What reached the device since the last call, the pending batch included.
    std::vector<CCallLog::Draw> Drawn()
    {
        // Draws gather in a batch until flushed, so the flush comes first or the latest draw would
        // be missing.
        m_Renderer->Flush();
        std::vector<CCallLog::Draw> draws = Calls().Draws();
        Calls().Clear();
        return draws;
    }

    // The vertices of the one batch drawn, with its type.
    std::vector<PretransformedVertex> DrawnVertices(uint32_t type = D3DPT_TRIANGLELIST)
    {
        const std::vector<CCallLog::Draw> draws = Drawn();
        EXPECT_EQ(draws.size(), 1u);
        // Returning empty after the count check fails keeps callers from indexing a draw that is
        // not there; ExpectVertices then fails on the size.
        if (draws.size() != 1)
            return {};
        EXPECT_EQ(draws[0].primitiveType, type);
        return draws[0].vertices;
    }

    static void ExpectVertices(const std::vector<PretransformedVertex>& got, const std::vector<At>& want,
                               const std::string& what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " vertex " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " vertex " << i;
            EXPECT_NEAR(got[i].u, want[i].u, 1e-6) << what << " vertex " << i;
            EXPECT_NEAR(got[i].v, want[i].v, 1e-6) << what << " vertex " << i;
            // Every pretransformed vertex must carry z 0, rhw 1 and no specular colour.
            EXPECT_EQ(got[i].z, 0.0f);
            EXPECT_EQ(got[i].rhw, 1.0f);
            EXPECT_EQ(got[i].specular, 0u);
        }
    }

    // The two triangles of a textured rectangle, in window pixels.
    static std::vector<At> RectAt(float x, float y, float w, float h, const UVRect& uv)
    {
        // The half-pixel shift: design point (10,20) lands at (9.5,19.5).
        x -= 0.5f;
        y -= 0.5f;
        // Triangle order is top-left, top-right, bottom-left, then bottom-left, top-right,
        // bottom-right.
        return {{x, y, uv.u1, uv.v1},         {x + w, y, uv.u2, uv.v1}, {x, y + h, uv.u1, uv.v2},
                {x, y + h, uv.u1, uv.v2},     {x + w, y, uv.u2, uv.v1}, {x + w, y + h, uv.u2, uv.v2}};
    }

    std::unique_ptr<CRenderer> m_Renderer;
    CSurface* m_Surface = nullptr;
    std::unique_ptr<CTexture> m_Texture;
};

// Opaque white, which leaves colours unchanged when one is modulated by it.
const Color kWhite(0xFFFFFFFFu);

} // namespace

TEST_F(RendererDrawTest, TexturedRectanglesTakeTheirFramesAndSources)
{
    const UVRect first(0.0f, 0.0f, 0.5f, 1.0f);
    const UVRect second(0.5f, 0.0f, 1.0f, 1.0f);
    const CTexture* t = m_Texture.get();
    struct Case {
        const char* what;
        std::function<void(CRenderer&)> draw;
        std::vector<At> want;
    };
    // Frame 2 of a two-frame texture and frame -1 both fall back to frame 0. Source (16,8,32,16)
    // on the 64 x 32 surface gives u 16/64 = 0.25 to 48/64 = 0.75 and v 8/32 = 0.25 to 24/32 =
    // 0.75, drawn at its own 32 x 16 size. A source of zero width gives frame 0.
    const Case cases[] = {
        {"frame at its size", [&](CRenderer& r) { r.RenderTexture(t, 10.0f, 20.0f, 1u, kWhite); },
         RectAt(10, 20, 32, 32, second)},
        {"frame past the last", [&](CRenderer& r) { r.RenderTexture(t, 10.0f, 20.0f, 2u, kWhite); },
         RectAt(10, 20, 32, 32, first)},
        {"frame -1", [&](CRenderer& r) { r.RenderTexture(t, Rect<float>(0, 0, 100, 50), uint32_t(-1), kWhite); },
         RectAt(0, 0, 100, 50, first)},
        {"frame stretched", [&](CRenderer& r) { r.RenderTexture(t, Rect<float>(5, 6, 70, 80), 1u, kWhite); },
         RectAt(5, 6, 70, 80, second)},
        {"source at its size",
         [&](CRenderer& r) { r.RenderTexture(t, 1.0f, 2.0f, Rect<short>(16, 8, 32, 16), kWhite); },
         RectAt(1, 2, 32, 16, UVRect(0.25f, 0.25f, 0.75f, 0.75f))},
        {"source stretched",
         [&](CRenderer& r) { r.RenderTexture(t, Rect<float>(0, 0, 10, 10), Rect<short>(0, 16, 64, 16), kWhite); },
         RectAt(0, 0, 10, 10, UVRect(0.0f, 0.5f, 1.0f, 1.0f))},
        {"empty source is the first frame",
         [&](CRenderer& r) { r.RenderTexture(t, Rect<float>(0, 0, 10, 10), Rect<short>(8, 8, 0, 4), kWhite); },
         RectAt(0, 0, 10, 10, first)},
        {"texture coordinates",
         [&](CRenderer& r) { r.RenderTexture(t, Rect<float>(3, 4, 5, 6), UVRect(0.1f, 0.2f, 0.3f, 0.4f), kWhite); },
         RectAt(3, 4, 5, 6, UVRect(0.1f, 0.2f, 0.3f, 0.4f))},
    };
    // Each draw is flushed and checked on its own through DrawnVertices.
    for (const Case& c : cases) {
        c.draw(*m_Renderer);
        ExpectVertices(DrawnVertices(), c.want, c.what);
    }
}

TEST_F(RendererDrawTest, QuadrilateralsAreFourTrianglesAroundTheCentre)
{
    // A trapezoid: its centre is the bilinear middle, not the average of the corners.
    const Poly<4> q = zq::misc::Poly4FromPoints({0, 0}, {40, 0}, {30, 20}, {10, 20});
    // The centre's texture coordinate is the middle of frame 1's UVs, (0.75, 0.5).
    const Vector<float> c = zq::misc::Poly4ConvertToAbsPos(q, {0.5f, 0.5f});
    const UVRect uv(0.5f, 0.0f, 1.0f, 1.0f);
    const At centre{c.x - 0.5f, c.y - 0.5f, 0.75f, 0.5f};
    const At p0{-0.5f, -0.5f, 0.5f, 0.0f}, p1{39.5f, -0.5f, 1.0f, 0.0f}, p2{29.5f, 19.5f, 1.0f, 1.0f},
        p3{9.5f, 19.5f, 0.5f, 1.0f};
    // Triangle i is the centre, corner i, then the corner before it, wrapping from 0 to 3.
    const std::vector<At> want = {centre, p0, p3, centre, p1, p0, centre, p2, p1, centre, p3, p2};

    m_Renderer->RenderTexture(m_Texture.get(), q, 1u, kWhite);
    ExpectVertices(DrawnVertices(), want, "frame");
    // Source (32,0,32,32) is exactly frame 1's pixels, so all three ways of naming the right half
    // must give the same vertices.
    m_Renderer->RenderTexture(m_Texture.get(), q, Rect<short>(32, 0, 32, 32), kWhite);
    ExpectVertices(DrawnVertices(), want, "source");
    m_Renderer->RenderTexture(m_Texture.get(), q, uv, kWhite);
    ExpectVertices(DrawnVertices(), want, "texture coordinates");
}

TEST_F(RendererDrawTest, ParallelogramsAreTwoTriangles)
{
    // Their texture maps evenly without the centre: a square turned as sprites are (its corners
    // off a parallelogram by float rounding) and a sheared rectangle. A quadrilateral a hundredth
    // of a pixel off one keeps the four triangles.
    const float c = 20.0f * std::cos(0.3f), s = 20.0f * std::sin(0.3f);
    struct Case {
        const char* what;
        Poly<4> q;
        size_t vertices;
    };
    const Case cases[] = {
        {"turned square",
         zq::misc::Poly4FromPoints({100 - c + s, 100 - s - c}, {100 + c + s, 100 + s - c}, {100 + c - s, 100 + s + c},
                                   {100 - c - s, 100 - s + c}),
         6},
        {"sheared", zq::misc::Poly4FromPoints({10, 10}, {50, 10}, {60, 30}, {20, 30}), 6},
        {"nearly sheared", zq::misc::Poly4FromPoints({10, 10}, {50, 10}, {60, 30.01f}, {20, 30}), 12},
    };
    for (const Case& k : cases) {
        m_Renderer->RenderTexture(m_Texture.get(), k.q, 1u, kWhite);
        const std::vector<PretransformedVertex> got = DrawnVertices();
        if (k.vertices != 6) {
            EXPECT_EQ(got.size(), k.vertices) << k.what;
            continue;
        }
        const Vector<float>* p = k.q.points;
        const At corner[4] = {{p[0].x - 0.5f, p[0].y - 0.5f, 0.5f, 0.0f},
                              {p[1].x - 0.5f, p[1].y - 0.5f, 1.0f, 0.0f},
                              {p[2].x - 0.5f, p[2].y - 0.5f, 1.0f, 1.0f},
                              {p[3].x - 0.5f, p[3].y - 0.5f, 0.5f, 1.0f}};
        // A parallelogram is split along the diagonal from corner 0 to corner 2, as (0,1,2) and
        // (0,2,3).
        ExpectVertices(got, {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]}, k.what);
    }
}

TEST_F(RendererDrawTest, UntexturedShapes)
{
    // An untextured fill issues no SetTexture call and, under the white current colour, keeps its
    // given colour.
    m_Renderer->RenderFilledPoly4(zq::misc::Poly4FromPoints({0, 0}, {10, 0}, {10, 5}, {0, 5}), Color(0xFF102030u));
    std::vector<PretransformedVertex> v = DrawnVertices();
    // The filled quad is split along the diagonal from corner 0 to corner 2, with u and v left at
    // 0.
    ExpectVertices(v, {{-0.5f, -0.5f, 0, 0}, {9.5f, -0.5f, 0, 0}, {9.5f, 4.5f, 0, 0},
                       {-0.5f, -0.5f, 0, 0}, {9.5f, 4.5f, 0, 0}, {-0.5f, 4.5f, 0, 0}},
                   "filled");
    EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    EXPECT_EQ(Calls().Filter("SetTexture").size(), 0u);

    m_Renderer->RenderLine({1, 2}, {3, 4}, kWhite);
    ExpectVertices(DrawnVertices(D3DPT_LINELIST), {{0.5f, 1.5f, 0, 0}, {2.5f, 3.5f, 0, 0}}, "line");

    // Each corner to the one before it, as one batch of lines.
    m_Renderer->RenderRect(Rect<float>(10, 20, 30, 40), kWhite);
    // Corners run top-left, top-right, bottom-right, bottom-left, and each line goes from a corner
    // to the one before it, so the first line is top-left to bottom-left.
    ExpectVertices(DrawnVertices(D3DPT_LINELIST),
                   {{9.5f, 19.5f, 0, 0}, {9.5f, 59.5f, 0, 0}, {39.5f, 19.5f, 0, 0}, {9.5f, 19.5f, 0, 0},
                    {39.5f, 59.5f, 0, 0}, {39.5f, 19.5f, 0, 0}, {9.5f, 59.5f, 0, 0}, {39.5f, 59.5f, 0, 0}},
                   "rectangle");

    // RenderTriangle passes the given texture coordinates through unchanged.
    m_Renderer->RenderTriangle(m_Texture.get(), {0, 0}, {8, 0}, {0, 8}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f},
                               kWhite);
    ExpectVertices(DrawnVertices(), {{-0.5f, -0.5f, 0.1f, 0.2f}, {7.5f, -0.5f, 0.3f, 0.4f}, {-0.5f, 7.5f, 0.5f, 0.6f}},
                   "triangle");
}

TEST_F(RendererDrawTest, DrawColoursAreModulatedByTheCurrentColour)
{
    struct Case {
        const char* what;
        Color given;
        Color current;
        bool textured;
        bool drawn;
        uint32_t packed;
    };
    // Components above 255 tell the opaque-white rule of textured draws from a modulation.
    const Color brightRed(255, 510, 255, 255);
    // Components are multiplied and divided by 255: 0xFF808080 under 0x80FFFFFF gives alpha 0x80
    // and components 0x80. For brightRed untextured, 510 x 100 / 255 = 200 = 0xC8, giving
    // 0xFFC86464; textured, the opaque-white rule keeps the current colour, 0xFF646464. Alpha 0 in
    // either colour means no draw.
    const Case cases[] = {
        {"untextured, white current", Color(0x80FF4020u), kWhite, false, true, 0x80FF4020u},
        {"untextured, modulated", Color(0xFF808080u), Color(0x80FFFFFFu), false, true, 0x80808080u},
        {"untextured, bright", brightRed, Color(255, 100, 100, 100), false, true, 0xFFC86464u},
        {"textured, modulated", Color(0xFF808080u), Color(0x80FFFFFFu), true, true, 0x80808080u},
        {"textured, opaque white keeps the current", brightRed, Color(255, 100, 100, 100), true, true,
         0xFF646464u},
        {"given alpha 0", Color(0x00FFFFFFu), kWhite, true, false, 0},
        {"current alpha 0", kWhite, Color(0x00FFFFFFu), true, false, 0},
        {"untextured, given alpha 0", Color(0x00FF0000u), kWhite, false, false, 0},
        {"untextured, current alpha 0", Color(0xFFFF0000u), Color(0x00FFFFFFu), false, false, 0},
    };
    for (const Case& c : cases) {
        m_Renderer->SetColor(c.current);
        if (c.textured)
            m_Renderer->RenderTexture(m_Texture.get(), Rect<float>(0, 0, 4, 4), 0u, c.given);
        else
            m_Renderer->RenderFilledPoly4(zq::misc::Poly4FromRect(Rect<float>(0, 0, 4, 4)), c.given);
        // Drawn flushes first, so a skipped draw shows up as no batch at all rather than as
        // vertices that cannot be seen.
        const std::vector<CCallLog::Draw> draws = Drawn();
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
        if (c.drawn) {
            for (const PretransformedVertex& v : draws[0].vertices)
                EXPECT_EQ(v.diffuse, c.packed) << c.what;
        }
    }
}

TEST_F(RendererDrawTest, DrawsThatShowNothingLeaveTheBatchAlone)
{
    const CTexture empty;
    m_Renderer->RenderTexture(m_Texture.get(), Rect<float>(0, 0, 4, 4), 0u, kWhite);
    // The device's pending count: this first draw leaves a six-vertex triangle-list batch
    // unflushed.
    ASSERT_EQ(m_Renderer->GetDevice()->GetVertexCount(), 6u);

    m_Renderer->RenderTexture(m_Texture.get(), Rect<float>(0, 0, 4, 4), 0u, Color(0x00FFFFFFu));
    m_Renderer->RenderLine({0, 0}, {5, 5}, Color(0x00FFFFFFu));
    // Null textures and a default-constructed CTexture are skipped here, just like the alpha-0
    // draws above.
    m_Renderer->RenderTexture(nullptr, Rect<float>(0, 0, 4, 4), 0u, kWhite);
    m_Renderer->RenderTexture(&empty, 0.0f, 0.0f, Rect<short>(0, 0, 4, 4), kWhite);
    m_Renderer->RenderTextureBox(nullptr, Rect<float>(0, 0, 40, 40), 0u, kWhite);
    m_Renderer->RenderTextureBox(&empty, Rect<float>(0, 0, 40, 40), 0u, kWhite);
    m_Renderer->RenderTriangle(nullptr, {0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}, kWhite);
    // Wholly outside the clip region.
    m_Renderer->PushState();
    // A region at 100..110 misses the 0..4 draw entirely.
    m_Renderer->SetClipPoly(zq::misc::Poly4FromRect(Rect<float>(100, 100, 10, 10)));
    m_Renderer->RenderTexture(m_Texture.get(), Rect<float>(0, 0, 4, 4), 0u, kWhite);
    m_Renderer->PopState();

    // Still six vertices in a triangle list: nothing above added vertices or switched the batch to
    // lines, as the line draw would have done.
    EXPECT_EQ(m_Renderer->GetDevice()->GetVertexCount(), 6u);
    EXPECT_EQ(m_Renderer->GetDevice()->GetPrimitiveType(), uint32_t(D3DPT_TRIANGLELIST));
}

TEST_F(RendererDrawTest, StateReachesTheVerticesAndTheDevice)
{
    // The matrix applied last acts first: scale, then move.
    m_Renderer->PushMatrix();
    m_Renderer->ApplyMatrix(zq::misc::MatrixTranslation(10, 0));
    m_Renderer->ApplyMatrix(zq::misc::MatrixScale(2, 2));
    m_Renderer->SetBlendMode(BlendAdditive);
    // (1,1) is scaled to (2,2) and moved to (12,2), then less half a pixel gives (11.5,1.5); (2,1)
    // likewise ends at (13.5,1.5).
    m_Renderer->RenderLine({1, 1}, {2, 1}, kWhite);
    ExpectVertices(DrawnVertices(D3DPT_LINELIST), {{11.5f, 1.5f, 0, 0}, {13.5f, 1.5f, 0, 0}}, "transformed");
    // The blend mode set before the draw is the one the device applied for it.
    EXPECT_EQ(m_Renderer->GetDevice()->GetAppliedBlendMode(), uint32_t(BlendAdditive));

    // A line under a clip region keeps the part inside.
    m_Renderer->PopMatrix();
    // Set after the matrix pop, so the line from x 0 to 40 at y 20 is cut to 10..30 and then
    // shifted by half a pixel.
    m_Renderer->SetClipPoly(zq::misc::Poly4FromRect(Rect<float>(10, 10, 20, 20)));
    m_Renderer->RenderLine({0, 20}, {40, 20}, kWhite);
    ExpectVertices(DrawnVertices(D3DPT_LINELIST), {{9.5f, 19.5f, 0, 0}, {29.5f, 19.5f, 0, 0}}, "clipped");
}

TEST_F(RendererDrawTest, AStateGuardRestoresEverything)
{
    m_Renderer->SetColor(Color(0x80FFFFFFu));
    {
        // By the end of each guard's scope, the colour, matrix, blend mode and clip region must be
        // back to what they were when the guard was made.
        RenderStateGuard guard(*m_Renderer);
        m_Renderer->SetColor(Color(0xFF00FF00u));
        m_Renderer->ApplyMatrix(zq::misc::MatrixRotation(1.0f));
        m_Renderer->SetBlendMode(BlendNone);
        m_Renderer->SetClipPoly(zq::misc::Poly4FromRect(Rect<float>(0, 0, 10, 10)));
        {
            RenderStateGuard inner(*m_Renderer);
            m_Renderer->SetColor(Color(0xFF0000FFu));
        }
        EXPECT_EQ(m_Renderer->GetColor(), Color(0xFF00FF00u));
        // The clip region set under the outer guard survives the inner guard, which changed only
        // the colour.
        EXPECT_EQ(m_Renderer->GetRenderState()->GetClipDepth(), 1);
    }
    EXPECT_EQ(m_Renderer->GetColor(), Color(0x80FFFFFFu));
    EXPECT_EQ(m_Renderer->GetMatrix().m00, 1.0f);
    EXPECT_EQ(m_Renderer->GetMatrix().m10, 0.0f);
    // BlendNormal is the mode in force before the guard, back again after BlendNone.
    EXPECT_EQ(m_Renderer->GetBlendMode(), BlendNormal);
    EXPECT_EQ(m_Renderer->GetRenderState()->GetClipPoly(), nullptr);
}

TEST_F(RendererDrawTest, RenderTargetsAreOnlySurfacesMadeForIt)
{
    // Only a surface flagged as a render target and given its texture may be drawn into.
    CSurface* target = CTextureManager::Instance().CreateSurface(8, 8);
    target->SetFlags(CSurface::FlagRenderTarget);
    ASSERT_TRUE(target->CreateTexture());
    const CTexture picture(m_Surface);

    auto drawTargets = [&](CSurface* surface) {
        m_Renderer->SetRenderTarget(surface);
        m_Renderer->RenderFilledPoly4(zq::misc::Poly4FromRect(Rect<float>(0, 0, 4, 4)), kWhite);
        m_Renderer->Flush();
        // Only the SetRenderTarget lines are kept, so a refused target shows up as no call at all.
        std::vector<std::string> lines = Calls().Filter("SetRenderTarget");
        Calls().Clear();
        return lines;
    };
    const std::string targetName = "SetRenderTarget 0 tex" + std::to_string(target->GetTexture()->GetId());
    EXPECT_EQ(drawTargets(target), std::vector<std::string>{targetName});
    // A picture is no render target: drawing stays where it was.
    EXPECT_EQ(drawTargets(m_Surface), std::vector<std::string>{});
    // Null selects the back buffer.
    EXPECT_EQ(drawTargets(nullptr), std::vector<std::string>{"SetRenderTarget 0 backbuffer"});
    // Going from the back buffer back to the target issues the call again.
    EXPECT_EQ(drawTargets(target), std::vector<std::string>{targetName});
}

TEST_F(RendererDrawTest, BoxesAreTiledFromTheSourceSize)
{
    const UVRect second(0.5f, 0.0f, 1.0f, 1.0f);
    auto check = [&](const char* what) {
        const std::vector<PretransformedVertex> v = DrawnVertices();
        // 32 x 32 pixels in 100 x 45: corners of 32/3, 7 whole columns and a cut one, 2 whole rows
        // and a cut one: 10 x 5 pieces.
        ASSERT_EQ(v.size(), 50u * 6u) << what;
        // The first piece is the top-left corner, 32/3 pixels square, taking the first third of
        // frame 1's UVs: u 0.5 to 0.5 + 0.5 / 3 and v 0 to 1/3.
        ExpectVertices({v.begin(), v.begin() + 6},
                       RectAt(0, 0, 32.0f / 3, 32.0f / 3, UVRect(0.5f, 0.0f, 0.5f + 0.5f / 3, 1.0f / 3)), what);
        // No piece samples outside frame 1's half of the texture, even the cut ones.
        for (const PretransformedVertex& p : v) {
            EXPECT_GE(p.u, 0.5f) << what;
            EXPECT_LE(p.u, 1.0f) << what;
        }
        // The last vertex is the box's bottom-right corner, (100, 45) less half a pixel.
        EXPECT_NEAR(v.back().x, 99.5f, 1e-3) << what;
        EXPECT_NEAR(v.back().y, 44.5f, 1e-3) << what;
    };
    m_Renderer->RenderTextureBox(m_Texture.get(), Rect<float>(0, 0, 100, 45), 1u, kWhite);
    check("frame");
    m_Renderer->RenderTextureBox(m_Texture.get(), Rect<float>(0, 0, 100, 45), Rect<short>(32, 0, 32, 32), kWhite);
    check("source");
    m_Renderer->RenderTextureBox(m_Texture.get(), Rect<float>(0, 0, 100, 45), second, kWhite);
    check("texture coordinates");

    // No larger than the source: stretched once.
    m_Renderer->RenderTextureBox(m_Texture.get(), Rect<float>(0, 0, 20, 45), 1u, kWhite);
    ExpectVertices(DrawnVertices(), RectAt(0, 0, 20, 45, second), "stretched");
}

TEST_F(RendererDrawTest, TriangleListsKeepTheirColoursAndAreDrawnInPieces)
{
    // Three quads in one call: more than one piece of four triangles, all in one batch.
    std::vector<PretransformedVertex> quads;
    std::vector<At> want;
    for (int q = 0; q < 3; ++q) {
        const std::vector<At> cell = RectAt(10.0f * q, 0, 8, 8, UVRect(0, 0, 1, 1));
        for (const At& a : cell) {
            PretransformedVertex v{};
            // RectAt subtracted half a pixel, so adding it back gives the raw positions; the
            // renderer applies the shift itself, so its output should match RectAt again.
            v.x = a.x + 0.5f;
            v.y = a.y + 0.5f;
            v.rhw = 1.0f;
            v.diffuse = 0x80102030u;
            v.u = a.u;
            v.v = a.v;
            quads.push_back(v);
        }
        want.insert(want.end(), cell.begin(), cell.end());
    }
    // The caller's colours stand: the current colour is not applied.
    m_Renderer->SetColor(Color(0x80FFFFFFu));
    // The surface's device texture is bound directly, and 18 vertices, more than one piece of four
    // triangles, still reach the device as one batch.
    m_Renderer->RenderTriangleList(quads.data(), static_cast<uint32_t>(quads.size()), m_Surface->GetDeviceTexture());
    m_Renderer->Flush();
    // The surface's texture is set on stage 0 exactly once for the whole list.
    EXPECT_EQ(Calls().Filter("SetTexture 0"),
              std::vector<std::string>{"SetTexture 0 tex" + std::to_string(m_Surface->GetTexture()->GetId())});
    const std::vector<PretransformedVertex> v = DrawnVertices();
    ExpectVertices(v, want, "three quads");
    for (const PretransformedVertex& p : v)
        EXPECT_EQ(p.diffuse, 0x80102030u);
}
