/*
 * Tests the key points and spans of a single animation bar in a timeline placed by
 * TimeLineFixture. The cases cover ordering and span rebuilding on insert and remove, lookups by
 * frame, and drag limits with and without Ctrl. They also cover which senders a bar accepts,
 * locking, removing the selected or limiting key point, span size and pictures, and state images.
 * Each test places the timeline with Place and adds rows with AddBar, which runs two frames so
 * spans already follow their key points. The mouse is driven at FrameX/RowY screen points, and
 * TakeLog returns the reports the timeline passed up, as "action id".
 */
#include "TimeLineFixture.h"

#include <cmath>

using namespace guitest;

namespace {

using KeyPointsTest = TimeLineFixture;

// All cases run in turn on one timeline. Each adds a bar with userData 1 and removes it at the
// end, so every case starts with no bars.
TEST_F(KeyPointsTest, InsertingAndRemovingKeepsOneSpanBetweenEachTwoNeighbours)
{
    // inserted is the order of insertion and removed is applied afterwards; frames is the expected
    // sorted key point list and spans the expected "left-right" pairs from Spans.
    const struct {
        const char* what;
        std::vector<int> inserted;
        std::vector<int> removed;
        std::vector<int> frames;
        std::vector<std::string> spans;
    } cases[] = {
        {"one key point, no span", {10}, {}, {10}, {}},
        {"a span is cut where a key point lands inside it", {10, 30, 20}, {}, {10, 20, 30}, {"10-20", "20-30"}},
        {"before the first", {10, 20, 5}, {}, {5, 10, 20}, {"5-10", "10-20"}},
        {"after the last", {10, 20, 40}, {}, {10, 20, 40}, {"10-20", "20-40"}},
        {"an existing frame adds nothing", {10, 20, 20, 10}, {}, {10, 20}, {"10-20"}},
        {"middle removed: its neighbours join", {10, 20, 30}, {20}, {10, 30}, {"10-30"}},
        {"first removed takes the first span", {10, 20, 30}, {10}, {20, 30}, {"20-30"}},
        {"last removed takes the last span", {10, 20, 30}, {30}, {10, 20}, {"10-20"}},
        {"all removed", {10, 20}, {10, 20}, {}, {}},
        {"two middles", {10, 20, 30, 40, 50}, {20, 40}, {10, 30, 50}, {"10-30", "30-50"}},
    };
    const auto timeline = Place();
    for (const auto& c : cases) {
        // AddBar gives each key point its own frame as tag.
        Bar* bar = AddBar(*timeline, 1, c.inserted);
        // Each removal looks the frame up again because earlier removals change the list;
        // RemoveKeyPoint must return true for a key point of this bar.
        for (int f : c.removed)
            EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(f))) << c.what;
        // One more frame lets the bar re-place its key points and spans before they are read.
        Frame();
        EXPECT_EQ(Frames(*bar), c.frames) << c.what;
        EXPECT_EQ(Spans(*bar), c.spans) << c.what;
        // Duplicate inserts are counted once, so "an existing frame adds nothing" expects 2 from
        // four inserts.
        EXPECT_EQ(bar->EnumKeyPoints(), c.frames.size()) << c.what;
        // Spans and key points are the bar's children, key points above every span.
        size_t children = 0;
        // The bool adds 0 or 1, so only "keypoint" and "animation" children count. For "two
        // middles" that is 3 key points plus 2 spans, 5 in all.
        for (const auto& child : bar->GetWidgetList())
            children += child->GetId() == "keypoint" || child->GetId() == "animation";
        EXPECT_EQ(children, c.frames.size() + c.spans.size()) << c.what;
        // Only checked while key points remain, since with none left the front child may be
        // anything or nothing.
        if (!bar->GetWidgetList().empty() && !c.frames.empty()) {
            EXPECT_EQ(bar->GetWidgetList().front()->GetId(), "keypoint") << c.what;
        }
        // Removing the bar and running a frame leaves no rows, so the next case's bar is row 0
        // again.
        EXPECT_TRUE(timeline->RemoveAnimationBar(*bar));
        Frame();
    }
}

