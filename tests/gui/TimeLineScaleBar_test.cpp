#include "TimeLineFixture.h"


#include <algorithm>

using namespace guitest;

namespace {

using Drawer = CTimeLineWidget::CScaleDrawerWidget;

class ScaleBarTest : public TimeLineFixture {
protected:
    // The drawer's lines, as "x:height" in its own coordinates, left to right.
    std::vector<std::string> Ticks(Drawer& drawer)
    {
        const Vector<float> at = drawer.GetOffset();
        std::vector<std::pair<float, float>> lines;
        for (const auto& [from, to] : DrawAlone(drawer).lines)
            lines.emplace_back(from.x - at.x, to.y - from.y);
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> out;
        for (const auto& [x, h] : lines)
            out.push_back(std::to_string(int(x)) + ":" + std::to_string(int(h)));
        return out;
    }

    size_t TexturedDraws(Drawer& drawer) { return DrawAlone(drawer).textured; }
};

TEST_F(ScaleBarTest, LabelsFallOnWholeSecondsAtLeastALabelWidthApart)
{
    const struct {
        int labelWidth, fps;
        float step;
        int frames;
    } cases[] = {
        {30, 20, 2, 20},  // 40 pixels a second: every second
        {30, 20, 1, 40},  // 20 pixels a second: every two seconds
        {0, 10, 5, 10},   // no font: every second
        {30, 10, 0.05f, 310}, // half a pixel a second counts as one
        {30, 0, 5, 7},    // no rate counts as one frame a second
    };
    for (const auto& c : cases)
        EXPECT_EQ(Drawer::LabelStep(c.labelWidth, c.fps, c.step), c.frames) << c.labelWidth << " " << c.step;
}

TEST_F(ScaleBarTest, TimeLabelsReadMinutesAndSeconds)
{
    const struct {
        float seconds;
        const wchar_t* text;
    } cases[] = {{0, L"00:00"}, {5, L"00:05"}, {59.9f, L"00:59"}, {65, L"01:05"}, {600, L"10:00"}, {3725, L"62:05"}};
    for (const auto& c : cases)
        EXPECT_EQ(Drawer::FormatTimeLabel(c.seconds), c.text) << c.seconds;
}

TEST_F(ScaleBarTest, PressingAndDraggingOnTheRulerSetsTheCurrentFrameInsideTheTimeline)
{
    const auto timeline = Place(TimeLineXml("length=\"8\" frames_per_second=\"10\" step_line=\"5\""));
    const struct {
        const char* what;
        int x;
        int frame;
    } cases[] = {
        {"on frame 10", FrameX(10), 10},
        {"between frames", FrameX(10) + 3, 10},
        {"left of frame 0", 205, 0},
    };
    for (const auto& c : cases) {
        User().Click(c.x, 110);
        EXPECT_EQ(timeline->GetCurrentFrame(), c.frame) << c.what;
        const Log log = TakeLog();
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.front(), "value_changed timeline") << c.what;
    }
    // A drag goes on outside the ruler, kept inside the timeline's frames.
    User().Move(FrameX(10), 110);
    User().Press();
    User().Move(FrameX(30), 400);
    EXPECT_EQ(timeline->GetCurrentFrame(), 30);
    User().Move(1000, 110);
    EXPECT_EQ(timeline->GetCurrentFrame(), 79);
    User().Move(0, 110);
    EXPECT_EQ(timeline->GetCurrentFrame(), 0);
    User().Move(FrameX(30), 110);
    User().Release();
    User().Move(FrameX(40), 110);
    EXPECT_EQ(timeline->GetCurrentFrame(), 30);
    Frame();
    // The thumb marks the current frame.
    const auto thumb = timeline->GetScaleBar()->GetThumb();
    EXPECT_FLOAT_EQ(thumb->GetOffset().x + 5, timeline->GetPosByFrame(30));
}

TEST_F(ScaleBarTest, GrabbingTheThumbStartsADragWithoutMovingTheFrame)
{
    const auto timeline = Place();
    timeline->SetCurrentFrame(20, false);
    Frame();
    User().Move(FrameX(20) + 3, 110);
    User().Press();
    EXPECT_EQ(timeline->GetCurrentFrame(), 20);
    EXPECT_TRUE(timeline->GetScaleBar()->IsDragging());
    EXPECT_TRUE(TakeLog().empty());
    User().Move(FrameX(25), 110);
    User().Release();
    EXPECT_EQ(timeline->GetCurrentFrame(), 25);
    EXPECT_FALSE(timeline->GetScaleBar()->IsDragging());
}

TEST_F(ScaleBarTest, TheDrawerTicksEveryVisibleFrameAndLabelsWholeSeconds)
{
    const auto timeline = Place(TimeLineXml("length=\"10\" frames_per_second=\"4\" step_line=\"5\""));
    Drawer& drawer = *timeline->GetScaleBar()->GetDrawer();
    // 40 frames, 160 pixels: all of it in view.
    EXPECT_EQ(drawer.GetFirst(), 0);
    EXPECT_GE(drawer.GetLast(), 40);
    drawer.SetRange(0, 9);
    // Without a font: long ticks every 4 frames (one second), short ones between.
    EXPECT_EQ(Ticks(drawer), std::vector<std::string>({"0:15", "5:10", "10:10", "15:10", "20:15", "25:10", "30:10",
                                                       "35:10", "40:15"}));
    EXPECT_EQ(TexturedDraws(drawer), 0u);
    // Frames before the first in view draw no ticks.
    drawer.SetRange(3, 6);
    EXPECT_EQ(Ticks(drawer), std::vector<std::string>({"15:10", "20:15", "25:10"}));
}

TEST_F(ScaleBarTest, WithAFontLabelsAreDrawnAlsoForFramesJustLeftOfTheView)
{
    const auto timeline = Place(TimeLineXml("length=\"10\" frames_per_second=\"4\" step_line=\"10\" font=\"test_font\""));
    ASSERT_NE(timeline->GetFont(), nullptr);
    Drawer& drawer = *timeline->GetScaleBar()->GetDrawer();
    drawer.SetRange(0, 2);
    const size_t one = TexturedDraws(drawer);
    EXPECT_GT(one, 0u);
    // Frame 0's label reaches into a view that starts at frame 1; its tick does not.
    drawer.SetRange(1, 2);
    EXPECT_EQ(TexturedDraws(drawer), one);
    EXPECT_EQ(Ticks(drawer), std::vector<std::string>({"10:10"}));
}

TEST_F(ScaleBarTest, ARulerBelowOnePixelAFrameStillDraws)
{
    const auto timeline = Place(TimeLineXml("length=\"100\" frames_per_second=\"10\" step_line=\"0.25\""));
    Drawer& drawer = *timeline->GetScaleBar()->GetDrawer();
    EXPECT_GT(drawer.GetLast(), drawer.GetFirst());
    drawer.SetRange(0, 100);
    const auto ticks = Ticks(drawer);
    EXPECT_EQ(ticks.size(), 100u);
}

} // namespace
