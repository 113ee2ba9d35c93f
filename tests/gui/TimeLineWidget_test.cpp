/*
 * Tests the timeline widget as a whole. Covered are how loading reads and bounds length, rate and
 * step, the integer frame/time/pixel conversions, panel layout and scrolling, and a timeline whose
 * panels are incomplete. Further cases cover one selection across bars and the reports to the
 * parent, Ctrl and Ctrl+Alt drags that move later key points, removal during such a drag, dragging
 * the whole widget, and factory defaults. The last case is a parent handler that removes a bar
 * while being told of a frame change. Screen points follow TimeLineFixture: frame f at x 220 + 5
 * f, row i from y 130 + 20 i.
 */
#include "TimeLineFixture.h"

#include "engine/graphics/Renderer.h"

#include <cmath>
#include <functional>

using namespace guitest;

namespace {

using TimeLineTest = TimeLineFixture;

TEST_F(TimeLineTest, LoadingReadsLengthRateAndStepWithTheirDefaults)
{
    // fps, total and step are the values expected after loading; logged is text expected in the
    // captured log.
    const struct {
        const char* attributes;
        int fps, total;
        float step;
        const char* logged; // "" when nothing is
    } cases[] = {
        {"length=\"3\" frames_per_second=\"0\"", 20, 60, 5, ""},
        {"length=\"3\"", 10, 30, 5, ""},
        {"length=\"3\" frames_per_second=\"30\" step_line=\"2.5\"", 30, 90, 2.5f, ""},
        {"", 10, 0, 5, ""},
        {"length=\"2\" step_line=\"0\"", 10, 20, 5, "step_line '0' is not a positive width"},
        {"length=\"2\" step_line=\"-3\"", 10, 20, 5, "step_line '-3' is not a positive width"},
        {"length=\"2\" frames_per_second=\"-4\"", 20, 40, 5, "-4 frames per second is not in 1..1000"},
        // Length times rate is kept within an int: each is kept within a range, whatever the other.
        {"length=\"2147483\" frames_per_second=\"1000\"", 1000, 2147483000, 5, ""},
        {"length=\"2\" frames_per_second=\"1001\"", 20, 40, 5, "1001 frames per second is not in 1..1000"},
        {"length=\"2147484\" frames_per_second=\"1\"", 1, 0, 5, "a length of 2147484 seconds is not in 0..2147483"},
        {"length=\"-1\"", 10, 0, 5, "a length of -1 seconds"},
    };
    // Rate 0, a negative rate or 1001 falls back to 20, and no rate attribute gives 10. Total is
    // length times rate, so 3 at 20 is 60. A step of 0 or below falls back to 5. 2147483 seconds
    // at 1000 is 2147483000 frames, still an int, while 2147484 seconds is out of range and leaves
    // 0 frames.
    for (const auto& c : cases) {
        zqtest::LogCapture log;
        const auto timeline = LoadWidget<CTimeLineWidget>("time_line_widget", TimeLineXml(c.attributes),
                                                          TimeLineTemplates());
        EXPECT_EQ(timeline->GetFramesPerSecond(), c.fps) << c.attributes;
        EXPECT_EQ(timeline->GetTotalFrames(), c.total) << c.attributes;
        // x 120 is 100 pixels past the scale offset of 20, so the frame checked below is 100 /
        // step: 20 at step 5, 40 at 2.5.
        EXPECT_FLOAT_EQ(timeline->GetPixelsPerFrame(), c.step) << c.attributes;
        // An empty logged string skips the log check.
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.attributes << "\n" << log.Text();
        }
        // Every conversion and the scroll ranges stay finite.
        EXPECT_EQ(timeline->GetFrameByPos(120), static_cast<int>(100 / c.step)) << c.attributes;
        // Checked even for zero-length timelines.
        EXPECT_TRUE(std::isfinite(timeline->GetScroll(false)->GetMaxValue())) << c.attributes;
        EXPECT_TRUE(std::isfinite(timeline->GetScroll(false)->GetPageSize())) << c.attributes;
    }
}

