/*
 * Exercises CRenderState through its stacks and its clipping: the matrix, colour, blend and clip
 * stacks with their 32-entry limit and refusal log lines, how SetClipPoly intersects each new
 * region with the one before it, and how ClipPolygon and TransformAndClip cut vertex arrays down
 * to the region. The helpers at the top build test geometry, a rectangle as two triangles or a
 * quadrilateral as a four-triangle fan around its centre, and measure results apart from the
 * class: the shoelace area of a clip outline, the summed area of a triangle list, and a
 * point-in-convex-polygon test. Each test builds its own CRenderState on the heap and reads the
 * outcome through getters, a copied ClipPoly, or log lines caught by zqtest::LogCapture.
 */
#include "GraphicsTestSupport.h"

#include "engine/graphics/RenderState.h"

#include <cmath>
#include <functional>
#include <memory>

using namespace zq::graphics;
using zq::misc::FloatMatrix;
using zq::misc::Poly;
using zq::misc::Rect;
using zq::misc::Vector;

namespace {

// Wraps a rectangle as a four-corner Poly so tests can hand it to SetClipPoly.
Poly<4> RectPoly(float x, float y, float w, float h)
{
    return zq::misc::Poly4FromRect(Rect<float>(x, y, w, h));
}

// A rectangle as two triangles, texture coordinates 0..1 over it.
std::vector<Vertex> RectVertices(float x, float y, float w, float h)
{
    // Every vertex gets the same diffuse value, so a later check can confirm that clipping carries
    // the colour over to the vertices it creates.
    auto at = [](float px, float py, float u, float v) {
        Vertex p;
        p.x = px;
        p.y = py;
        p.u = u;
        p.v = v;
        p.diffuse = 0x80FF8040;
        return p;
    };
    // Both triangles share the diagonal from (x + w, y) to (x, y + h); RectVertices(0, 0, 10, 10)
    // gives (0,0), (10,0), (0,10) and then (0,10), (10,0), (10,10).
    return {at(x, y, 0, 0),     at(x + w, y, 1, 0), at(x, y + h, 0, 1),
            at(x, y + h, 0, 1), at(x + w, y, 1, 0), at(x + w, y + h, 1, 1)};
}

// A quadrilateral as four triangles meeting at its centre, as textured quadrilaterals other than
// parallelograms are drawn.
std::vector<Vertex> CentreFan(float x, float y, float w, float h)
{
    // Only x and y are set on these vertices; the test that uses this fan checks positions and
    // areas, not texture coordinates.
    Vertex c;
    c.x = x + w / 2;
    c.y = y + h / 2;
    Vertex p[4];
    p[0].x = x, p[0].y = y;
    p[1].x = x + w, p[1].y = y;
    p[2].x = x + w, p[2].y = y + h;
    p[3].x = x, p[3].y = y + h;
    std::vector<Vertex> v;
    // Triangle i is the centre, corner i and the corner before it, where (i + 3) % 4 wraps 0 back
    // to 3, so the four triangles tile the quad in 12 vertices.
    for (int i = 0; i < 4; ++i) {
        v.push_back(c);
        v.push_back(p[i]);
        v.push_back(p[(i + 3) % 4]);
    }
    return v;
}

// Shoelace formula over the closed outline; the absolute value makes the result independent of
// winding, and an empty polygon gives 0.
float PolyArea(const ClipPoly& p)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < p.Count(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.Count()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2;
}

// Sums |cross| / 2 for each whole triangle; a trailing one or two vertices are left out by the i +
// 3 <= count bound.
float TrianglesArea(const Vertex* v, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i + 3 <= count; i += 3)
        sum += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
    return sum;
}

// Inside a convex polygon of either winding, up to the tolerance.
bool Inside(const ClipPoly& p, float x, float y, float tolerance)
{
    // Twice the signed area, kept only for its sign, which tells on which side of each edge the
    // interior lies.
    float area = 0.0f;
    for (int32_t i = 0; i < p.Count(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.Count()];
        area += a.x * b.y - b.x * a.y;
    }
    for (int32_t i = 0; i < p.Count(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.Count()];
        // Dividing the cross product by the edge length below turns it into a signed distance from
        // the edge's line, so the tolerance is measured in pixels.
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        // Zero-length edges, such as repeated corners, have no direction and are skipped instead
        // of dividing by zero.
        if (len < 1e-6f)
            continue;
        const float cross = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len;
        // Flipping the sign for the other winding lets one comparison serve both; a point more
        // than tolerance outside any one edge is outside.
        if ((area > 0 ? cross : -cross) < -tolerance)
            return false;
    }
    return true;
}

