/*
 * Tests how a clip object turns raw time into time within its key period, which keys it applies
 * and in what order, and how play, pause and stop drive its clock. Each probe comes from Make,
 * which builds an in-memory description and loads the probe from it. Time reaches a probe either
 * directly through SetTime and MoveTime or from the fake clock through Run, after which
 * UpdateAnimation applies keys. Each probe records the x of every position it is given, so a test
 * can compare the exact sequence of keys the timeline walked. The last two tests cover path
 * parameters: blending them on open and closed paths, and snapping an object to a path resolved by
 * id.
 */
#include "ClipObjectTestSupport.h"

#include "engine/core/Timer.h"

using namespace cliptest;
using zq::misc::anim::PathPoint;

namespace {

class ClipObjectTimelineTest : public ClipTimeTest
{
protected:
    // A probe loaded from keys of that type and direction.
    Probe& Make(const std::vector<KeyPoint>& keys, int type = CClipObject::AnimationTypeOnce,
                int direction = CClipObject::AnimationDirectionForward)
    {
        // The description is kept in m_Descriptions because a loaded object reads its keys from
        // the description's bytes, as the copy test in the other suite shows, so the bytes must
        // outlive the probe.
        m_Descriptions.push_back(std::make_unique<Description>(ClipObjectBase::KindImage, keys));
        ClipObjectBase* d = m_Descriptions.back()->Get();
        d->animationType = type;
        d->animationDirection = direction;
        m_Probes.push_back(std::make_unique<Probe>());
        // Load applies the description's initial state through the setters, which records a
        // position; clearing right after leaves only what the timeline applies.
        m_Probes.back()->Load(d, nullptr);
        // Only what the timeline applies from here on.
        m_Probes.back()->positions.clear();
        return *m_Probes.back();
    }

    void TearDown() override
    {
        // Probes are released before the base class destroys the time manager, so no probe
        // outlives the time tree it was made on.
        m_Probes.clear();
        ClipTimeTest::TearDown();
    }

    // Declared before m_Probes, so on destruction the probes are destroyed before the descriptions
    // they read.
    std::vector<std::unique_ptr<Description>> m_Descriptions;
    std::vector<std::unique_ptr<Probe>> m_Probes;
};

// Probes keep the blend of path parameters reachable.
class PathProbe : public Probe
{
public:
    using Probe::Probe;
    // Blends on whatever path the probe was given through SetPath, so the same call covers open
    // and closed paths.
    float Blend(float a, float b, float x) const { return InterpolatePathParameter(a, b, x); }
};

} // namespace

TEST_F(ClipObjectTimelineTest, TimeWithinThePeriodByTypeAndDirection)
{
    struct Case
    {
        // raw is the time passed to SetTime; expected is what GetTime should report for that type
        // and direction with keys at 0 and 1000.
        int type, direction, raw, expected;
    };
    const int loop = CClipObject::AnimationTypeLoop, pingPong = CClipObject::AnimationTypePingPong,
              once = CClipObject::AnimationTypeOnce;
    const int fwd = CClipObject::AnimationDirectionForward, back = CClipObject::AnimationDirectionBackward;
    // Loop forward keeps the end, so 2000 gives 1000, not 0; loop backward gives 1000 - t;
    // ping-pong runs over 2000 and folds back, so forward 1500 gives 2000 - 1500 = 500; once
    // clamps to 0..1000, and once backward gives 1000 - 300 = 700.
    const Case cases[] = {
        {loop, fwd, 0, 0},        {loop, fwd, 1000, 1000},     {loop, fwd, 2000, 1000},   {loop, fwd, 1500, 500},
        {loop, back, 0, 1000},    {loop, back, 1000, 0},       {loop, back, 2000, 0},     {loop, back, 1500, 500},
        {pingPong, fwd, 1500, 500}, {pingPong, back, 1500, 500}, {pingPong, fwd, 2000, 0}, {pingPong, back, 2000, 1000},
        {pingPong, fwd, 700, 700}, {once, fwd, 1500, 1000},    {once, fwd, -5, 0},        {once, back, 1500, 0},
        {once, back, 300, 700},
    };
    for (const Case& c : cases) {
        Probe& probe = Make({Key(0, 0), Key(1000, 1)}, c.type, c.direction);
        probe.SetTime(c.raw, false);
        EXPECT_EQ(probe.GetRawTime(), c.raw);
        EXPECT_EQ(probe.GetTime(), c.expected) << "type " << c.type << " direction " << c.direction << " at " << c.raw;
        // Ping-pong's period is twice the last key's time, out and back; the other types use the
        // last key's time.
        EXPECT_EQ(probe.GetPeriodTime(), c.type == pingPong ? 2000 : 1000);
    }
    // With no keys the period and the time are both 0.
    Probe& empty = Make({});
    EXPECT_EQ(empty.GetPeriodTime(), 0);
    EXPECT_EQ(empty.GetTime(), 0);
}