TEST_F(TimeLineTest, FramesTimesAndPixelsConvertAsIntegersTruncatingTowardZero)
{
    // 30 frames a second, 4 pixels a frame.
    const auto at30 = LoadWidget<CTimeLineWidget>(
        "time_line_widget", TimeLineXml("length=\"10\" frames_per_second=\"30\" step_line=\"4\""), TimeLineTemplates());
    const struct {
        const char* what;
        int value, expected;
        int (*convert)(const CTimeLineWidget&, int);
    } cases[] = {
        {"frame 10 at 30 fps", 10, 330, [](const CTimeLineWidget& t, int v) { return t.FrameToTime(v); }},
        {"330 ms at 30 fps", 330, 9, [](const CTimeLineWidget& t, int v) { return t.TimeToFrame(v); }},
        {"1000 ms", 1000, 30, [](const CTimeLineWidget& t, int v) { return t.TimeToFrame(v); }},
        {"x 20 is frame 0", 20, 0, [](const CTimeLineWidget& t, int v) { return t.GetFrameByPos(float(v)); }},
        {"x 27 is still frame 1", 27, 1, [](const CTimeLineWidget& t, int v) { return t.GetFrameByPos(float(v)); }},
        {"half a frame left is 0", 18, 0, [](const CTimeLineWidget& t, int v) { return t.GetFrameByPos(float(v)); }},
        {"left of the offset is negative", 8, -3,
         [](const CTimeLineWidget& t, int v) { return t.GetFrameByPos(float(v)); }},
        {"frame 5 at x", 5, 40, [](const CTimeLineWidget& t, int v) { return int(t.GetPosByFrame(v)); }},
    };
    // Frame 10 gives 330 ms, ten whole 33 ms frames, and 330 ms gives back 9, so a round trip can
    // lose a frame. Positions are (x - 20) / 4 cut toward zero: 27 gives 1, 18 gives 0 and 8 gives
    // -3. Frame 5 lies at 20 + 5 × 4 = 40.
    for (const auto& c : cases)
        EXPECT_EQ(c.convert(*at30, c.value), c.expected) << c.what;
    // A timeline made in code with no rate converts to 0 rather than dividing by it.
    const CTimeLineWidget bare("bare", 10, 0, 0);
    EXPECT_EQ(bare.FrameToTime(10), 0);
    EXPECT_FLOAT_EQ(bare.GetPixelsPerFrame(), 5);
    // A huge position is capped at 2000000000 frames and NaN gives frame 0.
    EXPECT_EQ(bare.GetFrameByPos(1e30f), 2000000000);
    EXPECT_EQ(bare.GetFrameByPos(NAN), 0);
}

