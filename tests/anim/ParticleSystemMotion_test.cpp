/*
 * Checks how a particle system fills in each new particle and then moves it. Each test builds a
 * declaration, loads it through the fixture's Load, drives it with Step and SetLocation, and reads
 * the result back from GetParticles. Where a value depends on random draws, CParticleRandom's
 * generator is swapped for ScriptedDraw, so each draw is known and the order of g_Draws matches
 * the order in which the system takes them. Every expected number is worked by hand from the
 * declaration and the draws, so a change to the draw order or to any formula shows up as a
 * mismatch.
 */
#include "ParticleTestSupport.h"

using namespace particletest;

// What one particle gets at its birth.

TEST_F(ParticleSystemTest, ABirthTakesItsDrawsInOrder)
{
    ParticleRecord r = Decl("p");
    r.emission = 1;
    r.pos[0] = 100;
    r.pos[1] = 200;
    r.emiterType = PS::EmiterRectangle;
    r.emiterSize[0] = 20;
    r.emiterSize[1] = 10;
    r.radAccMin = 10, r.radAccMax = 20;
    r.gravMin = 0, r.gravMax = 100;
    r.windMin = 30, r.windMax = 50;
    r.tangAccMin = 4, r.tangAccMax = 8;
    r.direction = 0.5f, r.spread = 1;
    r.startSpeedMin = 10, r.startSpeedMax = 30;
    r.lifeTimeMin = 100, r.lifeTimeMax = 300;
    r.baseVarColor = Color(0, 20, 0, 0);
    r.startColor = Color(255, 100, 0, 0);
    r.midColor = Color(255, 200, 0, 0);
    r.endColor = Color(255, 50, 0, 0);
    r.varColor = Color(0, 255, 0, 0);
    const float size[5] = {1, 3, 0.5f, 0.5f, 0.2f};
    const float spin[5] = {0.1f, 1.1f, 2.1f, 0.5f, 0.4f};
    std::copy(size, size + 5, r.size);
    std::copy(spin, spin + 5, r.spin);

    // Shape y, shape x, radial, gravity, [wind], tangential, then angle, speed, life, four colour
    // offsets (a r g b), four start channels (a r g b), size variation, size, spin variation and spin
    // at one half, then [spin direction].
    const auto draws = [](std::vector<float> front, std::vector<float> back) {
        // The 15 halves cover every draw from angle to spin, so each of those values sits
        // mid-range: speed 10 + 20 × 0.5 = 20 and life 100 + 200 × 0.5 = 200.
        front.insert(front.end(), 15, 0.5f);
        front.insert(front.end(), back.begin(), back.end());
        return front;
    };
    struct Case {
        const char* name;
        int32_t flags;
        std::vector<float> draws;
        float wind, sign;
        int drawCount;
    };
    // The front draws work out as follows. y 0.25 and x 0.75 place the particle 2.5 above and 5
    // right of (100, 200) on the 20 x 10 rectangle. Radial is 10 + 10 × 0.5 = 15, gravity 100 ×
    // 0.5 = 50 and tangential 4 + 4 × 0.25 = 5. The optional wind is 30 + 20 × 0.75 = 45. Counts
    // are 5 + 15 = 20, plus one each for wind and spin direction; a spin-direction draw of 0.75
    // turns the spin, while 0.5 leaves it.
    const Case cases[] = {
        {"plain", PS::FlagBurst, draws({0.25f, 0.75f, 0.5f, 0.5f, 0.25f}, {}), 0, 1, 20},
        {"wind and a spin turned round", PS::FlagBurst | PS::FlagWind | PS::FlagRandomSpinDirection,
         draws({0.25f, 0.75f, 0.5f, 0.5f, 0.75f, 0.25f}, {0.75f}), 45, -1, 22},
        {"spin kept at one half", PS::FlagBurst | PS::FlagRandomSpinDirection,
         draws({0.25f, 0.75f, 0.5f, 0.5f, 0.25f}, {0.5f}), 0, 1, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.flags = c.flags;
        auto ps = Load(r);
        // The draws are set by hand rather than through Script, because a case holds its draws in
        // a vector and Script takes an initializer list.
        g_Draws.assign(c.draws.begin(), c.draws.end());
        g_DrawCount = 0;
        // The script is in place only around Step, so the work inside Load takes no scripted
        // draws.
        CParticleRandom::SetGenerator(ScriptedDraw);
        ps->Step(0);
        CParticleRandom::SetGenerator(nullptr);
        // The count shows that no draw is skipped or taken twice; once the script runs out,
        // further draws would quietly be 0.
        EXPECT_EQ(g_DrawCount, c.drawCount);
        ASSERT_EQ(ps->GetLifeParticlesCount(), 1);
        const Particle& p = ps->GetParticles()[0];
        EXPECT_NEAR(p.position.x, 105.0f, 1e-4);
        EXPECT_NEAR(p.position.y, 197.5f, 1e-4);
        // The birth point is the position cut to whole units, so 197.5 becomes 197.
        EXPECT_EQ(p.birth[0], 105);
        EXPECT_EQ(p.birth[1], 197);
        EXPECT_FLOAT_EQ(p.radialAcc, 15);
        EXPECT_FLOAT_EQ(p.gravity, 50);
        EXPECT_FLOAT_EQ(p.wind, c.wind);
        EXPECT_FLOAT_EQ(p.tangentialAcc, 5);
        // At angle 0 the velocity points straight up: x follows sin and y follows minus cos, so up
        // is negative y.
        EXPECT_FLOAT_EQ(p.velocity.x, std::sin(0.5f) * 20);
        EXPECT_FLOAT_EQ(p.velocity.y, -std::cos(0.5f) * 20);
        EXPECT_EQ(p.life, 200);
        EXPECT_EQ(p.age, 0);
        // Index 0 holds red and index 3 an alpha of 255. Mid and end red each rise by 10 from
        // their declared 200 and 50, while start red climbs from 100 to 160 because the start
        // channels add varColor's share on top.
        const uint8_t start[4] = {160, 0, 0, 255}, mid[4] = {210, 0, 0, 255}, end[4] = {60, 0, 0, 255};
        EXPECT_EQ(std::memcmp(p.startColor, start, 4), 0);
        EXPECT_EQ(std::memcmp(p.midColor, mid, 4), 0);
        EXPECT_EQ(std::memcmp(p.endColor, end, 4), 0);
        // Rates are per ms over each 100 ms half of the 200 ms life, so 0.015 moves the size by
        // 1.5 across the first half.
        EXPECT_NEAR(p.size, 1.6f, 1e-6);
        EXPECT_NEAR(p.sizeRate[0], 0.015f, 1e-7);
        EXPECT_NEAR(p.sizeRate[1], -0.025f, 1e-7);
        EXPECT_NEAR(p.angle, 0.55f, 1e-6);
        // A turned spin flips the sign of both rates but leaves the starting angle of 0.55 alone.
        EXPECT_NEAR(p.spinRate[0], c.sign * 0.0075f, 1e-7);
        EXPECT_NEAR(p.spinRate[1], c.sign * 0.01f, 1e-7);
    }
}

TEST_F(ParticleSystemTest, ColourChannelsSaturateAboveAByteAndWrapBelowIt)
{
    struct Case {
        const char* name;
        Color start, base;
        float offset; // the draw for every colour offset
        uint8_t red;
    };
    // Each colour offset is the base variation times its draw. Above 255: 250 + 100 × 1 = 350
    // saturates at 255. Below 0: a red of -1 keeps its low byte, 255, instead of being clamped to
    // 0.
    const Case cases[] = {
        {"in range", Color(255, 100, 0, 0), Color(0, 0, 0, 0), 0, 100},
        {"above 255", Color(255, 250, 0, 0), Color(0, 100, 0, 0), 1, 255},
        {"below 0: the low 8 bits", Color(255, -1, 0, 0), Color(0, 0, 0, 0), 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        // All three colours share one start, so the start and end red must agree; the
        // start-channel draws run past the script and come out as 0.
        r.startColor = r.midColor = r.endColor = c.start;
        r.baseVarColor = c.base;
        auto ps = Load(r);
        // Radial, gravity, tangential, angle, speed, life, then the four offsets.
        Script({0, 0, 0, 0, 0, 0, c.offset, c.offset, c.offset, c.offset});
        ps->Step(0);
        EXPECT_EQ(ps->GetParticles()[0].startColor[0], c.red);
        EXPECT_EQ(ps->GetParticles()[0].endColor[0], c.red);
    }
}

TEST_F(ParticleSystemTest, EmitterShapesAndTheirTurn)
{
    struct Case {
        const char* name;
        int32_t type, flags;
        float angle, rotation;
        std::initializer_list<float> draws;
        float x, y;
    };
    // a is a quarter of the 6.29 turn used for angles; the expected point of the three-miss case
    // is built from it.
    const float a = 0.5f * 3.145f;
    // Type 0 is the rectangle, 1 the ellipse and 2 the point. Area draws go y then x, mapping 0 to
    // the low edge and 1 to the high edge of the 20 x 10 box, so 0.25 and 0.75 give (5, -2.5).
    // Outline cases take one draw: one lands on each side, and a draw of 1 ends at the corner
    // (-10, -5). The ellipse outline draw is a fraction of a 6.29 turn scaled by the half sizes 10
    // and 5. The three-miss case feeds three corner pairs, each outside the ellipse, before its
    // final draws.
    const Case cases[] = {
        {"point", 2, 0, 0, 0, {0.9f, 0.9f}, 0, 0},
        {"rectangle area", 0, 0, 0, 0, {0.25f, 0.75f}, 5, -2.5f},
        {"rectangle outline, top", 0, PS::FlagEmitFromOutline, 0, 0, {0.1f}, 4, -5},
        {"rectangle outline, right", 0, PS::FlagEmitFromOutline, 0, 0, {0.4f}, 10, 1},
        {"rectangle outline, bottom", 0, PS::FlagEmitFromOutline, 0, 0, {0.6f}, -4, 5},
        {"rectangle outline, left", 0, PS::FlagEmitFromOutline, 0, 0, {0.9f}, -10, -1},
        {"rectangle outline, the whole way round", 0, PS::FlagEmitFromOutline, 0, 0, {1.0f}, -10, -5},
        {"ellipse outline", 1, PS::FlagEmitFromOutline, 0, 0, {0.25f}, std::cos(0.25f * 6.29f) * 10, std::sin(0.25f * 6.29f) * 5},
        {"ellipse area, first try", 1, 0, 0, 0, {0.75f, 0.5f}, 0, 2.5f},
        {"ellipse area, three misses", 1, 0, 0, 0, {0, 0, 1, 1, 0, 1, 0.5f, 0.25f}, std::cos(a) * 10, std::fabs(std::sin(a) * 5) / 2},
        {"turned by the emitter angle", 0, 0, kPi / 2, 0, {0.5f, 1.0f}, 0, -10},
        {"turned back by the owner's rotation", 0, 0, kPi / 2, kPi / 2, {0.5f, 1.0f}, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.flags = PS::FlagBurst | c.flags;
        r.emiterType = c.type;
        r.emiterSize[0] = 20;
        r.emiterSize[1] = 10;
        r.emiterAngle = c.angle;
        auto ps = Load(r);
        // With only the emitter angle, the point (10, 0) from draws 0.5 and 1.0 turns to (0, -10);
        // the owner's rotation of the same size turns it back.
        ps->SetAngle(c.rotation);
        Script(c.draws);
        ps->Step(0);
        ASSERT_EQ(ps->GetLifeParticlesCount(), 1);
        EXPECT_NEAR(ps->GetParticles()[0].position.x, c.x, 1e-4);
        EXPECT_NEAR(ps->GetParticles()[0].position.y, c.y, 1e-4);
    }
}

// Movement.

TEST_F(ParticleSystemTest, OneStepUnderSpeedGravityAndWind)
{
    struct Case {
        const char* name;
        int32_t flags;
        float size;
        float vx, vy;
    };
    // Speed 100 up, gravity 50, wind 40 to the right, 100 ms.
    const Case cases[] = {
        {"speed and gravity", 0, 2, 0, -95},
        {"wind", PS::FlagWind, 2, 4, -95},
        {"wind times size", PS::FlagWind | PS::FlagWindBySize, 2, 8, -95},
        {"wind over size", PS::FlagWind | PS::FlagWindBySize | PS::FlagWindDivideBySize, 2, 2, -95},
        {"wind by a size of nothing", PS::FlagWind | PS::FlagWindBySize, 0, 0, -95},
        {"gravity times size", PS::FlagGravityBySize, 2, 0, -90},
        {"gravity over size", PS::FlagGravityBySize | PS::FlagGravityDivideBySize, 2, 0, -97.5f},
        {"gravity by a size of nothing", PS::FlagGravityBySize | PS::FlagGravityDivideBySize, 0, 0, -100},
    };
    // Starting velocity is (0, -100). After 100 ms vy = -100 + 50 × 0.1 = -95 and vx = 40 × 0.1 =
    // 4. "By size" doubles the term at size 2 and "over size" then halves it: gravity over size
    // gives -100 + 25 × 0.1 = -97.5. A size of 0 drops the scaled term instead of dividing by it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.flags = PS::FlagBurst | c.flags;
        r.startSpeedMin = r.startSpeedMax = 100;
        r.gravMin = r.gravMax = 50;
        r.windMin = r.windMax = 40;
        r.windDirection = 0;
        r.size[0] = r.size[1] = r.size[2] = c.size;
        auto ps = Load(r);
        // Step(0) only gives birth; the 100 ms step alone moves the particle.
        ps->Step(0);
        ps->Step(100);
        ASSERT_EQ(ps->GetLifeParticlesCount(), 1);
        const Particle& p = ps->GetParticles()[0];
        EXPECT_NEAR(p.velocity.x, c.vx, 1e-4);
        EXPECT_NEAR(p.velocity.y, c.vy, 1e-4);
        // Position moves by the new velocity times 0.1 s, so the step updates velocity before
        // position.
        EXPECT_NEAR(p.position.x, c.vx / 10, 1e-5);
        EXPECT_NEAR(p.position.y, c.vy / 10, 1e-5);
    }
}

TEST_F(ParticleSystemTest, RadialAndTangentialAccelerationPointFromTheBirthPointOrTheEmitter)
{
    // Born at (10.5, -0.5) of a 21 x 1 rectangle at (0, 0): its birth point is (10, 0).
    const float s = std::sqrt(0.5f);
    const float len = std::sqrt(10.5f * 10.5f + 0.25f);
    struct Case {
        const char* name;
        int32_t flags;
        float dx, dy; // the unit direction outwards
    };
    // From the birth point the outward vector is (10.5, -0.5) - (10, 0) = (0.5, -0.5), normalised
    // to (s, -s); from the emitter it is the position itself over len.
    const Case cases[] = {
        {"from the birth point", 0, s, -s},
        {"from the emitter", PS::FlagAccelerateFromEmitter, 10.5f / len, -0.5f / len},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.flags = PS::FlagBurst | c.flags;
        r.emiterType = PS::EmiterRectangle;
        r.emiterSize[0] = 21;
        r.emiterSize[1] = 1;
        r.radAccMin = r.radAccMax = 30;
        r.tangAccMin = r.tangAccMax = 20;
        auto ps = Load(r);
        // Draw y 0 and x 1 put the particle at the rectangle's corner (10.5, -0.5); cutting to
        // whole units gives the birth point (10, 0).
        Script({0, 1});
        ps->Step(0);
        ps->Step(100);
        const Particle& p = ps->GetParticles()[0];
        ASSERT_EQ(p.birth[0], 10);
        ASSERT_EQ(p.birth[1], 0);
        // Radial 30 acts along the outward direction and tangential 20 along that direction turned
        // a quarter, (-dy, dx).
        const float ax = c.dx * 30 - c.dy * 20, ay = c.dy * 30 + c.dx * 20;
        EXPECT_NEAR(p.velocity.x, ax / 10, 1e-5);
        EXPECT_NEAR(p.velocity.y, ay / 10, 1e-5);
        EXPECT_NEAR(p.position.x, 10.5f + ax / 100, 1e-5);
        EXPECT_NEAR(p.position.y, -0.5f + ay / 100, 1e-5);
    }
}

TEST_F(ParticleSystemTest, SizeAndSpinChangeAtTheirRateOfEachHalf)
{
    ParticleRecord r = Decl("p");
    r.emission = 1;
    r.lifeTimeMin = r.lifeTimeMax = 100;
    const float size[5] = {1, 3, 0, 0, 0};
    const float spin[5] = {0, 1, 3, 0, 0};
    std::copy(size, size + 5, r.size);
    std::copy(spin, spin + 5, r.spin);
    auto ps = Load(r);
    ps->Step(0);
    const Particle& p = ps->GetParticles()[0];
    // Halves of the 100 ms life are 50 ms: size (3 - 1) / 50 and (0 - 3) / 50, spin 1 / 50 and (3
    // - 1) / 50.
    EXPECT_FLOAT_EQ(p.sizeRate[0], 0.04f);
    EXPECT_FLOAT_EQ(p.sizeRate[1], -0.06f);
    EXPECT_FLOAT_EQ(p.spinRate[0], 0.02f);
    EXPECT_FLOAT_EQ(p.spinRate[1], 0.04f);
    // The half is the one the particle is in after the step.
    const float expected[][3] = {{25, 2, 0.5f}, {50, 0.5f, 1.5f}, {75, -1, 2.5f}};
    for (const auto& e : expected) {
        ps->Step(25);
        EXPECT_EQ(ps->GetParticles()[0].age, e[0]);
        EXPECT_NEAR(ps->GetParticles()[0].size, e[1], 1e-5) << e[0];
        EXPECT_NEAR(ps->GetParticles()[0].angle, e[2], 1e-5) << e[0];
    }
}

// The emitter's place.

TEST_F(ParticleSystemTest, MovementAngleFollowsTheEmittersLastMove)
{
    struct Case {
        const char* name;
        int32_t flags;
        float dx, dy;
        float angle;
    };
    // Angle 0 means a move straight down. Right gives -π/2, left π/2, up π and the diagonal the
    // angle between. A move of 0.00005 leaves the angle at 0, as does a system without the flag.
    const Case cases[] = {
        {"straight down", PS::FlagFollowMovement, 0, 10, 0},
        {"to the right", PS::FlagFollowMovement, 10, 0, -kPi / 2},
        {"to the left", PS::FlagFollowMovement, -10, 0, kPi / 2},
        {"up", PS::FlagFollowMovement, 0, -10, kPi},
        {"down and right", PS::FlagFollowMovement, 10, 10, -kPi / 4},
        {"too small a move", PS::FlagFollowMovement, 0.00005f, 0, 0},
        {"not followed", 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare system on its own timer, with no declaration, still tracks the emitter's moves.
        PS ps(NewTimer());
        ps.SetFlags(c.flags);
        ps.SetLocation(50, 50);
        ps.SetLocation(50 + c.dx, 50 + c.dy);
        EXPECT_NEAR(ps.GetMovementAngle(), c.angle, 1e-5);
        EXPECT_EQ(ps.GetLocation(), Vector<float>(50 + c.dx, 50 + c.dy));
    }
}

TEST_F(ParticleSystemTest, FollowingMovementTurnsOffsetDirectionAndSpin)
{
    struct Case {
        const char* name;
        int32_t flags;
        Vector<float> position, velocity;
        float angle;
    };
    // Moving right; the emitter offset is (5, 0), the direction up at speed 100, the spin 0.25.
    const Case cases[] = {
        {"followed: a quarter turn", PS::FlagFollowMovement, {10, -5}, {-100, 0}, 0.25f - kPi / 2},
        {"not followed", 0, {15, 0}, {0, -100}, 0.25f},
    };
    // A rightward move gives -π/2. That turns the offset (5, 0) to (0, -5) around the location
    // (10, 0), giving (10, -5), and turns velocity (0, -100) to (-100, 0). The angle drops by π/2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.flags = PS::FlagBurst | c.flags;
        r.emiterType = PS::EmiterRectangle;
        r.emiterSize[0] = 10;
        r.startSpeedMin = r.startSpeedMax = 100;
        r.spin[0] = r.spin[1] = r.spin[2] = 0.25f;
        auto ps = Load(r);
        ps->SetLocation(0, 0);
        ps->SetLocation(10, 0);
        // Draws 0.5 and 1.0 give the offset (5, 0) on the 10-wide rectangle.
        Script({0.5f, 1.0f});
        ps->Step(0);
        const Particle& p = ps->GetParticles()[0];
        EXPECT_NEAR(p.position.x, c.position.x, 1e-4);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-4);
        EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-4);
        EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-4);
        EXPECT_NEAR(p.angle, c.angle, 1e-6);
    }
}