TEST_F(ClipObjectTimelineTest, TypeAndDirectionIgnoreUnknownValues)
{
    Probe& probe = Make({Key(0, 0)}, CClipObject::AnimationTypePingPong, CClipObject::AnimationDirectionBackward);
    // Values outside the known types and directions are ignored and the previous setting stays, so
    // 5, -1 and 3 all leave ping-pong and backward in place.
    for (int bad : {5, -1, 3}) {
        probe.SetAnimationType(bad);
        probe.SetAnimationDirection(bad);
        EXPECT_EQ(probe.GetAnimationType(), CClipObject::AnimationTypePingPong);
        EXPECT_EQ(probe.GetAnimationDirection(), CClipObject::AnimationDirectionBackward);
    }
    probe.SetAnimationType(CClipObject::AnimationTypeLoop);
    EXPECT_EQ(probe.GetAnimationType(), CClipObject::AnimationTypeLoop);
}

TEST_F(ClipObjectTimelineTest, KeysBlendOnlyWhenTheirInterpolateFlagIsSet)
{
    // Only a and c interpolate: 0 to 1000 blends from a toward b, while from 1000 on b is held
    // until c.
    KeyPoint a = Key(0, 0, 0, true, 5);
    a.color = Color(255, 0, 0, 0);
    a.angle = 0;
    KeyPoint b = Key(1000, 100, 10, false, 6);
    b.color = Color(0, 3, 255, 100);
    b.angle = 2;
    b.flip = 3;
    const KeyPoint c = Key(2000, 300, 0, true, 7);
    Probe& probe = Make({a, b, c});
    probe.Play();
    struct Case
    {
        int time;
        float x;
        uint32_t custom;
        uint32_t flip;
    };
    // At 500 x blends halfway to 50, but the custom flags read 0 and not a's 5; between 1000 and
    // 2000 b is held whole, so its custom 6 and flip 3 apply at 1500.
    const Case cases[] = {{0, 0, 5, 0}, {500, 50, 0, 0}, {999, 99.9f, 0, 0}, {1000, 100, 6, 3}, {1500, 100, 6, 3},
                          {2000, 300, 7, 0}};
    for (const Case& k : cases) {
        probe.SetTime(k.time, true);
        EXPECT_NEAR(probe.pos.x, k.x, 0.001f) << "at " << k.time;
        EXPECT_EQ(probe.custom, k.custom) << "at " << k.time;
        EXPECT_EQ(probe.flip, k.flip) << "at " << k.time;
    }
    // Colours blend in integers and truncate toward zero: 255 - 0.5 * 255 = 127.5.
    probe.SetTime(500, true);
    // Halfway between (255, 0, 0, 0) and (0, 3, 255, 100) each channel truncates: 127, 1, 127 and
    // 50.
    EXPECT_EQ(probe.color, Color(127, 1, 127, 50));
    // The angle and y blend like x: 0 to 2 gives 1, and 0 to 10 gives 5.
    EXPECT_NEAR(probe.angle, 1.0f, 0.0001f);
    EXPECT_NEAR(probe.pos.y, 5.0f, 0.0001f);
}