TEST_F(KeyPointsTest, LookupsAndTheKeyPointAtAnExistingFrame)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10, 20, 30});
    KeyPoint* twenty = bar->GetKeyPointByFrame(20);
    ASSERT_NE(twenty, nullptr);
    // Inserting at a frame already taken returns the existing key point unchanged: its tag stays
    // 20 from AddBar instead of 99.
    EXPECT_EQ(bar->InsertKeyPoint(20, true, 99), twenty);
    EXPECT_EQ(twenty->GetTag(), 20);
    EXPECT_EQ(bar->GetKeyPointByFrame(25), nullptr);
    const struct {
        int frame;
        int nearest; // -1: none
    } cases[] = {{5, -1}, {10, 10}, {19, 10}, {20, 20}, {29, 20}, {1000, 30}};
    // The nearest key point is the last one at or before the frame. So 19 gives 10 and 29 gives
    // 20. Frame 5, before the first key point, gives none, and 1000 gives the last, 30.
    for (const auto& c : cases) {
        const KeyPoint* kp = bar->GetNearestKeyPointByFrame(c.frame);
        EXPECT_EQ(kp ? kp->GetFrame() : -1, c.nearest) << c.frame;
    }
    // A null key point is refused.
    EXPECT_FALSE(bar->RemoveKeyPoint(nullptr));
    Bar* other = AddBar(*timeline, 2, {20});
    // A key point of another bar is refused and stays in that bar, as the check that follows
    // shows.
    EXPECT_FALSE(bar->RemoveKeyPoint(other->GetKeyPointByFrame(20)));
    EXPECT_EQ(Frames(*other), std::vector<int>({20}));
}

TEST_F(KeyPointsTest, DraggingKeepsAKeyPointBetweenItsNeighboursUnlessCtrlWasHeldAtThePress)
{
    // to is the frame under the mouse during the drag; frame is where the key point is expected to
    // be.
    const struct {
        const char* what;
        uint16_t modifiers;
        int to;
        int frame;
    } cases[] = {
        {"inside", KMOD_NONE, 25, 25},
        {"onto the left neighbour", KMOD_NONE, 10, 11},
        {"far left", KMOD_NONE, -30, 11},
        {"onto the right neighbour", KMOD_NONE, 30, 29},
        {"with Ctrl past the right neighbour", KMOD_LCTRL, 60, 60},
        {"with Ctrl beyond the end", KMOD_LCTRL, 150, 99},
        {"with Ctrl still not onto the left neighbour", KMOD_LCTRL, 0, 11},
    };
    // Key point 20 sits between 10 and 30. Without Ctrl it stays in 11..29, so 10 and -30 both
    // give 11 and 30 gives 29. With Ctrl at the press the right limit goes, so 60 stays 60 and 150
    // stops at 99, the last of the 100 frames; the left limit of 11 still holds.
    for (const auto& c : cases) {
        // A fresh timeline per case restarts the bar at 10, 20, 30; it is removed at the end.
        const auto timeline = Place();
        Bar* bar = AddBar(*timeline, 1, {10, 20, 30});
        KeyPoint* kp = bar->GetKeyPointByFrame(20);
        // x 320, y 135 is the centre of key point 20 in row 0.
        User().Move(FrameX(20), RowY(0));
        User().SetModifiers(c.modifiers);
        User().Press();
        // Modifiers are cleared right after the press, so any Ctrl effect comes from the state at
        // the press alone.
        User().SetModifiers(KMOD_NONE);
        EXPECT_TRUE(kp->IsSelected()) << c.what;
        // The mouse goes 40 pixels below the row, yet the key point still follows its x.
        User().Move(FrameX(c.to), RowY(0) + 40);
        // Read before release: the frame changes while dragging.
        EXPECT_EQ(kp->GetFrame(), c.frame) << c.what;
        User().Release();
        Frame();
        // The bar places the key point at its frame.
        EXPECT_FLOAT_EQ(kp->GetOffset().x + 5, timeline->GetPosByFrame(c.frame)) << c.what;
        const Log log = TakeLog();
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.back(), "key_point_changing_ended timeline") << c.what;
        m_Main->RemoveWidget(timeline.get());
        Frame();
    }
}

