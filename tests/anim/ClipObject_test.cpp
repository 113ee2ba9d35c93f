/*
 * Tests what loading and copying a clip object keep: Load takes the position, contour, colour,
 * flags, animation settings, keys and sounds from an in-memory description and applies them
 * through the probe's setters. The flag helpers and GetState are checked to go through the same
 * virtual setters and getters. Key points are either read from the description or owned by the
 * object, and the copy tests show how each kind is shared. Every test runs on ClipTimeTest's fresh
 * time tree and fake clock.
 */
#include "ClipObjectTestSupport.h"

#include "engine/core/Timer.h"

using namespace cliptest;

namespace {

using ClipObjectTest = ClipTimeTest;

} // namespace

TEST_F(ClipObjectTest, LoadTakesTheDescriptionsInitialState)
{
    // Two sound points share time 400, and the first of them has an empty id.
    Description description(ClipObjectBase::KindImage, {Key(0, 1), Key(400, 2)}, {{0, "start"}, {400, ""}, {400, "end"}});
    ClipObjectBase* d = description.Get();
    d->x = 3;
    d->y = 4;
    const float contour[8] = {-1, -2, 1, -2, 1, 2, -1, 2};
    std::memcpy(d->contour, contour, sizeof(contour));
    d->angle = 0.5f;
    d->color = Color(10, 20, 30, 40);
    d->additive = 1;
    d->flip = 2;
    d->userFlags = 0x55;
    d->visible = 0;
    d->animationType = CClipObject::AnimationTypePingPong;
    d->animationDirection = CClipObject::AnimationDirectionBackward;

    Probe probe;
    probe.Load(d, nullptr);
    EXPECT_EQ(probe.pos, Vector<float>(3, 4));
    EXPECT_EQ(probe.poly.points[2], Vector<float>(1, 2));
    EXPECT_EQ(probe.angle, 0.5f);
    EXPECT_EQ(probe.color, Color(10, 20, 30, 40));
    EXPECT_TRUE(probe.additive);
    EXPECT_EQ(probe.flip, 2u);
    EXPECT_EQ(probe.GetUserFlags(), 0x55u);
    EXPECT_FALSE(probe.IsVisible());
    EXPECT_EQ(probe.GetAnimationType(), CClipObject::AnimationTypePingPong);
    EXPECT_EQ(probe.GetAnimationDirection(), CClipObject::AnimationDirectionBackward);
    EXPECT_EQ(probe.GetKeyPointCount(), 2);
    // Ping-pong over a last key at 400 gives a period of 2 * 400 = 800.
    EXPECT_EQ(probe.GetPeriodTime(), 800);
    EXPECT_STREQ(probe.GetId().c_str(), "object");
    EXPECT_EQ(probe.GetAnimationState(), CClipObject::AnimationStateStopped);
    // The first sound at a key time, an empty id counting as one.
    EXPECT_STREQ(probe.GetSound(0).c_str(), "start");
    // The first sound at 400 is the empty one, so "end" is never returned; time 5 has no sound and
    // also gives an empty id.
    EXPECT_STREQ(probe.GetSound(400).c_str(), "");
    EXPECT_STREQ(probe.GetSound(5).c_str(), "");

    // The keys take effect at the first evaluation only; walking backward, the last key first.
    EXPECT_EQ(probe.positions, std::vector<float>{3});
    // Its sound point is not what this test is about.
    probe.DisableSounds(true);
    probe.Play();
    probe.UpdateAnimation();
    // Backward, the first update applies the last key, whose x is 2.
    EXPECT_EQ(probe.pos.x, 2.0f);

    Probe unloaded;
    // An object never loaded has an empty id, no sounds and no keys.
    EXPECT_STREQ(unloaded.GetId().c_str(), "");
    EXPECT_STREQ(unloaded.GetSound(0).c_str(), "");
    EXPECT_EQ(unloaded.GetKeyPointCount(), 0);
}

TEST_F(ClipObjectTest, FlagHelpersGoThroughTheSetters)
{
    Probe probe;
    probe.SetFlipFlags(1);
    probe.AddFlipFlags(2);
    // 1 with 2 added gives 3; removing 1 leaves 2.
    EXPECT_EQ(probe.flip, 3u);
    probe.RemFlipFlags(1);
    EXPECT_EQ(probe.flip, 2u);
    probe.SetCustomFlags(8);
    probe.AddCustomFlags(1);
    probe.RemCustomFlags(8);
    // 8 with 1 added is 9; removing 8 leaves 1.
    EXPECT_EQ(probe.custom, 1u);
}