TEST_F(TimeLineTest, PanelsAreLaidOutAroundTheRulerAndTheRows)
{
    const auto timeline = Place();
    const auto panel = [&](const char* id) { return timeline->GetWidget(id, true); };
    // The close button sits at the right edge: 600 less its 20.
    EXPECT_EQ(panel("button_close")->GetOffset(), Vector<float>(580, 0));
    // 184 is the 200 height less the 16 of the horizontal scroll.
    EXPECT_EQ(panel("panel_main")->GetSize(), Vector<float>(480, 184));
    EXPECT_EQ(panel("panel_scale")->GetSize(), Vector<float>(480, 30));
    EXPECT_EQ(panel("panel_animations")->GetOffset(), Vector<float>(0, 30));
    // 154 is the main panel's 184 less the 30 of the ruler.
    EXPECT_EQ(panel("panel_animations")->GetSize(), Vector<float>(480, 154));
    EXPECT_EQ(panel("panel_labels")->GetOffset(), Vector<float>(0, 30));
    EXPECT_EQ(panel("panel_labels")->GetSize(), Vector<float>(100, 154));
    // Each scroll sits on an edge: the vertical one at 600 - 16, the horizontal one at 200 - 16.
    EXPECT_EQ(timeline->GetScroll(true)->GetOffset(), Vector<float>(584, 30));
    EXPECT_EQ(timeline->GetScroll(false)->GetOffset(), Vector<float>(100, 184));
    // 100 frames and the offset of 4 frames; a page is what the ruler shows.
    EXPECT_FLOAT_EQ(timeline->GetScroll(false)->GetMaxValue(), 104);
    EXPECT_FLOAT_EQ(timeline->GetScroll(false)->GetPageSize(), 96);
    // 520 pixels is 104 frames at 5 pixels.
    EXPECT_EQ(timeline->GetScaleBar()->GetSize(), Vector<float>(520, 30));

    // Two bars without key points, userData 7 and 8, stacked 20 pixels apart.
    Bar* first = AddBar(*timeline, 7, {});
    Bar* second = AddBar(*timeline, 8, {});
    EXPECT_EQ(first->GetSize(), Vector<float>(520, 20));
    EXPECT_EQ(second->GetOffset(), Vector<float>(0, 20));
    EXPECT_EQ(timeline->EnumAnimationBars(), 2u);
    EXPECT_EQ(timeline->GetAnimationBarByUserData(8), second);
    EXPECT_EQ(timeline->GetAnimationBarByUserData(9), nullptr);
    // Each row pairs a bar with its label in the labels column, labelled "row " plus its userData
    // by AddBar.
    auto rows = timeline->GetAnimationBars();
    ASSERT_TRUE(rows.IsNotEnd());
    EXPECT_EQ(rows.Get().first.get(), first);
    EXPECT_EQ(rows.Get().second->GetText(), L"row 7");
    EXPECT_EQ(rows.Get().second->GetSize(), Vector<float>(100, 20));

    // Scrolling right by 5 frames moves the ruler and the rows by 25 pixels; the ruler then shows
    // from frame 1 on (frame 0 is 20 pixels in).
    timeline->SetScrollValue(false, 5);
    EXPECT_FLOAT_EQ(timeline->GetScaleBar()->GetOffset().x, -25);
    EXPECT_FLOAT_EQ(first->GetParentWidget()->GetOffset().x, -25);
    EXPECT_EQ(timeline->GetScaleBar()->GetDrawer()->GetFirst(), 1);
    // At most the part that does not fit: 104 frames less a page of 96.
    timeline->SetScrollValue(false, 50);
    EXPECT_FLOAT_EQ(timeline->GetScrollValue(false), 8);

    // After a frame the remaining bar moves up to y 0; removing the same bar again is refused, and
    // Clear drops the rest.
    EXPECT_TRUE(timeline->RemoveAnimationBar(*first));
    Frame();
    EXPECT_EQ(second->GetOffset(), Vector<float>(0, 0));
    EXPECT_FALSE(timeline->RemoveAnimationBar(*first));
    timeline->Clear();
    EXPECT_EQ(timeline->EnumAnimationBars(), 0u);
}

TEST_F(TimeLineTest, WithoutItsPanelsATimelineIsAnEmptyPanelAndSaysWhy)
{
    // Each run leaves out one panel through TimeLineXml's skip argument.
    for (const char* id :
         {"button_close", "panel_labels", "panel_main", "panel_scale", "panel_animations", "panel_animation_bar"}) {
        zqtest::LogCapture log;
        const auto timeline = Place(TimeLineXml("length=\"10\"", id));
        EXPECT_TRUE(log.Contains("timeline 'timeline': no ")) << id << log.Text();
        // For panel_main the message goes on with ", "; for every other panel it reads "declared;
        // it takes no bars".
        EXPECT_TRUE(log.Contains(std::string(id) + (std::string(id) == "panel_main" ? ", " : " declared; it takes no bars")))
            << id << log.Text();
        // With a panel missing, no bar can be added and there is no scale bar.
        EXPECT_EQ(timeline->AddAnimationBar(L"row", 1), nullptr) << id;
        EXPECT_EQ(timeline->GetScaleBar(), nullptr) << id;
        // Clicks, a drag, vertical scrolling, Clear and a draw of the main window must all run on
        // the partial timeline; the horizontal scroll value stays 0.
        User().Click(300, 150);
        User().Move(400, 150);
        User().Release();
        timeline->SetScrollValue(true, 3);
        EXPECT_FLOAT_EQ(timeline->GetScrollValue(false), 0) << id;
        timeline->Clear();
        // A renderer of its own is used here rather than the fixture's.
        zq::graphics::CRenderer renderer;
        ASSERT_TRUE(renderer.BeginScene());
        m_Main->Draw(renderer);
        renderer.EndScene();
        // Removing the timeline and taking the log starts the next run clean.
        m_Main->RemoveWidget(timeline.get());
        Frame();
        TakeLog();
    }
}