TEST_F(ClipObjectTimelineTest, MoveTimeWalksEveryKeyWhileSetTimeLandsOnOne)
{
    // None of the keys interpolate, so each position recorded marks one key being applied.
    Probe& probe = Make({Key(0, 0, 0, false), Key(500, 1, 0, false), Key(1000, 2, 0, false), Key(1500, 3, 0, false)});
    probe.Play();
    probe.UpdateAnimation();
    ASSERT_EQ(probe.positions, std::vector<float>{0});

    // Moving from 0 to 1200 applies each key passed on the way, at 500 and 1000, after the key at
    // 0 already applied.
    probe.MoveTime(1200, true);
    EXPECT_EQ(probe.positions, (std::vector<float>{0, 1, 2}));

    probe.positions.clear();
    // SetTime jumps and applies only the key at the new time, not the ones between.
    probe.SetTime(1500, true);
    EXPECT_EQ(probe.positions, std::vector<float>{3});

    // Setting the time to where the object stands fires only the key right there.
    probe.positions.clear();
    probe.SetTime(1500, true);
    EXPECT_EQ(probe.positions, std::vector<float>{3});
    probe.positions.clear();
    // 1200 lies between non-interpolating keys at 1000 and 1500, so nothing is applied.
    probe.SetTime(1200, true);
    EXPECT_TRUE(probe.positions.empty());
}

TEST_F(ClipObjectTimelineTest, LoopsAndPingPongsWalkKeysInOrder)
{
    // 100 ms steps up to 2200 reach every key time exactly.
    const std::vector<KeyPoint> keys = {Key(0, 0, 0, false), Key(500, 1, 0, false), Key(1000, 2, 0, false)};
    struct Case
    {
        int type, direction;
        // The keys applied over 2200 ms, in order: the period's end and the next start meet on one
        // time, so a loop applies its last and first keys together.
        std::vector<float> walked;
    };
    // Loop forward: 0, 500 and 1000 give 0, 1, 2, then the wrap at 1000 applies 0, and the same
    // again up to 2000. Ping-pong runs back from 1000 and reaches 0 at 2000. Once stops after
    // 1000.
    const Case cases[] = {
        {CClipObject::AnimationTypeLoop, CClipObject::AnimationDirectionForward, {0, 1, 2, 0, 1, 2, 0}},
        {CClipObject::AnimationTypeLoop, CClipObject::AnimationDirectionBackward, {2, 1, 0, 2, 1, 0, 2}},
        {CClipObject::AnimationTypePingPong, CClipObject::AnimationDirectionForward, {0, 1, 2, 1, 0}},
        {CClipObject::AnimationTypeOnce, CClipObject::AnimationDirectionForward, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Probe& probe = Make(keys, c.type, c.direction);
        // Each run starts from raw time 0 before Play, so every case walks from the first key.
        probe.SetTime(0, false);
        probe.Play();
        for (int t = 0; t <= 2200; t += 100) {
            probe.MoveTime(t, false);
            probe.UpdateAnimation();
        }
        EXPECT_EQ(probe.positions, c.walked) << "type " << c.type << " direction " << c.direction;
    }
}

TEST_F(ClipObjectTimelineTest, AKeyPeriodOfZeroEndsTheWalk)
{
    // Every key at time 0 in a loop: the walk must not circle forever.
    Probe& probe = Make({Key(0, 1), Key(0, 2)}, CClipObject::AnimationTypeLoop);
    // Both keys sit at time 0, so the loop's period is 0.
    probe.Play();
    probe.MoveTime(500, true);
    // Each key is applied once and the time stays at 0.
    EXPECT_EQ(probe.positions, (std::vector<float>{1, 2}));
    EXPECT_EQ(probe.GetTime(), 0);

    // Keys declared out of order would walk backwards round a loop or ping-pong for ever.
    for (int type : {CClipObject::AnimationTypeLoop, CClipObject::AnimationTypePingPong}) {
        // The second key's time is less than the first's; each key is still applied exactly once.
        Probe& disordered = Make({Key(100, 1, 0, false), Key(50, 2, 0, false)}, type);
        disordered.Play();
        disordered.MoveTime(500, true);
        EXPECT_EQ(disordered.positions, (std::vector<float>{1, 2})) << type;
    }
}

TEST_F(ClipObjectTimelineTest, StoppedObjectsPreviewTheirRawTime)
{
    KeyPoint last = Key(1000, 10, 0, false, 9);
    last.flip = 2;
    Probe& probe = Make({Key(0, 0, 0, true, 4), last});
    // Stopped, SetTime still evaluates the keys at the raw time given, as a preview.
    probe.Stop();
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStateStopped);
    probe.SetTime(500, true);
    // The first key interpolates, so 500 blends 0 toward 10 and gives 5, with custom flags 0
    // rather than the first key's 4.
    EXPECT_NEAR(probe.pos.x, 5.0f, 0.001f);
    EXPECT_EQ(probe.custom, 0u);
    // Past the last key: the last key, its flips kept and its custom flags dropped.
    probe.SetTime(1500, true);
    EXPECT_NEAR(probe.pos.x, 10.0f, 0.001f);
    EXPECT_EQ(probe.flip, 2u);
    EXPECT_EQ(probe.custom, 0u);
}

