/*
 * Tests how a particle system turns its live particles into quads through the renderer.
 * OneParticle loads a one-particle burst declaration at (100, 50) with a life of 100. It steps the
 * system by zero so that the particle exists before any draw. Each test renders, then reads the
 * renderer's collected vertices, the device's blend mode and texture, or the fill-rate meter.
 * Vertices() empties the collected list, so each read covers only the draws since the last read.
 */
#include "ParticleTestSupport.h"

#include "core/ScopedEnv.h"
#include "engine/core/Application.h"

using namespace particletest;

namespace {

class ParticleDrawTest : public ParticleSystemTest {
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        MakeRenderer();
    }

    // One particle of life 100 at (100, 50), still, in the given colours.
    std::unique_ptr<PS> OneParticle(int32_t flags, float size = 1, float spin = 0)
    {
        ParticleRecord r = Decl("spark");
        r.emission = 1;
        r.flags = PS::FlagBurst | flags;
        r.pos[0] = 100;
        r.pos[1] = 50;
        r.lifeTimeMin = r.lifeTimeMax = 100;
        r.size[0] = r.size[1] = r.size[2] = size;
        r.spin[0] = r.spin[1] = r.spin[2] = spin;
        r.startColor = Color(255, 0, 0, 0);
        r.midColor = Color(255, 200, 100, 0);
        r.endColor = Color(0, 100, 50, 0);
        r.texId = Name("puff");
        auto ps = Load(r);
        EXPECT_NE(ps->GetTexture(), nullptr);
        // Step(0) emits the burst without ageing it, so each test starts with the particle at age
        // 0.
        ps->Step(0);
        return ps;
    }

    struct Extent {
        float left, top, right, bottom;
    };
    static Extent ExtentOf(const std::vector<PretransformedVertex>& v)
    {
        Extent e{v[0].x, v[0].y, v[0].x, v[0].y};
        for (const auto& p : v) {
            e.left = std::min(e.left, p.x);
            e.right = std::max(e.right, p.x);
            e.top = std::min(e.top, p.y);
            e.bottom = std::max(e.bottom, p.y);
        }
        return e;
    }
};

} // namespace

TEST_F(ParticleDrawTest, EachParticleIsAQuadOfTheTextureInTheBlendModeOfItsFlags)
{
    struct Case {
        const char* name;
        int32_t flags;
        BlendModes blend;
    };
    // Both cases expect a 16 by 8 quad around (100, 50), with u and v spanning 0 to 0.5. The
    // diffuse is the start colour, with alpha 255.
    const Case cases[] = {{"normal", 0, BlendNormal}, {"additive", PS::FlagAdditive, BlendAdditive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = OneParticle(c.flags);
        ps->Render(m_Renderer.get());
        EXPECT_EQ(m_Renderer->GetDevice()->GetBlendMode(), static_cast<uint32_t>(c.blend));
        EXPECT_EQ(m_Renderer->GetDevice()->GetTexture(0), ps->GetTexture()->GetSurface()->GetTexture());
        const auto v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        // TL, TR, BL, BL, TR, BR; no half-pixel shift.
        const float xs[6] = {92, 108, 92, 92, 108, 108}, ys[6] = {46, 46, 54, 54, 46, 54};
        const float us[6] = {0, 0.5f, 0, 0, 0.5f, 0.5f}, vs[6] = {0, 0, 0.5f, 0.5f, 0, 0.5f};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
            EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
            EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
            EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
            EXPECT_EQ(v[i].z, 0.0f);
            EXPECT_EQ(v[i].rhw, 1.0f);
            EXPECT_EQ(v[i].diffuse, 0xFF000000u);
            EXPECT_EQ(v[i].specular, 0u);
        }
    }
}