TEST_F(TimeLineTest, OneSelectionOverAllBarsAndWhatTheParentHears)
{
    const auto timeline = Place();
    // Each bar has key points 10 and 30, hence one span 10-30.
    Bar* top = AddBar(*timeline, 1, {10, 30});
    Bar* bottom = AddBar(*timeline, 2, {10, 30});
    TakeLog();

    // Clicking key point 10 of the top row moves the frame to 10, selects it and, on release,
    // reports that changing ended.
    User().Click(FrameX(10), RowY(0));
    EXPECT_EQ(TakeLog(), Log({"value_changed timeline", "key_point_selected timeline", "key_point_changing_ended timeline"}));
    EXPECT_EQ(timeline->GetCurrentFrame(), 10);
    EXPECT_EQ(timeline->GetSelectedKeyPoint(), top->GetKeyPointByFrame(10));

    // A span on the other bar: the first bar loses its key point.
    User().Click(FrameX(20), RowY(1));
    EXPECT_EQ(TakeLog(), Log({"animation_selected timeline"}));
    EXPECT_FALSE(top->GetKeyPointByFrame(10)->IsSelected());
    EXPECT_EQ(top->GetSelectedKeyPoint(), nullptr);
    EXPECT_EQ(timeline->GetSelectedAnimation(), bottom->GetAnimationList().front().get());
    EXPECT_EQ(timeline->GetSelectedKeyPoint(), nullptr);

    // Selecting key point 30 on the top bar clears the span selected on the bottom one.
    User().Click(FrameX(30), RowY(0));
    TakeLog();
    EXPECT_EQ(timeline->GetSelectedAnimation(), nullptr);
    EXPECT_FALSE(bottom->GetAnimationList().front()->IsSelected());

    // Reports that are not the timeline's own stay inside.
    timeline->OnChildAction("value_changed", top->GetKeyPointByFrame(10));
    // A null sender is also kept inside.
    timeline->OnChildAction("value_changed", nullptr);
    timeline->OnChildAction("overed", top);
    EXPECT_TRUE(TakeLog().empty());

    // The close button spans 680..700 by 100..120 on screen; clicking it reports timeline_close,
    // and the button stays the timeline's child.
    User().Click(695, 105);
    EXPECT_EQ(TakeLog(), Log({"timeline_close timeline"}));
    EXPECT_TRUE(timeline->GetWidget("button_close")->GetParentWidget() == timeline.get());
}