TEST_F(ClipObjectTimelineTest, StopRewindsAndHoldsUntilPlayRestartsFromTheFirstKey)
{
    Probe& probe = Make({Key(0, 0, 0, false), Key(500, 1, 0, false), Key(1000, 2, 0, false)});
    probe.Play();
    Run(700);
    probe.UpdateAnimation();
    // At 700 ms the last key passed is the one at 500.
    EXPECT_EQ(probe.positions.back(), 1.0f);

    probe.Stop();
    Run(300);
    // Stop rewinds the raw time to 0 and keeps it there while the clock runs on.
    EXPECT_EQ(probe.GetRawTime(), 0);
    probe.UpdateAnimation();

    probe.positions.clear();
    probe.Play();
    probe.UpdateAnimation();
    // Play after Stop applies the key at 0 again on the next update.
    EXPECT_EQ(probe.positions, std::vector<float>{0});
    Run(500);
    probe.UpdateAnimation();
    EXPECT_EQ(probe.positions.back(), 1.0f);
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStatePlaying);
}

TEST_F(ClipObjectTimelineTest, PauseHoldsTheTimeAndPlayContinues)
{
    Probe& probe = Make({Key(0, 0), Key(1000, 1000)});
    probe.Play();
    Run(300);
    probe.Pause();
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStatePaused);
    const int held = probe.GetRawTime();
    // 300 ms of play, taken as six frames of 50 ms.
    EXPECT_EQ(held, 300);
    Run(400);
    EXPECT_EQ(probe.GetRawTime(), held);
    probe.Play();
    Run(100);
    // The 400 ms spent paused are not counted: 300 before plus 100 after gives 400.
    EXPECT_EQ(probe.GetRawTime(), 400);
}

TEST_F(ClipObjectTimelineTest, ObjectsWithoutKeysKeepTheirStateOnPauseAndStop)
{
    Probe& probe = Make({});
    probe.Play();
    Run(100);
    probe.Pause();
    // With no keys Pause and Stop change nothing, and the state stays playing.
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStatePlaying);
    probe.Stop();
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStatePlaying);
    // No timer was made: the object still runs on the application time.
    Run(100);
    // 100 ms before the pause plus 100 after gives 200 raw time.
    EXPECT_EQ(probe.GetRawTime(), 200);
    probe.SetTime(5, true);
    // SetTime is ignored too, so the raw time keeps following the clock.
    EXPECT_EQ(probe.GetRawTime(), 200);
}

TEST_F(ClipObjectTimelineTest, SingleKeyAppliesOncePerPlay)
{
    Probe& probe = Make({Key(0, 7)});
    probe.Play();
    probe.UpdateAnimation();
    Run(100);
    probe.UpdateAnimation();
    // The second update, 100 ms later, does not apply the lone key again.
    EXPECT_EQ(probe.positions, std::vector<float>{7});
    probe.Stop();
    probe.Play();
    probe.UpdateAnimation();
    // Stop then Play applies it once more.
    EXPECT_EQ(probe.positions, (std::vector<float>{7, 7}));
}