TEST_F(ClipObjectTest, StateAndLocationComeFromTheGetters)
{
    Probe probe;
    probe.DoSetPos(Vector<float>(100, 50));
    // The rectangle from (-10, -5), 20 wide and 10 high, spans x from -10 to 10 and y from -5 to 5
    // around the position.
    probe.SetPoly(zq::misc::Poly4FromRect(zq::misc::Rect<float>(-10, -5, 20, 10)));
    probe.SetAngle(0.25f);
    probe.SetColor(Color(1, 2, 3, 4));
    probe.SetFlipFlags(1);
    probe.SetCustomFlags(6);
    const KeyPoint state = probe.GetState();
    EXPECT_EQ(state.x, 100.0f);
    EXPECT_EQ(state.y, 50.0f);
    // Element 4 is the x of the third contour point, the right edge, 10.
    EXPECT_EQ(state.contour[4], 10.0f);
    EXPECT_EQ(state.angle, 0.25f);
    EXPECT_EQ(state.color, Color(1, 2, 3, 4));
    EXPECT_EQ(state.flip, 1u);
    EXPECT_EQ(state.customFlags, 6u);
    EXPECT_EQ(state.pathParameter, 0.0f);

    EXPECT_TRUE(probe.IsContains(Vector<float>(100, 50)));
    // The contour is placed at the position: 108 lies within 100 plus or minus 10, but 58 is
    // outside 50 plus or minus 5.
    EXPECT_TRUE(probe.IsContains(Vector<float>(108, 50)));
    EXPECT_FALSE(probe.IsContains(Vector<float>(100, 58)));
}

TEST_F(ClipObjectTest, CopiesOwnSeparateKeyPoints)
{
    Description description(ClipObjectBase::KindImage, {Key(0, 1), Key(1000, 2)});
    Probe probe;
    probe.Load(description.Get(), nullptr);
    // The object now works on its own copy of the keys, so the edit below leaves the description
    // at 2.
    probe.MakeKeyPointsOwn();
    ASSERT_TRUE(probe.HasOwnKeyPoints());
    probe.GetOwnKeyPoints()[1].x = 20;
    EXPECT_EQ(description.Get()->GetKeyPoints()[1].x, 2.0f);

    Probe copy(probe);
    ASSERT_TRUE(copy.HasOwnKeyPoints());
    // Copying an object with own keys copies them into a new array, so edits on one leave the
    // other alone.
    EXPECT_NE(copy.GetKeyPoints(), probe.GetKeyPoints());
    copy.GetOwnKeyPoints()[1].x = 30;
    EXPECT_EQ(probe.GetKeyPoints()[1].x, 20.0f);
    EXPECT_EQ(copy.GetKeyPoints()[1].x, 30.0f);

    // A copy of an object on the description's keys shares them.
    Probe plain;
    plain.Load(description.Get(), nullptr);
    Probe plainCopy(plain);
    EXPECT_FALSE(plainCopy.HasOwnKeyPoints());
    // A copy of an object that reads the description's keys points to the same keys.
    EXPECT_EQ(plainCopy.GetKeyPoints(), description.Get()->GetKeyPoints());

    // Releasing the own copy goes back to the description's keys.
    probe.ReleaseKeyPoints();
    EXPECT_EQ(probe.GetKeyPoints()[1].x, 2.0f);
}

TEST_F(ClipObjectTest, TimerGroupAndCopiesRunOnTheirOwnClocks)
{
    zq::core::CGroupTimer* group = zq::core::CTimeManager::Instance().AttachGroupTimer("clips", nullptr);
    Description description(ClipObjectBase::KindImage, {Key(0, 1), Key(1000, 2)});
    // The probe runs on a timer under the "clips" group instead of the application time.
    Probe probe(group);
    probe.Load(description.Get(), nullptr);
    Run(200);
    // Without Play, the raw time still follows the clock: 200 after 200 ms.
    EXPECT_EQ(probe.GetRawTime(), 200);
    Probe copy(probe);
    copy.SetTime(50, false);
    Run(100);
    EXPECT_EQ(probe.GetRawTime(), 300);
    // The copy was set to 50 and ran 100 more, for 150, while the original's 300 shows that each
    // has its own timer.
    EXPECT_EQ(copy.GetRawTime(), 150);
}
