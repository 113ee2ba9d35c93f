/*
 * Tests particle objects that wrap a particle system, built by Make from a hand-made description
 * rather than from a clip declaration. SetUp declares three particle declarations on the "puff"
 * texture that differ only in the shape and size of their emitter. Make stores each description
 * and object in the fixture, so they live until TearDown. Tick runs time, then calls Update and
 * UpdateAnimation in that order. The tests then read the wrapped system's pause state, particle
 * count, elapsed time, emitter size and scale.
 */
#include "ClipTestSupport.h"
#include "ClipObjectTestSupport.h"

#include "engine/anim/ParticleObject.h"

#include <cmath>

using namespace cliptest;
using particletest::Decl;
using particletest::Declare;
using particletest::PS;
using zq::misc::Poly4FromRect;
using zq::misc::Rect;
using zq::misc::anim::CParticleObject;
using zq::misc::anim::ParticleTypeData;

namespace {

class ParticleObjectTest : public ClipTest
{
protected:
    void SetUp() override
    {
        ClipTest::SetUp();
        MakeRenderer();
        // Still particles of one second at (100, 50), 100 a second from a point, on the "puff" texture.
        zq::graphics::ParticleRecord stream = Decl("stream");
        stream.flags = PS::FlagContinuous;
        stream.emission = 100;
        stream.pos[0] = 100;
        stream.pos[1] = 50;
        stream.texId = particletest::Name("puff");
        zq::graphics::ParticleRecord small = stream;
        small.id = particletest::Name("small");
        small.emiterType = PS::EmiterRectangle;
        small.emiterSize[0] = 10;
        small.emiterSize[1] = 20;
        zq::graphics::ParticleRecord wide = small;
        wide.id = particletest::Name("wide");
        wide.emiterSize[0] = 80;
        Declare({stream, small, wide});
    }

    void TearDown() override
    {
        // Destroys the objects before the base fixture's teardown, while what SetUp declared still
        // exists.
        m_Objects.clear();
        ClipTest::TearDown();
    }

    // A particle object loaded from a description of those keys.
    // The object and its keys get a 50 x 50 contour, which leaves the declaration's sizes as they are.
    CParticleObject& Make(std::vector<KeyPoint> keys, bool fixEmit = true, bool scale = false, int advance = 300,
                          const char* id = "stream")
    {
        // The same 50 by 50 contour is copied into every key and into the description. A test that
        // sets another contour, such as 100 by 100, is therefore measured against 50.
        const float contour[8] = {-25, -25, 25, -25, 25, 25, -25, 25};
        for (KeyPoint& key : keys)
            std::memcpy(key.contour, contour, sizeof(contour));
        ParticleTypeData data;
        data.declaration = zq::String<char, 88>(id);
        data.advanceTime = advance;
        data.fixedEmission = fixEmit ? 1 : 0;
        data.scale = scale ? 1 : 0;
        // Descriptions are kept in m_Descriptions for the fixture's lifetime, next to the objects
        // loaded from them.
        m_Descriptions.push_back(std::make_unique<Description>(ClipObjectBase::KindParticle, keys,
                                                               std::vector<std::pair<int, std::string>>{}, &data,
                                                               sizeof(data)));
        std::memcpy(m_Descriptions.back()->Get()->contour, contour, sizeof(contour));
        m_Objects.push_back(std::make_unique<CParticleObject>());
        m_Objects.back()->Load(m_Descriptions.back()->Get(), nullptr);
        return *m_Objects.back();
    }

    void Tick(CParticleObject& object, int ms)
    {
        Run(ms);
        object.Update();
        object.UpdateAnimation();
    }

    Extent DrawExtent(const CParticleObject& object)
    {
        Vertices();
        object.Draw(m_Renderer.get());
        return ExtentOf(Vertices());
    }

    std::vector<std::unique_ptr<Description>> m_Descriptions;
    std::vector<std::unique_ptr<CParticleObject>> m_Objects;
};

} // namespace

TEST_F(ParticleObjectTest, AStartKeyHoldsEmissionUntilItIsReached)
{
    // With the start key at 500, Play leaves the system paused. After 400 ms no particle exists
    // yet, and the tick that reaches 500 unpauses it.
    CParticleObject& object = Make({Key(0, 0, 0, false), Key(500, 0, 0, false, CParticleObject::StartEmission),
                                    Key(1000, 0, 0, false)});
    object.Play();
    EXPECT_TRUE(object.GetSystem().IsPaused());
    Tick(object, 0);
    Tick(object, 400);
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0);
    EXPECT_TRUE(object.GetSystem().IsPaused());

    Tick(object, 100);
    EXPECT_FALSE(object.GetSystem().IsPaused());
    // Emission starts fast-forwarded by the advance time: 300 ms of 100 a second.
    EXPECT_EQ(object.GetSystem().GetElapsed(), 300u);
    // 100 a second for 300 ms gives about 30 particles, and the tolerance of one covers rounding
    // in the emission.
    EXPECT_NEAR(object.GetSystem().GetLifeParticlesCount(), 30, 1);

    // Without a start key, Play emits at once.
    CParticleObject& plain = Make({Key(0, 0, 0, false), Key(1000, 0, 0, false)});
    plain.Play();
    EXPECT_FALSE(plain.GetSystem().IsPaused());
    EXPECT_NEAR(plain.GetSystem().GetLifeParticlesCount(), 30, 1);
}