TEST_F(TimeLineTest, CtrlDragMovesTheKeyPointsAfterItLimitedByTheSmallestGap)
{
    // to is the frame the pressed key point 20 is dragged to; top and bottom are the expected
    // frames of each bar.
    const struct {
        const char* what;
        uint16_t modifiers;
        int to;
        std::vector<int> top, bottom;
    } cases[] = {
        {"Ctrl: the rest of the bar follows", KMOD_LCTRL, 12, {10, 12, 27, 42}, {5, 20, 30}},
        {"Ctrl: not onto the left neighbour", KMOD_LCTRL, 0, {10, 11, 26, 41}, {5, 20, 30}},
        {"Ctrl: to the right", KMOD_LCTRL, 30, {10, 30, 45, 60}, {5, 20, 30}},
        {"Ctrl+Alt: every bar from frame 20 on", KMOD_LCTRL | KMOD_LALT, 14, {10, 14, 29, 44}, {5, 14, 24}},
        // The other bar's gap of 15 (5 to 20) is larger than the sender's 10: the sender's counts.
        {"Ctrl+Alt: limited by the smallest gap", KMOD_LCTRL | KMOD_LALT, 2, {10, 11, 26, 41}, {5, 11, 21}},
        {"no Ctrl: only the key point", KMOD_NONE, 25, {10, 25, 35, 50}, {5, 20, 30}},
    };
    // Top starts at 10, 20, 35, 50. Ctrl to 12 is a shift of -8, so 35 and 50 become 27 and 42.
    // Ctrl to 0 stops at 11, one past the left neighbour, a shift of -9. Ctrl+Alt to 14 also
    // shifts the bottom bar's 20 and 30 by -6 but not its 5. Without Ctrl only 20 moves, to 25.
    for (const auto& c : cases) {
        const auto timeline = Place();
        Bar* top = AddBar(*timeline, 1, {10, 20, 35, 50});
        Bar* bottom = AddBar(*timeline, 2, {5, 20, 30});
        User().Move(FrameX(20), RowY(0));
        User().SetModifiers(c.modifiers);
        User().Press();
        User().SetModifiers(KMOD_NONE);
        User().Move(FrameX(c.to), RowY(0));
        User().Release();
        Frame();
        EXPECT_EQ(Frames(*top), c.top) << c.what;
        EXPECT_EQ(Frames(*bottom), c.bottom) << c.what;
        // The dragged key point stays the one selected.
        EXPECT_EQ(timeline->GetSelectedKeyPoint(), top->GetKeyPointByFrame(c.top[1])) << c.what;
        // Each case removes its own timeline.
        m_Main->RemoveWidget(timeline.get());
        Frame();
        TakeLog();
    }
}

TEST_F(TimeLineTest, KeyPointsAndBarsRemovedDuringAGroupDragAreForgotten)
{
    const auto timeline = Place();
    Bar* top = AddBar(*timeline, 1, {10, 20, 35, 50});
    Bar* bottom = AddBar(*timeline, 2, {5, 20, 30});
    User().Move(FrameX(20), RowY(0));
    // Ctrl+Alt at the press starts a drag of every bar from frame 20 on.
    User().SetModifiers(KMOD_LCTRL | KMOD_LALT);
    User().Press();
    User().SetModifiers(KMOD_NONE);
    // Held here so that a group still holding them would show it by moving them.
    const CTimeLineWidget::KeyPointPtr removed(top->GetKeyPointByFrame(35));
    const CTimeLineWidget::AnimationBarPtr removedBar(bottom);
    // A later key point of the dragging bar and the whole other bar are removed mid-drag.
    EXPECT_TRUE(top->RemoveKeyPoint(removed.get()));
    EXPECT_TRUE(timeline->RemoveAnimationBar(*bottom));
    Frame();
    Frame();
    // A shift of +5: 20 goes to 25 and 50 to 55, while the removed key point and bar keep their
    // frames.
    User().Move(FrameX(25), RowY(0));
    User().Release();
    Frame();
    EXPECT_EQ(Frames(*top), std::vector<int>({10, 25, 55}));
    EXPECT_EQ(removed->GetFrame(), 35);
    EXPECT_EQ(Frames(*removedBar), std::vector<int>({5, 20, 30}));

    // Removing the leading key point ends the group: the next drag moves only its own key point.
    User().Move(FrameX(25), RowY(0));
    // Ctrl at the press on the key point now at 25 starts a group again.
    User().SetModifiers(KMOD_LCTRL);
    User().Press();
    User().SetModifiers(KMOD_NONE);
    KeyPoint* lead = top->GetSelectedKeyPoint();
    ASSERT_NE(lead, nullptr);
    // The leading key point is removed mid-drag.
    EXPECT_TRUE(top->RemoveKeyPoint(lead));
    Frame();
    User().Move(FrameX(30), RowY(0));
    User().Release();
    // The move to 30 moved nothing, and a new key point set from 40 to 41 moves alone, leaving 10
    // and 55.
    top->InsertKeyPoint(40, false, 0)->SetFrame(41, true);
    EXPECT_EQ(Frames(*top), std::vector<int>({10, 41, 55}));
}