TEST_F(ParticleSystemTest, MovingTheEmitterDragsParticlesOnlyWhenAsked)
{
    struct Case {
        const char* name;
        int32_t flags;
        float x, y;
    };
    const Case cases[] = {{"left behind", 0, 0, 0}, {"dragged", PS::FlagMoveWithEmitter, 30.7f, -20.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleRecord r = Decl("p");
        r.emission = 1;
        r.flags = PS::FlagBurst | c.flags;
        auto ps = Load(r);
        ps->Step(0);
        // The move comes after the birth, so only the drag flag decides whether the particle
        // follows.
        ps->SetLocation(30.7f, -20.2f);
        const Particle& p = ps->GetParticles()[0];
        EXPECT_NEAR(p.position.x, c.x, 1e-5);
        EXPECT_NEAR(p.position.y, c.y, 1e-5);
        // The birth point goes along in any case, by whole units.
        EXPECT_EQ(p.birth[0], 30);
        EXPECT_EQ(p.birth[1], -20);
    }
}

TEST_F(ParticleSystemTest, NewParticlesSpreadAlongTheEmittersPath)
{
    ParticleRecord r = Decl("p");
    r.flags = PS::FlagContinuous;
    r.emission = 100; // one per 10 ms
    auto ps = Load(r);
    ps->SetLocation(0, 0); // the first place has no path behind it
    ps->Step(10);
    ASSERT_EQ(ps->GetLifeParticlesCount(), 1);
    EXPECT_EQ(ps->GetParticles()[0].position, Vector<float>(0, 0));

    ps->SetLocation(40, 0);
    ps->Step(40);
    ASSERT_EQ(ps->GetLifeParticlesCount(), 5);
    // The four births of the 40 ms step are laid back along the path from (0, 0) to (40, 0) by
    // birth time: the newest sits at index 1 with age 0 at x 40, the oldest has age 30 at x 10.
    for (int i = 0; i < 4; ++i) {
        const Particle& p = ps->GetParticles()[1 + i];
        EXPECT_EQ(p.age, 10 * i);
        EXPECT_FLOAT_EQ(p.position.x, 40.0f - 10.0f * i);
    }

    // DropOldPos forgets the previous place, so the next births have no path and all sit at (40,
    // 0).
    ps->DropOldPos();
    ps->Step(20);
    ASSERT_EQ(ps->GetLifeParticlesCount(), 7);
    EXPECT_FLOAT_EQ(ps->GetParticles()[6].position.x, 40.0f);
    EXPECT_FLOAT_EQ(ps->GetParticles()[5].position.x, 40.0f);
}

TEST_F(ParticleSystemTest, FarPlacesKeepBirthPointsInRange)
{
    ParticleRecord r = Decl("p");
    r.emission = 1;
    auto ps = Load(r);
    ps->SetLocation(1e9f, -1e9f);
    ps->Step(0);
    // Birth coordinates clamp to the 16-bit signed range rather than overflow.
    EXPECT_EQ(ps->GetParticles()[0].birth[0], 32767);
    EXPECT_EQ(ps->GetParticles()[0].birth[1], -32768);
    // A NaN location must not stop stepping; the count stays 1 because the burst has already
    // fired.
    ps->SetLocation(std::numeric_limits<float>::quiet_NaN(), 0);
    ps->Step(0);
    EXPECT_EQ(ps->GetLifeParticlesCount(), 1);
}

TEST_F(ParticleSystemTest, SettersKeepTheirUnits)
{
    PS ps(NewTimer());
    // Angles are given in degrees and stored as parts of a 6.29 turn: 90 becomes 6.29 / 4.
    ps.SetDirection(90);
    EXPECT_FLOAT_EQ(ps.GetDeclaration().direction, 6.29f / 4);
    ps.SetSpread(360);
    EXPECT_FLOAT_EQ(ps.GetDeclaration().spread, 6.29f);
    // Negative lives are stored as 0.
    ps.SetLifeTimeMax(-5);
    ps.SetLifeTimeMin(-1);
    EXPECT_EQ(ps.GetDeclaration().lifeTimeMax, 0);
    EXPECT_EQ(ps.GetDeclaration().lifeTimeMin, 0);
    // The first four size values clamp at 0, while the fifth keeps -5.
    ps.SetSize(-1, -2, -3, -4, -5);
    const float size[5] = {0, 0, 0, 0, -5};
    EXPECT_EQ(std::memcmp(ps.GetDeclaration().size, size, sizeof(size)), 0);
    // The emitter angle is stored as given, with no degree conversion.
    ps.SetEmiterAngle(1.25f);
    EXPECT_EQ(ps.GetDeclaration().emiterAngle, 1.25f);
    ps.SetEmiterSize(7, 9);
    EXPECT_EQ(ps.GetEmiterSize(), Vector<float>(7, 9));
}

