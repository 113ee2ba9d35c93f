/*
 * Checks the particle system's generator, loading, capacity, emission, lifetime and timer
 * handling. Systems come from declarations declared into the loader's cache and are driven either
 * directly by Step(ms) or by Update, which takes its time from the system's own timer as Frame
 * advances the fake clock. The main thing observed is the count of live particles after each step.
 * Ages read back show where each birth lands within a step and how a dead particle's slot is
 * refilled.
 */
#include "ParticleTestSupport.h"

using namespace particletest;

// The generator.

TEST_F(ParticleSystemTest, TheGeneratorStartsAtSevenAndCanBeSeededOrReplaced)
{
    EXPECT_FLOAT_EQ(CParticleRandom::Next(), 1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(CParticleRandom::Next(), 30171.0f / 32767.0f);
    EXPECT_FLOAT_EQ(CParticleRandom::Next(), 9477.0f / 32767.0f);
    // The built-in state after the three draws above.
    EXPECT_EQ(CParticleRandom::GetState(), 2768600449u);
    // 117649 is the state after one draw: Between(10, 20) = 10 + 10 × Next then yields the second
    // value of the sequence.
    CParticleRandom::SetState(117649u);
    EXPECT_FLOAT_EQ(CParticleRandom::Between(10.0f, 20.0f), 10.0f + 10.0f * 30171.0f / 32767.0f);

    // While scripted, Next answers from the script and leaves the built-in state untouched.
    Script({0.25f});
    EXPECT_EQ(CParticleRandom::Next(), 0.25f);
    CParticleRandom::SetGenerator(nullptr);
    EXPECT_FLOAT_EQ(CParticleRandom::Next(), 9477.0f / 32767.0f); // the built-in state was left alone
}

// Loading.

TEST_F(ParticleSystemTest, LoadByIdCopiesTheDeclarationAndLogsWhatIsMissing)
{
    ParticleRecord smoke = Decl("smoke");
    smoke.windDirection = kPi / 2;
    smoke.texId = Name("nowhere");
    Declare({smoke, Decl("spark")});

    zqtest::LogCapture log;
    PS ps(NewTimer());
    EXPECT_FALSE(ps.LoadById(Name("")));
    EXPECT_FALSE(ps.LoadById(Name("nope")));
    // An unknown id fails and is logged at level 3.
    EXPECT_TRUE(log.Contains("[particle][3]: cannot load particle: nope"));

    ASSERT_TRUE(ps.LoadById(Name("smoke")));
    // A missing texture is logged at level 2 but does not fail the load.
    EXPECT_TRUE(log.Contains("[particle][2]: texture not found: nowhere"));
    EXPECT_EQ(ps.GetTexture(), nullptr);
    EXPECT_STREQ(ps.GetTextureName(), "nowhere");
    EXPECT_STREQ(ps.GetDeclaration().id.c_str(), "smoke");
    // windDirection π/2 is stored as the unit vector (cos, sin) = (0, 1).
    EXPECT_NEAR(ps.GetDeclaration().wind[0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(ps.GetDeclaration().wind[1], 1.0f);

    // Usable without a texture: it emits and draws nothing.
    ps.Step(10);
    // The default burst of 10 still fires without a texture.
    EXPECT_EQ(ps.GetLifeParticlesCount(), 10);
    MakeRenderer();
    ps.Render(m_Renderer.get());
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(ParticleSystemTest, CapacityComesFromTheEmissionOverALifeAndNeverPasses512)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int32_t flags;
        float lifeMax, systemLife, emission;
        int32_t maxLife;
        int32_t capacity;
        // SetEmission(40) then SetEmission(1000): capacities after each.
        int32_t after40, after1000;
    };
    // Continuous: 20/s × 1 s × 1.5 = 30, then 60 after 40, then 1500 capped at 512 after 1000.
    // Timed uses the shorter 0.5 s: 20 × 0.5 × 1.5 = 15. A burst takes its emission count. A
    // declared limit below the estimate holds at 10, while negative, huge or NaN inputs fall back
    // to 512.
    const Case cases[] = {
        {"continuous: 1.5 lives of emission", PS::FlagContinuous, 1000, 0, 20, 100, 30, 60, 512},
        {"timed: the shorter of life and emission time", 0, 1000, 500, 20, 100, 15, 30, 512},
        {"burst: the burst", PS::FlagBurst, 1000, 0, 10, 100, 10, 40, 512},
        {"declared limit below the estimate: fixed", PS::FlagContinuous, 1000, 0, 20, 10, 10, 10, 10},
        {"declared 1000 with a large emission", PS::FlagContinuous, 1000, 0, 10000, 1000, 512, 512, 512},
        {"negative declared limit", PS::FlagContinuous, 1000, 0, 20, -5, 512, 512, 512},
        {"huge emission", PS::FlagContinuous, 1000, 0, 1e30f, 2000000000, 512, 512, 512},
        {"NaN emission", PS::FlagContinuous, 1000, 0, nan, 100, 512, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.flags = c.flags;
        r.lifeTimeMax = c.lifeMax;
        r.systemLifeTime = c.systemLife;
        r.emission = c.emission;
        r.maxLifeParticles = c.maxLife;
        auto ps = Load(r);
        EXPECT_EQ(ps->GetCapacity(), c.capacity);
        ps->SetEmission(40);
        EXPECT_EQ(ps->GetCapacity(), c.after40);
        ps->SetEmission(10); // never shrinks
        EXPECT_EQ(ps->GetCapacity(), c.after40);
        ps->SetEmission(1000);
        EXPECT_EQ(ps->GetCapacity(), c.after1000);
    }
}

TEST_F(ParticleSystemTest, SetEmissionTakesNothingBelowZero)
{
    PS ps(NewTimer());
    // Negative and NaN rates are both stored as 0.
    const float cases[][2] = {{-3, 0}, {0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {12.5f, 12.5f}};
    for (const auto& c : cases) {
        ps.SetEmission(c[0]);
        EXPECT_EQ(ps.GetEmission(), c[1]) << c[0];
    }
}

// Emission.

TEST_F(ParticleSystemTest, EmissionCountsFollowRateBurstAndEmissionTime)
{
    struct Case {
        const char* name;
        int32_t flags;
        float emission, systemLife, life;
        int32_t maxLife;
        uint32_t step;
        std::vector<int> live; // after each step
    };
    // At 20/s one birth needs 50 ms: with 16 ms steps the total passes 50 at 64 ms (step four) and
    // 100 at 112 ms (step seven). Timed: births come at 10 and 20 ms, and the one due at 30 ms is
    // not below the 30 ms emission time. With a 300 ms life, four of the ten births spread over
    // the 1000 ms step are kept. A huge burst is capped at 512 even with 600 declared.
    const Case cases[] = {
        {"rate 20 by 16 ms: the remainder carries", PS::FlagContinuous, 20, 0, 1000, 512, 16, {0, 0, 0, 1, 1, 1, 2}},
        {"burst once", PS::FlagBurst, 10, 0, 1000, 512, 16, {10, 10, 10}},
        {"timed: while elapsed is below the emission time", 0, 100, 30, 1000, 512, 10, {1, 2, 2, 2}},
        {"stop flag", PS::FlagContinuous | PS::FlagStopEmit, 100, 0, 1000, 512, 10, {0, 0, 0}},
        {"no emission", PS::FlagContinuous, 0, 0, 1000, 512, 10, {0, 0}},
        {"capacity", PS::FlagContinuous, 1e6f, 0, 1000, 5, 16, {5, 5}},
        {"births older than the longest life are skipped", PS::FlagBurst, 10, 0, 300, 512, 1000, {4, 0}},
        {"burst larger than the capacity", PS::FlagBurst, 1e12f, 0, 1000, 600, 16, {512, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.flags = c.flags;
        r.emission = c.emission;
        r.systemLifeTime = c.systemLife;
        r.lifeTimeMin = r.lifeTimeMax = c.life;
        r.maxLifeParticles = c.maxLife;
        auto ps = Load(r);
        std::vector<int> live;
        for (size_t i = 0; i < c.live.size(); ++i) {
            ps->Step(c.step);
            live.push_back(ps->GetLifeParticlesCount());
        }
        EXPECT_EQ(live, c.live);
    }
}

TEST_F(ParticleSystemTest, StoppingEmptiesTheAccumulator)
{
    ParticleRecord r = Decl("p");
    r.flags = PS::FlagContinuous;
    r.emission = 20; // one per 50 ms
    auto ps = Load(r);
    // 40 of the 50 ms needed for a birth builds up here.
    ps->Step(40);
    ps->SetFlags(PS::FlagContinuous | PS::FlagStopEmit);
    ps->Step(40);
    ps->SetFlags(PS::FlagContinuous);
    ps->Step(40); // 40 ms carried over would have made one
    EXPECT_EQ(ps->GetLifeParticlesCount(), 0);
    ps->Step(10);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 1);
}

TEST_F(ParticleSystemTest, BurstsComeOncePerArmingAndTheSystemDiesWithThem)
{
    ParticleRecord r = Decl("p");
    r.lifeTimeMin = r.lifeTimeMax = 100;
    auto ps = Load(r);
    // Update steps by the 16 ms frame through the system's timer.
    Frame(16);
    ps->Update();
    EXPECT_EQ(ps->GetLifeParticlesCount(), 10);
    // The particle array holds exactly the burst.
    EXPECT_EQ(ps->GetArraySize(), 10u);
    EXPECT_FALSE(ps->IsDead());
    ps->Step(101 - 14); // the oldest was born 14 ms into the first step
    EXPECT_GT(ps->GetLifeParticlesCount(), 0);
    ps->Step(14);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 0);
    EXPECT_TRUE(ps->IsDead());
    EXPECT_EQ(ps->GetArraySize(), 0u); // released when empty

    // Rearm lets the spent burst fire again on the next step.
    ps->Rearm();
    ps->Step(0);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 10);
    ps->GetTimer()->SetTime(500);
    // Reset clears the particles, the elapsed time and the timer's time, and the burst fires again
    // without Rearm.
    ps->Reset();
    EXPECT_EQ(ps->GetLifeParticlesCount(), 0);
    EXPECT_EQ(ps->GetElapsed(), 0u);
    EXPECT_EQ(ps->GetTimer()->GetTime(), 0);
    ps->Step(0);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 10);
}

TEST_F(ParticleSystemTest, IsDeadByKindOfSystem)
{
    struct Case {
        const char* name;
        int32_t flags;
        float systemLife;
        uint32_t step;
        bool deadBefore, deadAfterStep;
    };
    // A burst system with emission 0 is dead before any step. A timed one dies only once elapsed
    // passes its emission time, so 5000 ms exactly is not enough.
    const Case cases[] = {
        {"continuous never", PS::FlagContinuous | PS::FlagStopEmit, 0, 5000, false, false},
        {"timed: after its emission time, empty", 0, 100, 5000, false, true},
        {"timed: not at its emission time exactly", 0, 5000, 5000, false, false},
        {"burst: when empty", PS::FlagBurst, 0, 5000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.flags = c.flags;
        r.emission = 0;
        r.systemLifeTime = c.systemLife;
        auto ps = Load(r);
        EXPECT_EQ(ps->IsDead(), c.deadBefore);
        ps->Step(c.step);
        EXPECT_EQ(ps->IsDead(), c.deadAfterStep);
    }
}

TEST_F(ParticleSystemTest, UpdateFollowsTheTimerAndFastForwardMovesIt)
{
    ParticleRecord r = Decl("p");
    r.flags = PS::FlagContinuous;
    r.emission = 100; // one per 10 ms
    auto ps = Load(r);
    Frame(16);
    ps->Update();
    EXPECT_EQ(ps->GetElapsed(), 16u);
    ps->Pause(true);
    EXPECT_TRUE(ps->IsPaused());
    Frame(40);
    // A paused system's Update leaves elapsed unchanged.
    ps->Update();
    EXPECT_EQ(ps->GetElapsed(), 16u);
    ps->Pause(false);
    EXPECT_FALSE(ps->IsPaused());

    ps->GetTimer()->SetTime(100);
    ps->FastForward(50, 20); // 20, 20, then 10
    EXPECT_EQ(ps->GetElapsed(), 66u);
    EXPECT_EQ(ps->GetTimer()->GetTime(), 150);
    // 16 + 50 = 66 ms at one birth per 10 ms gives 6.
    EXPECT_EQ(ps->GetLifeParticlesCount(), 6);
    ps->FastForward(40, 0); // one step of the whole time rather than none ever
    EXPECT_EQ(ps->GetElapsed(), 106u);
    EXPECT_EQ(ps->GetTimer()->GetTime(), 190);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 10);

    // Built with no timer, Update has no time to read and changes nothing.
    PS untimed;
    untimed.Update(); // no time to step by
    EXPECT_EQ(untimed.GetElapsed(), 0u);
    EXPECT_FALSE(untimed.IsPaused());
}

TEST_F(ParticleSystemTest, CopiesTakeTheParticlesAndACloneOfTheTimer)
{
    auto ps = Load(Decl("p"));
    ps->Step(10);
    PS copy(*ps);
    ASSERT_NE(copy.GetTimer(), nullptr);
    EXPECT_NE(copy.GetTimer(), ps->GetTimer());
    ASSERT_EQ(copy.GetLifeParticlesCount(), 10);
    EXPECT_NE(copy.GetParticles(), ps->GetParticles());
    // The copy holds its own particle array, byte-equal to the source.
    EXPECT_EQ(std::memcmp(copy.GetParticles(), ps->GetParticles(), 10 * sizeof(Particle)), 0);
}

// Life and age.

TEST_F(ParticleSystemTest, ParticlesAgeAndTheDeadMakeRoomForTheLast)
{
    ParticleRecord r = Decl("p");
    r.emission = 3;
    r.lifeTimeMin = r.lifeTimeMax = 50;
    auto ps = Load(r);
    const auto ages = [&ps] {
        std::vector<int> out;
        for (int i = 0; i < ps->GetLifeParticlesCount(); ++i)
            out.push_back(ps->GetParticles()[i].age);
        return out;
    };
    ps->Step(10); // born 0, 3 and 6 ms into the step
    EXPECT_EQ(ages(), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(ps->GetParticles()[0].life, 50);
    ps->Step(44); // not past their life yet
    EXPECT_EQ(ages(), (std::vector<int>{44, 47, 50}));
    // Capacity grows to the new burst size of 6.
    ps->SetEmission(6); // a larger burst makes room for itself
    EXPECT_EQ(ps->GetCapacity(), 6);
    ps->Rearm();
    ps->Step(3); // one dies; four of the six fit
    // Six births are spread across 3 ms, and only four fit beside the two survivors.
    EXPECT_EQ(ages(), (std::vector<int>{47, 50, 0, 0, 1, 1}));
    ps->Step(1); // the second dies; the last takes its place and is stepped there
    EXPECT_EQ(ages(), (std::vector<int>{48, 2, 1, 1, 2}));
}

TEST_F(ParticleSystemTest, AStepLongerThanAnAgeCanHoldStillEndsTheParticle)
{
    ParticleRecord r = Decl("p");
    r.emission = 1;
    r.lifeTimeMin = r.lifeTimeMax = 65500;
    auto ps = Load(r);
    ps->Step(0);
    ASSERT_EQ(ps->GetLifeParticlesCount(), 1);
    ps->Step(70000); // 70000 in 16 bits would be a young 4464
    EXPECT_EQ(ps->GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, LivesAreClampedIntoTheAgeRange)
{
    // Lives are capped at 65500, cut to whole ms (65499.9 becomes 65499), and negative lives
    // become 0.
    const float cases[][3] = {{100000, 100000, 65500}, {65500, 65500, 65500}, {65499.9f, 65499.9f, 65499}, {-20, 0, 0}};
    for (const auto& c : cases) {
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.lifeTimeMin = c[0];
        r.lifeTimeMax = c[1];
        auto ps = Load(r);
        Script({}); // the lowest life
        ps->Step(0);
        ASSERT_EQ(ps->GetLifeParticlesCount(), 1) << c[0];
        EXPECT_EQ(ps->GetParticles()[0].life, c[2]) << c[0];
        // A life of 0 has no halves: no rate may come out infinite or NaN.
        EXPECT_TRUE(std::isfinite(ps->GetParticles()[0].sizeRate[0]) && std::isfinite(ps->GetParticles()[0].spinRate[0]));
    }
}