TEST_F(ParticleObjectTest, OnlyAStopKeyStopsTheParticles)
{
    CParticleObject& object = Make({Key(0, 0, 0, false), Key(1000, 0, 0, false)});
    object.Play();
    Tick(object, 100);
    const int before = object.GetSystem().GetLifeParticlesCount();
    ASSERT_GT(before, 0);
    // Pausing the object leaves the system running, so the count keeps growing.
    object.Pause();
    Tick(object, 100);
    EXPECT_FALSE(object.GetSystem().IsPaused());
    EXPECT_GT(object.GetSystem().GetLifeParticlesCount(), before);

    object.Play();
    // The stop flag pauses the system and clears its particles at once, and it reads back as the
    // custom flags.
    object.SetCustomFlags(CParticleObject::StopEmission);
    EXPECT_TRUE(object.GetSystem().IsPaused());
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0);
    EXPECT_EQ(object.GetCustomFlags(), static_cast<uint32_t>(CParticleObject::StopEmission));
    // A start key resumes it; a restart key begins again from the advance time.
    object.SetCustomFlags(CParticleObject::StartEmission);
    EXPECT_FALSE(object.GetSystem().IsPaused());
    Tick(object, 200);
    object.SetCustomFlags(CParticleObject::RestartEmission);
    // After 200 ms of running, the restart flag sets the elapsed time back to the advance time of
    // 300.
    EXPECT_EQ(object.GetSystem().GetElapsed(), 300u);
    // Played from a stop again, a start-keyed object holds one pause only: one start key resumes it.
    CParticleObject& keyed = Make({Key(0, 0, 0, false, CParticleObject::StartEmission), Key(1000, 0, 0, false)});
    // Play, Stop, Play must not stack two pauses; if they did, the single start key below would
    // leave the system paused.
    keyed.Play();
    keyed.Stop();
    keyed.Play();
    keyed.SetCustomFlags(CParticleObject::StartEmission);
    EXPECT_FALSE(keyed.GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, FixedEmissionLeavesEmittedParticlesBehind)
{
    struct Case
    {
        bool fixEmit;
        float centreX, centreY; // of what is drawn after moving the object to (200, 300)
    };
    // With fixed emission the particles stay where the emitter was when they left it; without,
    // the whole system is drawn at the object.
    const Case cases[] = {{true, 0, 0}, {false, 200, 300}};
    for (const Case& c : cases) {
        CParticleObject& object = Make({Key(0, 0, 0, false), Key(1000, 0, 0, false)}, c.fixEmit);
        object.Play();
        object.DoSetPos(Vector<float>(200, 300));
        const Extent e = DrawExtent(object);
        EXPECT_NEAR(e.right - e.left, 16.0f, 0.01f) << c.fixEmit;
        EXPECT_NEAR((e.left + e.right) / 2.0f, c.centreX, 0.01f) << c.fixEmit;
        EXPECT_NEAR((e.top + e.bottom) / 2.0f, c.centreY, 0.01f) << c.fixEmit;
    }
}

TEST_F(ParticleObjectTest, TheContourScalesEmitterOrParticles)
{
    struct Case
    {
        const char* id;
        bool scale;
        bool fixEmit;
        Vector<float> emitter;
        Vector<float> particleScale;
        float emission;
    };
    // A 100 x 100 contour; emitters under 50 count as 50.
    const Case cases[] = {
        {"small", false, true, {20, 40}, {1, 1}, 400},
        {"wide", false, true, {100, 40}, {1, 1}, 250},
        {"small", true, true, {20, 40}, {2, 2}, 100},
        {"small", true, false, {10, 20}, {1, 1}, 100},
    };
    for (const Case& c : cases) {
        // Advance 0 and no keys, so nothing is emitted before the checks.
        CParticleObject& object = Make({}, c.fixEmit, c.scale, 0, c.id);
        object.SetPoly(Poly4FromRect(Rect<float>(-50, -50, 100, 100)));
        const std::string what = std::string(c.id) + (c.scale ? " scaled" : "") + (c.fixEmit ? " fixed" : "");
        EXPECT_EQ(object.GetSystem().GetEmiterSize(), c.emitter) << what;
        EXPECT_EQ(object.GetSystem().GetScale(), c.particleScale) << what;
        EXPECT_NEAR(object.GetSystem().GetEmission(), c.emission, 0.001f) << what;
        EXPECT_EQ(object.GetPoly(), Poly4FromRect(Rect<float>(-50, -50, 100, 100))) << what;
        // ResetPoly returns the object's scale to 1 by 1.
        object.ResetPoly();
        EXPECT_EQ(object.GetScale(), Vector<float>(1, 1)) << what;
    }
}

TEST_F(ParticleObjectTest, SlotsReachTheSystem)
{
    CParticleObject& object = Make({});
    EXPECT_STREQ(object.GetType(), "particle");
    EXPECT_STREQ(object.GetResourceId().c_str(), "stream");
    object.SetAdditiveBlend(true);
    EXPECT_TRUE(object.IsAdditiveBlend());
    EXPECT_TRUE(object.GetSystem().GetFlags() & PS::FlagAdditive);
    object.SetAdditiveBlend(false);
    EXPECT_FALSE(object.GetSystem().GetFlags() & PS::FlagAdditive);
    object.SetAngle(0.5f);
    EXPECT_EQ(object.GetSystem().GetAngle(), 0.5f);
    // Turning fixed emission off zeroes the system's angle, while the object keeps its 0.5.
    object.SetFixEmit(false);
    EXPECT_EQ(object.GetSystem().GetAngle(), 0.0f);
    EXPECT_EQ(object.GetAngle(), 0.5f);

    std::unique_ptr<zq::misc::anim::CClipObject> clone(object.Clone());
    auto* copy = dynamic_cast<CParticleObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone gets a timer of its own and copies the fixed-emission setting.
    EXPECT_NE(copy->GetSystem().GetTimer(), object.GetSystem().GetTimer());
    EXPECT_FALSE(copy->IsFixEmit());
}