TEST_F(ClipObjectTimelineTest, ClosedPathParametersBlendTheShorterWayRoundWithTiesBackward)
{
    CPathObject open;
    open.SetClosed(false);
    CPathObject closed;
    struct Case
    {
        CPathObject* path;
        float a, b, x, expected;
    };
    // On a closed path 0.9 to 0.1 crosses 1.0: a quarter of the way is 0.95, three quarters is
    // 1.05, wrapping to 0.05. 0.25 to 0.75 is 0.5 either way, and the tie goes backward, so
    // halfway is 0.0. The open path blends straight, 0.9 + (0.1 - 0.9) * 0.25 = 0.7. 1.25 and
    // -0.25 wrap to 0.25 and 0.75, equal to the target, so the blend stays on it.
    const Case cases[] = {
        {&closed, 0.9f, 0.1f, 0.25f, 0.95f}, {&closed, 0.9f, 0.1f, 0.75f, 0.05f}, {&closed, 0.25f, 0.75f, 0.5f, 0.0f},
        {&closed, 0.25f, 0.75f, 0.25f, 0.125f}, {&closed, 0.1f, 0.3f, 0.5f, 0.2f}, {&open, 0.9f, 0.1f, 0.25f, 0.7f},
        {&closed, 1.25f, 0.25f, 0.5f, 0.25f}, {&closed, -0.25f, 0.75f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        // A fresh probe per case; only the path it is given differs.
        PathProbe probe;
        probe.SetPath(c.path);
        EXPECT_NEAR(probe.Blend(c.a, c.b, c.x), c.expected, 0.0001f)
            << c.a << " -> " << c.b << " at " << c.x << (c.path == &open ? " open" : " closed");
    }
}

TEST_F(ClipObjectTimelineTest, SnappingObjectsFollowTheirPath)
{
    // A straight path from (0, 0) to (1, 0) in unit placement.
    CPathObject path;
    path.SetClosed(false);
    PathPoint p0, p1;
    p1.x1 = p1.x2 = p1.ax = 1.0f;
    path.AddPoint(p0);
    path.AddPoint(p1);

    // Both keys place the object at (50, 50), so any other position has to come from the path.
    KeyPoint a = Key(0, 50, 50, true);
    a.pathParameter = 0.0f;
    KeyPoint b = Key(1000, 50, 50, true);
    b.pathParameter = 1.0f;
    m_Descriptions.push_back(std::make_unique<Description>(ClipObjectBase::KindImage, std::vector<KeyPoint>{a, b}));
    ClipObjectBase* d = m_Descriptions.back()->Get();
    // The description asks to snap to the path named "route", which the helper below resolves.
    d->snap = 1;
    d->path = zq::String<char, 88>("route");

    struct Paths : CClipObject::LoadPathHelper
    {
        CPathObject* path;
        // Any other id resolves to no path.
        CPathObject* GetPath(const CClipObject::Id& id) override { return id == "route" ? path : nullptr; }
    } helper;
    helper.path = &path;

    Probe probe;
    probe.Load(d, &helper);
    ASSERT_EQ(probe.GetPath(), &path);
    EXPECT_TRUE(probe.IsSnapToPath());
    probe.Play();
    probe.SetTime(250, true);
    // At 250 ms the parameter blends to 0.25, which places the object a quarter of the way along,
    // at (0.25, 0), instead of at the keys' (50, 50).
    EXPECT_NEAR(probe.pos.x, 0.25f, 0.01f);
    EXPECT_NEAR(probe.pos.y, 0.0f, 0.01f);
    EXPECT_NEAR(probe.GetState().pathParameter, 0.25f, 0.01f);

    probe.SetPos(Vector<float>(0.6f, 3.0f));
    // SetPos on a snapping object keeps x and drops y onto the line.
    EXPECT_NEAR(probe.pos.x, 0.6f, 0.01f);
    EXPECT_NEAR(probe.pos.y, 0.0f, 0.01f);

    // A path the resolver does not know leaves the object free.
    d->path = zq::String<char, 88>("nowhere");
    Probe free;
    free.Load(d, &helper);
    // The unknown id gives no path, so SetPos below takes the point as given.
    EXPECT_EQ(free.GetPath(), nullptr);
    free.SetPos(Vector<float>(0.6f, 3.0f));
    EXPECT_EQ(free.pos, Vector<float>(0.6f, 3.0f));
}