// Value copy of the current region; a null pointer, meaning no region is set, becomes an empty
// ClipPoly so callers can measure it without a check.
ClipPoly Copy(const ClipPoly* p)
{
    return p ? *p : ClipPoly();
}

} // namespace

TEST(RenderState, ResetGivesIdentityOpaqueWhiteNormalBlendAndNoClip)
{
    auto state = std::make_unique<CRenderState>();
    // Two pushed levels and a change to every stack before Reset, so the checks show Reset drops
    // pushed entries as well as the current values.
    state->PushState();
    state->ApplyMatrix(zq::misc::MatrixTranslation(5, 6));
    state->SetColor(Color(1, 2, 3, 4));
    state->SetBlendMode(BlendAdditive);
    state->SetClipPoly(RectPoly(0, 0, 10, 10));
    state->PushState();
    state->Reset();

    EXPECT_EQ(state->GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(state->GetBlendMode(), BlendNormal);
    EXPECT_EQ(state->GetClipPoly(), nullptr);
    EXPECT_EQ(state->GetClipDepth(), 0);
    EXPECT_EQ(state->GetPixelShader(), nullptr);
    // The translation by (5, 6) would have shown up in m20 and m21; those together with the
    // diagonal confirm the identity.
    const FloatMatrix& m = state->GetMatrix();
    EXPECT_EQ(m.m00, 1.0f);
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m20, 0.0f);
    EXPECT_EQ(m.m21, 0.0f);
}