TEST_F(TimeLineTest, DraggingTheEmptyTimelineMovesItUnlessItIsNotDraggable)
{
    const auto timeline = Place();
    // y 280 lies in the labels column below the ruler, where no key point is; a drag of 20, 20
    // moves the timeline from 100, 100 to 120, 120.
    User().Move(150, 280);
    User().Press();
    User().Move(170, 300);
    User().Release();
    EXPECT_EQ(timeline->GetOffset(), Vector<float>(120, 120));
    // Once not draggable, the same press and a larger drag leave the timeline where it was.
    timeline->SetDraggable(false);
    User().Move(150, 280);
    User().Press();
    User().Move(250, 380);
    User().Release();
    EXPECT_EQ(timeline->GetOffset(), Vector<float>(120, 120));
}

TEST_F(TimeLineTest, TheFactoryMakesATimelineAndEveryStandardTypeIsThere)
{
    auto& factory = zq::gui::WidgetFactory::Instance();
    EXPECT_TRUE(factory.IsRegistered("time_line_widget"));
    EXPECT_TRUE(factory.IsRegistered("transformation_widget"));
    // A timeline from the factory starts at 10 fps, 0 frames and 5 pixels a frame, and without
    // loaded panels takes no bar.
    const boost::intrusive_ptr<CTimeLineWidget> made(
        dynamic_cast<CTimeLineWidget*>(factory.CreateObject("time_line_widget")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFramesPerSecond(), 10);
    EXPECT_EQ(made->GetTotalFrames(), 0);
    EXPECT_FLOAT_EQ(made->GetPixelsPerFrame(), 5);
    EXPECT_EQ(made->AddAnimationBar(L"before loading", 1), nullptr);
}

// The parent's handler, told of the frame the selected key point moved the timeline to, removes the
// key point's bar and lets it go: the timeline goes on with the bar and key point it holds, and
// starts no group drag from a bar no longer its own.
TEST_F(TimeLineTest, AHandlerRemovingTheSelectedKeyPointsBarAsTheFrameMoves)
{
    const auto timeline = Place();
    m_Main->RemoveWidget(timeline.get());
    Frame();
    // The timeline moves from the main window to a parent whose heard callback sees every action
    // it reports.
    const boost::intrusive_ptr<ReportParentWidget> parent(new ReportParentWidget());
    parent->AddWidget(timeline);
    Bar* bar = AddBar(*timeline, 1, {10, 20, 35});
    bar->SelectKeyPoint(bar->GetKeyPointByFrame(20), false, -1, nullptr);
    std::vector<std::string> heard;
    parent->heard = [&](const std::string& action) {
        heard.push_back(action);
        // On value_changed the handler removes the bar and updates the timeline while the timeline
        // is still handling key_point_selected.
        if (action == "value_changed") {
            EXPECT_TRUE(timeline->RemoveAnimationBar(*bar));
            timeline->Update();
        }
    };
    // Reported as if by the bar: the parent still hears both actions, the frame ends at 20, and
    // the timeline holds no selected key point once the bar is gone.
    timeline->OnChildAction("key_point_selected", bar);
    EXPECT_EQ(heard, (std::vector<std::string>{"value_changed", "key_point_selected"}));
    EXPECT_EQ(timeline->GetCurrentFrame(), 20);
    EXPECT_EQ(timeline->GetSelectedKeyPoint(), nullptr);
}

} // namespace