// Any widget may carry the id of a key point, a span or a bar, and anything may be reported to a bar
// or the timeline: only their own children are taken for such.
TEST_F(KeyPointsTest, OnlyOwnChildrenCountAsKeyPointsSpansAndBars)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10, 20, 30});
    Bar* other = AddBar(*timeline, 2, {40});
    // The current frame starts at 0, so a selection that reaches the timeline shows as a changed
    // frame.
    timeline->SetCurrentFrame(0, false);
    for (const char* id : {"keypoint", "animation", "animation_bar"}) {
        SCOPED_TRACE(id);
        // The stranger carries the id but is a child of neither the bar nor the timeline, and is
        // the sender of every action below.
        const zq::gui::CWidget::Ptr stranger(new zq::gui::CWidget(id));
        bar->OnChildAction("selected", stranger.get());
        bar->OnChildAction("value_changed", stranger.get());
        timeline->OnChildAction("key_point_selected", stranger.get());
        timeline->OnChildAction("animation_selected", stranger.get());
        EXPECT_EQ(bar->GetSelectedKeyPoint(), nullptr);
    }
    // A real key point of another bar is not taken as this bar's either: nothing is selected and
    // the frame stays 0.
    bar->OnChildAction("selected", other->GetKeyPointByFrame(40));
    EXPECT_EQ(bar->GetSelectedKeyPoint(), nullptr);
    EXPECT_EQ(timeline->GetCurrentFrame(), 0);
    // Clears the log so the check below holds only what the own key point's selection reports.
    TakeLog();

    KeyPoint* own = bar->GetKeyPointByFrame(30);
    // Selecting the bar's own key point moves the timeline to its frame, 30.
    bar->OnChildAction("selected", own);
    EXPECT_EQ(bar->GetSelectedKeyPoint(), own);
    EXPECT_TRUE(own->IsSelected());
    EXPECT_EQ(timeline->GetCurrentFrame(), 30);
    const Log log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "key_point_selected timeline");
}

TEST_F(KeyPointsTest, ALockedKeyPointNeitherMovesNorReports)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10, 20, 30});
    KeyPoint* kp = bar->GetKeyPointByFrame(20);
    kp->SetLock(true);
    User().Move(FrameX(20), RowY(0));
    User().Press();
    // Pressing a locked key point still selects it: the frame moves to 20 and then the selection
    // is reported.
    EXPECT_EQ(TakeLog(), Log({"value_changed timeline", "key_point_selected timeline"}));
    User().Move(FrameX(25), RowY(0));
    User().Release();
    // The drag to 25 leaves it at 20, yet the release still reports that changing ended.
    EXPECT_EQ(kp->GetFrame(), 20);
    EXPECT_EQ(TakeLog(), Log({"key_point_changing_ended timeline"}));
    // A locked key point ignores SetFrame and reports nothing.
    kp->SetFrame(22, true);
    EXPECT_EQ(kp->GetFrame(), 20);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KeyPointsTest, RemovingTheSelectedOrTheNextKeyPointLeavesNothingBehind)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10, 20, 30, 40});
    User().Move(FrameX(20), RowY(0));
    User().Press();
    ASSERT_EQ(bar->GetSelectedKeyPoint(), bar->GetKeyPointByFrame(20));
    // Key point 30, right of the selected one, is its right limit while dragging.
    ASSERT_EQ(bar->GetNextKeyPoint(), bar->GetKeyPointByFrame(30));
    // The limit passes to the new neighbour.
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(30)));
    Frame();
    EXPECT_EQ(bar->GetNextKeyPoint(), bar->GetKeyPointByFrame(40));
    // x 445 is frame 45, but with 40 as the next key point the dragged one stops at 39.
    User().Move(FrameX(45), RowY(0));
    EXPECT_EQ(bar->GetKeyPointByFrame(39), bar->GetSelectedKeyPoint());
    // With the limit removed there is no next key point.
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetKeyPointByFrame(40)));
    Frame();
    EXPECT_EQ(bar->GetNextKeyPoint(), nullptr);
    // Removing the dragged key point clears the bar's selection and drag and the timeline's
    // selection too.
    EXPECT_TRUE(bar->RemoveKeyPoint(bar->GetSelectedKeyPoint()));
    Frame();
    EXPECT_EQ(bar->GetSelectedKeyPoint(), nullptr);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(timeline->GetSelectedKeyPoint(), nullptr);
    // The button is still down, but moving and releasing now changes nothing: only 10 is left.
    User().Move(FrameX(50), RowY(0));
    User().Release();
    EXPECT_EQ(Frames(*bar), std::vector<int>({10}));
}