TEST(RenderState, PushesPastTheTopAndPopsOfTheBaseAreRefused)
{
    // push, pop, mark and read all address one stack: mark writes i into the top entry and read
    // gets it back, so the test can tell which entry is current.
    struct Case {
        const char* stack;
        std::function<void(CRenderState&)> push, pop;
        std::function<void(CRenderState&, int)> mark;
        std::function<int(const CRenderState&)> read;
    };
    // The blend case adds 10 on write and takes it off on read so the entry index round-trips
    // through a BlendModes value; the PushState case is read through the matrix and its expected
    // log names the matrix stack.
    const Case cases[] = {
        {"matrix", [](CRenderState& s) { s.PushMatrix(); }, [](CRenderState& s) { s.PopMatrix(); },
         [](CRenderState& s, int i) { s.SetMatrix(zq::misc::MatrixTranslation(float(i), 0)); },
         [](const CRenderState& s) { return int(s.GetMatrix().m20); }},
        {"colour", [](CRenderState& s) { s.PushColor(); }, [](CRenderState& s) { s.PopColor(); },
         [](CRenderState& s, int i) { s.SetColor(Color(i, 0, 0)); },
         [](const CRenderState& s) { return int(s.GetColor().r); }},
        {"blend", [](CRenderState& s) { s.PushBlendMode(); }, [](CRenderState& s) { s.PopBlendMode(); },
         [](CRenderState& s, int i) { s.SetBlendMode(static_cast<BlendModes>(i + 10)); },
         [](const CRenderState& s) { return int(s.GetBlendMode()) - 10; }},
        {"matrix", [](CRenderState& s) { s.PushState(); }, [](CRenderState& s) { s.PopState(); },
         [](CRenderState& s, int i) { s.SetMatrix(zq::misc::MatrixTranslation(float(i), 0)); },
         [](const CRenderState& s) { return int(s.GetMatrix().m20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        zqtest::LogCapture log;
        auto state = std::make_unique<CRenderState>();
        // The constructed state already holds one entry, the base; marking it 0 lets the final
        // refused pop be seen to leave it in place.
        c.mark(*state, 0);
        // 31 pushes on top of the base fill the stack to 32 entries, each marked with its own
        // depth.
        for (int i = 1; i < 32; ++i) {
            c.push(*state);
            c.mark(*state, i);
        }
        EXPECT_FALSE(log.Contains("refused"));
        c.push(*state); // the 33rd entry
        EXPECT_TRUE(log.Contains(std::string("[renderer][3]: render state: the ") + c.stack +
                                 " stack is full, push refused"));
        // The refused push must leave the 32nd entry, marked 31, on top.
        EXPECT_EQ(c.read(*state), 31);
        // Popping walks back down, each pop exposing the mark set one level lower.
        for (int i = 31; i > 0; --i) {
            c.pop(*state);
            EXPECT_EQ(c.read(*state), i - 1);
        }
        EXPECT_FALSE(log.Contains("pop refused"));
        c.pop(*state); // would remove what Reset put there
        EXPECT_TRUE(log.Contains(std::string("[renderer][3]: render state: the ") + c.stack +
                                 " stack is at its base, pop refused"));
        // The refused pop leaves the base entry, marked 0, where it was.
        EXPECT_EQ(c.read(*state), 0);
    }
}

TEST(RenderState, ClipStackIsFullAt32AndMayBePoppedEmpty)
{
    zqtest::LogCapture log;
    auto state = std::make_unique<CRenderState>();
    // The clip stack has no base entry: setting a region makes its depth 1, and each PushState
    // copies that entry, so 31 pushes reach 32.
    state->SetClipPoly(RectPoly(0, 0, 100, 100));
    for (int i = 1; i < 32; ++i)
        state->PushState();
    EXPECT_EQ(state->GetClipDepth(), 32);
    EXPECT_FALSE(log.Contains("clip stack is full"));
    state->PushState();
    EXPECT_TRUE(log.Contains("render state: the clip stack is full, push refused"));
    EXPECT_EQ(state->GetClipDepth(), 32);
    // 32 pops empty the clip stack completely without the clip stack logging a refusal.
    for (int i = 0; i < 32; ++i)
        state->PopState();
    EXPECT_EQ(state->GetClipDepth(), 0);
    EXPECT_FALSE(log.Contains("clip stack is at its base"));
}

TEST(RenderState, ClipRegionsNestAndRestore)
{
    auto state = std::make_unique<CRenderState>();

    // No region, a region inside a pushed state, and back to none.
    state->PushState();
    // Set inside a pushed state so that the pop below has to take it away again.
    state->SetClipPoly(RectPoly(10, 10, 100, 50));
    EXPECT_EQ(state->GetClipDepth(), 1);
    state->PopState();
    EXPECT_EQ(state->GetClipPoly(), nullptr);

    // The same rectangle again, or one within half a pixel, is taken as it is: no drift.
    state->SetClipPoly(RectPoly(10, 10, 100, 50));
    // i = 99 is odd, so the last call has x = 10.3; corners (10.3, 10) and (110.3, 60) below show
    // that call was taken as given rather than intersected with the one before.
    for (int i = 0; i < 100; ++i)
        state->SetClipPoly(RectPoly(10.0f + (i % 2) * 0.3f, 10, 100, 50));
    const ClipPoly same = Copy(state->GetClipPoly());
    ASSERT_EQ(same.Count(), 4);
    EXPECT_EQ(same[0], Vector<float>(10.3f, 10));
    EXPECT_EQ(same[2], Vector<float>(110.3f, 60));

    // Overlapping rectangles give their intersection.
    state->PushState();
    // The overlap of x 10.3..110.3, y 10..60 with x 60..160, y 30..130 is x 60..110.3 by y 30..60,
    // an area of 50.3 x 30.
    state->SetClipPoly(RectPoly(60, 30, 100, 100));
    const ClipPoly both = Copy(state->GetClipPoly());
    ASSERT_GE(both.Count(), 4);
    // Bounding box of the result; the intersection may carry more than four corners, so only its
    // extremes are checked.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int32_t i = 0; i < both.Count(); ++i) {
        left = std::min(left, both[i].x), right = std::max(right, both[i].x);
        top = std::min(top, both[i].y), bottom = std::max(bottom, both[i].y);
    }
    EXPECT_NEAR(left, 60, 1e-3);
    EXPECT_NEAR(right, 110.3, 1e-3);
    EXPECT_NEAR(top, 30, 1e-3);
    EXPECT_NEAR(bottom, 60, 1e-3);
    EXPECT_NEAR(PolyArea(both), 50.3f * 30.0f, 0.1f);

    // Disjoint ones leave nothing, and nothing comes back until the state is popped.
    state->PushState();
    // Disjoint from the current region: the result is an empty but non-null outline, which then
    // takes nothing from the large rectangle either.
    state->SetClipPoly(RectPoly(500, 500, 10, 10));
    EXPECT_EQ(state->GetClipPoly()->Count(), 0);
    state->SetClipPoly(RectPoly(0, 0, 1000, 1000));
    EXPECT_EQ(state->GetClipPoly()->Count(), 0);
    // This quad lies inside the earlier overlap, yet against the empty region every vertex is
    // dropped.
    auto quad = RectVertices(70, 40, 10, 10);
    uint32_t count = 6;
    state->ClipPolygon(quad.data(), count, 6);
    EXPECT_EQ(count, 0u);
    // One pop brings back the intersection exactly, compared through its area.
    state->PopState();
    EXPECT_EQ(PolyArea(Copy(state->GetClipPoly())), PolyArea(both));
    // The second pop returns to the four-corner rectangle from before the first push.
    state->PopState();
    EXPECT_EQ(state->GetClipPoly()->Count(), 4);
}

TEST(RenderState, DrawsAgainstARectangle)
{
    // kFan marks the cases whose output is checked by area and bounds rather than by an exact
    // count.
    constexpr uint32_t kFan = 99;
    struct Case {
        const char* name;
        float x, y, w, h;
        uint32_t expected; // 0, 6 (unchanged), or kFan: triangles covering the overlap
    };
    const Case cases[] = {
        {"inside", 20, 20, 30, 30, 6},
        {"touching the edges from inside", 10, 10, 100, 50, 6},
        {"left of it", -50, 20, 40, 10, 0},
        {"right of it", 120, 20, 40, 10, 0},
        {"above it", 20, -30, 10, 20, 0},
        {"below it, touching", 20, 60, 10, 20, 0},
        {"across the right edge", 80, 20, 60, 20, kFan},
        {"over all of it", 0, 0, 200, 200, kFan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_unique<CRenderState>();
        state->SetClipPoly(RectPoly(10, 10, 100, 50));
        // The array is kDrawVertices long, leaving room for the extra vertices a clipped quad
        // produces beyond the six passed in.
        Vertex v[CRenderState::kDrawVertices];
        const auto input = RectVertices(c.x, c.y, c.w, c.h);
        std::copy(input.begin(), input.end(), v);
        uint32_t count = 6;
        state->ClipPolygon(v, count);
        // Draws wholly inside come back untouched, positions and texture coordinates alike; wholly
        // outside ones, including the one only touching the bottom edge at y = 60, come back with
        // a count of 0.
        if (c.expected != kFan) {
            ASSERT_EQ(count, c.expected);
            for (uint32_t i = 0; i < count; ++i) {
                EXPECT_EQ(v[i].x, input[i].x);
                EXPECT_EQ(v[i].u, input[i].u);
            }
            continue;
        }
        ASSERT_GE(count, 3u);
        ASSERT_EQ(count % 3, 0u);
        // A fan of triangles inside the rectangle, covering the overlap, mapped as the quad was.
        const float l = std::max(c.x, 10.0f), r = std::min(c.x + c.w, 110.0f);
        const float t = std::max(c.y, 10.0f), b = std::min(c.y + c.h, 60.0f);
        EXPECT_NEAR(TrianglesArea(v, count), (r - l) * (b - t), 0.01f);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_GE(v[i].x, 10.0f - 1e-3f);
            EXPECT_LE(v[i].x, 110.0f + 1e-3f);
            // Texture coordinates follow position linearly over the original quad: x = 110 in the
            // 80..140 quad gives u = 30 / 60 = 0.5.
            EXPECT_NEAR(v[i].u, (v[i].x - c.x) / c.w, 1e-4f);
            EXPECT_NEAR(v[i].v, (v[i].y - c.y) / c.h, 1e-4f);
            EXPECT_EQ(v[i].diffuse, 0x80FF8040u);
        }
    }
}

TEST(RenderState, VerticesReachTheDeviceInWindowPixelsHalfAPixelUp)
{
    struct Case {
        Vector<float> k, offset;
        FloatMatrix applied;
        Vector<float> in, out;
    };
    // The device position is the drawer's matrix, then a scale by k, then the offset, then minus
    // half a pixel: (3,4) times (2,1.5) plus (10,20) is (16,26), ending at (15.5,25.5); in the
    // third case (3,4) moves to (4,5), doubles to (8,10), shifts to (108,10) and ends at
    // (107.5,9.5).
    const Case cases[] = {
        {{1, 1}, {0, 0}, zq::misc::MatrixIdentity(), {0, 0}, {-0.5f, -0.5f}},
        {{2, 1.5f}, {10, 20}, zq::misc::MatrixIdentity(), {3, 4}, {15.5f, 25.5f}},
        // The drawer's transform acts first, then the aspect mapping.
        {{2, 2}, {100, 0}, zq::misc::MatrixTranslation(1, 1), {3, 4}, {107.5f, 9.5f}},
    };
    for (const Case& c : cases) {
        auto state = std::make_unique<CRenderState>();
        state->SetAspect(c.k, c.offset);
        state->ApplyMatrix(c.applied);
        Vertex v[1];
        v[0].x = c.in.x;
        v[0].y = c.in.y;
        uint32_t count = 1;
        // With no clip region set, the one vertex passes through with only its position changed.
        state->TransformAndClip(v, count, false);
        ASSERT_EQ(count, 1u);
        EXPECT_FLOAT_EQ(v[0].x, c.out.x);
        EXPECT_FLOAT_EQ(v[0].y, c.out.y);
    }
}

TEST(RenderState, ACountLargerThanTheArrayIsCutToIt)
{
    zqtest::LogCapture log;
    auto state = std::make_unique<CRenderState>();
    Vertex v[2];
    uint32_t count = 5;
    // Count 5 against a two-element array: the count is cut to the array's length and a message
    // tagged [renderer][3] is logged.
    state->TransformAndClip(v, count, true);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(log.Contains("[renderer][3]: a draw of 5 vertices in an array of 2, cut to the array"));
}

TEST(RenderState, ClipRegionIsKeptInWindowPixels)
{
    auto state = std::make_unique<CRenderState>();
    // The region is stored after the full transform: (0,0) moves to (5,5), doubles to (10,10) and
    // shifts to (20,10); (10,10) ends at (40,30), with no half-pixel shift.
    state->SetAspect({2, 2}, {10, 0});
    state->ApplyMatrix(zq::misc::MatrixTranslation(5, 5));
    state->SetClipPoly(RectPoly(0, 0, 10, 10));
    const ClipPoly c = Copy(state->GetClipPoly());
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c[0], Vector<float>(20, 10));
    EXPECT_EQ(c[2], Vector<float>(40, 30));
}

TEST(RenderState, NestedRotatedClipsNeverOverflowTheirBuffers)
{
    zqtest::LogCapture log;
    auto state = std::make_unique<CRenderState>();
    // Ten rotations about (500,400), each clipping the 480 x 480 square centred on that point;
    // each level is intersected with every earlier one, so the outline can gain corners at each
    // level.
    const float angles[] = {0.3f, 0.7f, 1.1f, 0.2f, 0.5f, 0.9f, 1.3f, 0.05f, 0.62f, 1.01f};
    std::vector<ClipPoly> levels;
    for (float angle : angles) {
        state->PushState();
        state->SetMatrix(zq::misc::MatrixRotation(angle, 500, 400));
        state->SetClipPoly(RectPoly(260, 160, 480, 480));
        const ClipPoly now = Copy(state->GetClipPoly());
        // The stored outline must fit ClipPoly's fixed capacity however many cuts it has taken.
        ASSERT_LE(now.Count(), ClipPoly::kCapacity);
        ASSERT_GE(now.Count(), 3);
        // Only ever smaller: every corner lies inside every region before it.
        for (const ClipPoly& before : levels)
            for (int32_t i = 0; i < now.Count(); ++i)
                EXPECT_TRUE(Inside(before, now[i].x, now[i].y, 0.2f));
        // The rotation centre lies inside every rotated square, so it stays inside however many
        // levels cut the region.
        EXPECT_TRUE(Inside(now, 500, 400, 0));
        levels.push_back(now);
    }
    const ClipPoly last = levels.back();
    // Back to identity so the 1000 x 800 fan covers the whole region in window pixels.
    state->SetMatrix(zq::misc::MatrixIdentity());

    // Drawn over all of the region: an array of kMaxClippedVertices holds every piece.
    const auto input = CentreFan(0, 0, 1000, 800);
    Vertex big[CRenderState::kMaxClippedVertices];
    std::copy(input.begin(), input.end(), big);
    uint32_t count = 12;
    state->ClipPolygon(big, count);
    ASSERT_GT(count, 0u);
    // The clipped area must match the region's area to within 0.1%, so no piece inside the region
    // was lost.
    EXPECT_NEAR(TrianglesArea(big, count), PolyArea(last), PolyArea(last) * 0.001f);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_TRUE(Inside(last, big[i].x, big[i].y, 0.2f));

    // Two such draws at once do not fit the renderer's 64-vertex array: the triangles that fit are
    // kept, and the log says so.
    Vertex small[CRenderState::kDrawVertices];
    // Two copies of the fan, 24 vertices in all, in an array of kDrawVertices.
    std::copy(input.begin(), input.end(), small);
    std::copy(input.begin(), input.end(), small + 12);
    uint32_t smallCount = 24;
    state->ClipPolygon(small, smallCount);
    // One copy already clips to more than half the array, so the second cannot fit; the result is
    // still whole triangles and at least as many vertices as one copy gave.
    ASSERT_GT(2 * count, CRenderState::kDrawVertices);
    EXPECT_LE(smallCount, CRenderState::kDrawVertices);
    EXPECT_GE(smallCount, count);
    EXPECT_EQ(smallCount % 3, 0u);
    EXPECT_TRUE(log.Contains("[renderer][2]: clipping: a draw of 24 vertices clips to more than 64, the rest dropped"));
}

TEST(RenderState, IntersectionTakesItsOrientationFromTheWholeOutline)
{
    // The first three corners are on one line: they alone cannot tell which side is inside.
    CRenderState::WorkPoly clip;
    // WorkPoly and IntersectConvex are used directly so that the order of the clip outline's
    // corners is under the test's control.
    for (const Vector<float>& p : {Vector<float>(10, 10), Vector<float>(10.05f, 10), Vector<float>(100, 10),
                                   Vector<float>(100, 100), Vector<float>(10, 100)})
        clip.Add(p);
    CRenderState::WorkPoly square;
    for (const Vector<float>& p :
         {Vector<float>(20, 20), Vector<float>(30, 20), Vector<float>(30, 30), Vector<float>(20, 30)})
        square.Add(p);
    CRenderState::WorkPoly result;
    // A square wholly inside the clip comes back with the same corners in the same order.
    CRenderState::IntersectConvex(clip, square, result);
    ASSERT_EQ(result.Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(result[i], square[i]);

    // A region without area holds nothing, not everything.
    CRenderState::WorkPoly point;
    // Four copies of one point make an outline of zero area.
    for (int i = 0; i < 4; ++i)
        point.Add(Vector<float>(50, 50));
    CRenderState::IntersectConvex(point, square, result);
    EXPECT_EQ(result.Count(), 0);
}

TEST(RenderState, ARegionShrunkToAPointStaysEmpty)
{
    auto state = std::make_unique<CRenderState>();
    // A rotated quadrilateral collapsed to its centre, then a large rectangle.
    state->SetMatrix(zq::misc::MatrixScale(0, 0, 50, 50) * zq::misc::MatrixRotation(0.4f, 50, 50));
    // A zero scale leaves this region with no area, and the later large rectangle must not bring
    // any area back.
    state->SetClipPoly(RectPoly(0, 0, 100, 100));
    state->SetMatrix(zq::misc::MatrixIdentity());
    state->SetClipPoly(RectPoly(0, 0, 1000, 1000));
    auto quad = RectVertices(10, 10, 100, 100);
    uint32_t count = 6;
    state->ClipPolygon(quad.data(), count, 6);
    EXPECT_EQ(count, 0u);
}

TEST(RenderState, ALineIsClippedToTheSegmentInsideTheRegion)
{
    auto state = std::make_unique<CRenderState>();
    state->SetClipPoly(RectPoly(10, 10, 100, 50));
    Vertex line[2];
    // Only the start is outside: x = 0 lies left of the region, so it moves to the edge at x = 10
    // while y = 20 is kept exactly.
    line[0].x = 0, line[0].y = 20, line[0].diffuse = 0xFF00FF00;
    line[1].x = 50, line[1].y = 20;
    uint32_t count = 2;
    state->ClipPolygon(line, count);
    ASSERT_EQ(count, 2u);
    EXPECT_NEAR(line[0].x, 10, 1e-4);
    EXPECT_NEAR(line[1].x, 50, 1e-4);
    EXPECT_EQ(line[0].y, 20);
    EXPECT_EQ(line[1].diffuse, 0xFF00FF00u);
    // Wholly outside, in a general position: nothing.
    line[0].x = 0, line[0].y = 0;
    // Both ends lie above y = 10, so the segment misses the region and the count drops to 0.
    line[1].x = 30, line[1].y = 5;
    count = 2;
    state->ClipPolygon(line, count);
    EXPECT_EQ(count, 0u);
}