TEST_F(ParticleDrawTest, QuadsFollowSizeScaleSpinAndTheRenderersMatrix)
{
    struct Case {
        const char* name;
        float size, spin;
        Vector<float> scale;
        float tx;
        Extent extent;
    };
    // Worked: size 2 doubles the 16 by 8 quad to 32 by 16 about (100, 50). Scale (2, 0.5) gives 32
    // by 4, and a quarter turn swaps the sides to 8 by 16. A spin of 0.005 leaves the quad
    // unturned, and a translation of 10 moves it to 102..118.
    const Case cases[] = {
        {"size 2", 2, 0, {1, 1}, 0, {84, 42, 116, 58}},
        {"particle scale", 1, 0, {2, 0.5f}, 0, {84, 48, 116, 52}},
        {"a quarter turn about its centre", 1, kPi / 2, {1, 1}, 0, {96, 42, 104, 58}},
        {"a spin too small to turn", 1, 0.005f, {1, 1}, 0, {92, 46, 108, 54}},
        {"the renderer's matrix", 1, 0, {1, 1}, 10, {102, 46, 118, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = OneParticle(0, c.size, c.spin);
        ps->SetScale(c.scale);
        // The matrix is pushed and popped around each render, so one case's translation does not
        // carry into the next.
        m_Renderer->PushMatrix();
        m_Renderer->ApplyMatrix(zq::misc::MatrixTranslation(c.tx, 0));
        ps->Render(m_Renderer.get());
        m_Renderer->PopMatrix();
        const auto v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        const Extent e = ExtentOf(v);
        EXPECT_NEAR(e.left, c.extent.left, 1e-3);
        EXPECT_NEAR(e.top, c.extent.top, 1e-3);
        EXPECT_NEAR(e.right, c.extent.right, 1e-3);
        EXPECT_NEAR(e.bottom, c.extent.bottom, 1e-3);
    }
}

TEST_F(ParticleDrawTest, ColoursMoveThroughTheTwoHalvesTimesTheCurrentColour)
{
    auto ps = OneParticle(0);
    m_Renderer->SetColor(Color(255, 255, 255, 255));
    // start (a255 r0 g0), mid (a255 r200 g100), end (a0 r100 g50); life 100.
    const uint32_t expected[] = {0xFF643200, 0xFFC86400, 0x7F964B00};
    for (uint32_t want : expected) {
        ps->Step(25);
        ps->Render(m_Renderer.get());
        const auto v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[0].diffuse, want) << std::hex << want;
    }
    m_Renderer->SetColor(Color(255, 128, 255, 255)); // red at half
    ps->Render(m_Renderer.get());
    // The renderer colour scales each channel: red 150 × 128 / 255 gives 0x4B, while alpha and
    // green stay as they were at full.
    EXPECT_EQ(Vertices()[0].diffuse, 0x7F4B4B00u);
    m_Renderer->SetColor(Color(0, 255, 255, 255));
    // With the renderer's alpha at zero, nothing is drawn.
    ps->Render(m_Renderer.get());
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(ParticleDrawTest, AnAnimatedTextureShowsTheFrameOfEachParticlesAge)
{
    auto ps = OneParticle(0);
    ASSERT_TRUE(ps->SetTexture("blink"));
    EXPECT_STREQ(ps->GetTextureName(), "blink");
    EXPECT_FALSE(ps->SetTexture("nothing"));
    EXPECT_STREQ(ps->GetTextureName(), "blink");
    ASSERT_TRUE(ps->GetTexture()->IsAnimated());
    // The first render shows u 0 to 0.5; after 60 ms of age, the second frame shows u 0.5 to 1.
    const float expected[][2] = {{0, 0.5f}, {0.5f, 1}};
    for (const auto& u : expected) {
        ps->Render(m_Renderer.get());
        const auto v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[0].u, u[0]);
        EXPECT_FLOAT_EQ(v[5].u, u[1]);
        ps->Step(60);
    }
}

TEST_F(ParticleDrawTest, ParticlesTooSmallToSeeLiveOnUndrawn)
{
    // At size 0.05 the quad is too small to draw, but the particle still ages and dies once 101 ms
    // exceed its life of 100.
    auto ps = OneParticle(0, 0.05f);
    ps->Render(m_Renderer.get());
    EXPECT_TRUE(Vertices().empty());
    ps->Step(50);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 1);
    ps->Step(51);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 0);
}

TEST_F(ParticleDrawTest, TheClipRegionCutsParticlesUnlessOff)
{
    auto ps = OneParticle(0);
    m_Renderer->PushState();
    // The clip rectangle ends at x 100, cutting the 92..108 quad to 92..100. PopState then
    // restores the unclipped state.
    m_Renderer->SetClipPoly(zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 0, 100, 768)));
    ps->Render(m_Renderer.get());
    m_Renderer->PopState();
    const auto v = Vertices();
    ASSERT_FALSE(v.empty());
    const Extent e = ExtentOf(v);
    EXPECT_NEAR(e.left, 92, 1e-3);
    EXPECT_NEAR(e.right, 100, 1e-3);
}

TEST_F(ParticleDrawTest, FillRateIsMeasuredFromDebugLevelTwo)
{
    const Name id("spark");
    auto ps = OneParticle(0, 2);
    ps->Render(m_Renderer.get());
    EXPECT_EQ(CFillRateMeter::Instance().GetAverageFill(id), 0.0f); // no application: no debug level

    zqtest::TempDir data;
    zqtest::ScopedEnv env;
    // Points the data folder at a temporary directory while the application exists.
    env.Set("XDG_DATA_HOME", data.Path().c_str());
    struct Case {
        unsigned level;
        float fill, source; // 32-frame averages after one draw at this level
    };
    // At level 2, one size-2 draw covers 32 × 16 screen pixels from a 16 × 8 source frame;
    // averaged over 32 frames, that is 16 and 4. Level 1 records nothing.
    const Case cases[] = {{1, 0, 0}, {2, 32 * 16 / 32.0f, 16 * 8 / 32.0f}, {3, 2 * 32 * 16 / 32.0f, 2 * 16 * 8 / 32.0f}};
    {
        zq::core::CApplication app;
        for (const Case& c : cases) {
            app.SetDebugLevel(c.level);
            ps->Render(m_Renderer.get());
            EXPECT_FLOAT_EQ(CFillRateMeter::Instance().GetAverageFill(id), c.fill) << c.level;
            EXPECT_FLOAT_EQ(CFillRateMeter::Instance().GetAverageSourcePixels(id), c.source) << c.level;
        }
    }
    // Closes the log before the temporary directory is removed at the end of the test.
    zq::diag::CLog::Instance().Close();
}