TEST_F(KeyPointsTest, SpansFollowInterpolationAndASpanWithoutPicturesIsLeftAlone)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10, 30});
    // Key points 10 and 30 give exactly one span.
    auto* span = bar->GetAnimationList().front().get();
    // From the left key point's centre to the right one's, as high as its picture.
    EXPECT_FLOAT_EQ(span->GetOffset().x, timeline->GetPosByFrame(10));
    // 20 frames at 5 pixels give the width of 100; 10 is the height of the 40 x 10 tl_span
    // picture.
    EXPECT_EQ(span->GetSize(), Vector<float>(100, 10));
    ASSERT_NE(span->GetStateImage(0), nullptr);
    EXPECT_EQ(span->GetStateImage(0)->GetImage().GetTexture(),
              zq::core::CTextureManager::Instance().GetItem("tl_span"));

    // Assigning the span turns on interpolation of its left key point and swaps its picture to
    // tl_span_on.
    span->SetAssigned(true);
    EXPECT_TRUE(bar->GetKeyPointByFrame(10)->IsInterpolate());
    EXPECT_EQ(span->GetStateImage(0)->GetImage().GetTexture(),
              zq::core::CTextureManager::Instance().GetItem("tl_span_on"));
    // Turning interpolation off on the left key point unassigns the span once a frame has run.
    bar->GetKeyPointByFrame(10)->SetInterpolate(false);
    Frame();
    EXPECT_FALSE(span->IsAssigned());

    // A span built directly between two key points, with empty images for both pictures.
    CTimeLineWidget::KeyPointPtr a(new KeyPoint(zq::graphics::CImage()));
    CTimeLineWidget::KeyPointPtr b(new KeyPoint(zq::graphics::CImage()));
    b->SetOffset(50, 0);
    CTimeLineWidget::AnimationPtr bare(
        new CTimeLineWidget::CAnimationWidget(a, b, zq::graphics::CImage(), zq::graphics::CImage()));
    // Even assigned and updated, a span without pictures keeps a zero offset and size and has no
    // picture for state 0.
    bare->SetAssigned(true);
    bare->Update();
    EXPECT_EQ(bare->GetOffset(), Vector<float>(0, 0));
    EXPECT_EQ(bare->GetSize(), Vector<float>(0, 0));
    EXPECT_EQ(bare->GetStateImage(0), nullptr);
}

TEST_F(KeyPointsTest, StateImagesAreDrawnCentredOnlyForKnownTextures)
{
    const auto timeline = Place();
    Bar* bar = AddBar(*timeline, 1, {10});
    KeyPoint* kp = bar->GetKeyPointByFrame(10);
    // State 1 names a declared texture and state 2 a texture never declared.
    kp->AddStateImage(1, "tl_state");
    kp->AddStateImage(2, "no_such_texture");
    // Each count is of the textured draws from drawing the key point alone in the given state; -1
    // is a state with no picture added.
    const auto drawsOfState = [&](int state) {
        kp->SetState(state);
        return DrawAlone(*kp).textured;
    };
    // The key point's own pictures, then the state picture over them.
    const size_t plain = drawsOfState(-1);
    // The known texture adds exactly one draw, the unknown one adds none, and after ClearStates
    // state 1 adds none either.
    EXPECT_EQ(drawsOfState(1), plain + 1);
    EXPECT_EQ(drawsOfState(2), plain);
    kp->ClearStates();
    EXPECT_EQ(drawsOfState(1), plain);
}

} // namespace
