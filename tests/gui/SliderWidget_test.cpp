/*
 * Exercises the slider widget. Each test loads a slider from XML against two templates, places it
 * at (100, 100) in the main window and checks its value, the thumb position, the event log and the
 * sounds. The thumb's travel is the track length minus both insets and the thumb's width, and
 * values map linearly from 0 to 1 over it. Clicks and drags convert the pointer's x into a value,
 * so the tests compute expected values as (local x - left inset - half thumb) / travel.
 */
#include "GuiFixture.h"

#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/SliderWidget.h"

using namespace guitest;
using zq::gui::CSliderWidget;

namespace {

// A 200 x 10 track, a 20 x 20 thumb, 10 pixels of insets each side: the thumb travels 160 pixels.
const char* const kSliderTemplates =
    "<GUITemplates><slider_template id='t' slider_image='sl_track' thumb_image='sl_thumb' sound='slide'>"
    "<insets left='10' right='10'/></slider_template>"
    "<slider_template id='tight' slider_image='sl_track' thumb_image='sl_wide'>"
    "<insets left='10' right='10'/></slider_template></GUITemplates>";

class SliderTest : public GuiFixture {
protected:
    CSliderWidget::Ptr Place(const char* tmpl = "t", const char* value = "0")
    {
        // Images are declared on every call. The 'tight' template's 180-wide thumb on the 200-wide
        // track, with 20 of insets, leaves no travel at all.
        Declare({{"sl_track", 200, 10, 0xFF303030u}, {"sl_thumb", 20, 20, 0xFFC0C0C0u}, {"sl_wide", 180, 20, 0xFFC0C0C0u}});
        const auto slider = LoadWidget<CSliderWidget>(
            "slider_widget", std::string("<s id='vol' x='100' y='100' slider_template='") + tmpl + "' value='" + value + "'/>",
            kSliderTemplates);
        m_Main->AddWidget(slider);
        Frame();
        TakeLog();
        TakeSounds();
        return slider;
    }
};

TEST_F(SliderTest, ValuesAreClampedAndPlaceTheThumb)
{
    const auto slider = Place();
    // The height of 20 matches the thumb, and the 10-high track is centred within it, hence its
    // offset of (0, 5).
    EXPECT_EQ(slider->GetSize(), Vector<float>(200, 20));
    EXPECT_EQ(slider->GetTrack()->GetOffset(), Vector<float>(0, 5));
    // Thumb x is the left inset plus value times travel, so 0.25 gives 10 + 160 * 0.25 = 50.
    // Out-of-range values clamp to 0 and 1.
    const struct {
        float set, value, thumbX;
    } cases[] = {{-0.5f, 0, 10}, {3, 1, 170}, {0.25f, 0.25f, 50}};
    for (const auto& c : cases) {
        slider->SetValue(c.set, false);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.set;
        EXPECT_FLOAT_EQ(slider->GetThumb()->GetOffset().x, c.thumbX) << c.set;
    }
    // The height asked for is ignored; a wider slider stretches the track and travels further.
    slider->SetSize(400, 99);
    EXPECT_EQ(slider->GetSize(), Vector<float>(400, 20));
    EXPECT_FLOAT_EQ(slider->GetThumb()->GetOffset().x, 10 + 360 * 0.25f);
    // Neither these setters nor the resize reported a change.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SliderTest, ClicksOnTheTrackJumpAndPressesBesideItDoNothing)
{
    const auto slider = Place("t", "1");
    // Window x 200 is local 100. A click on the track jumps the thumb there, reports the change
    // and plays the sound. A press at local y 1, outside the track's band of 5 to 15, does
    // nothing.
    const struct {
        int x, y;
        float value;
        bool reported;
    } clicks[] = {
        {200, 105, 0.5f, true},   // (100 - 10 - 10) / 160
        {101, 105, 0.0f, true},   // before the travel: clamped
        {299, 105, 1.0f, true},   // past it
        {150, 101, 1.0f, false},  // above the track, beside the thumb
    };
    for (const auto& c : clicks) {
        User().Click(c.x, c.y);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.x << "," << c.y;
        EXPECT_EQ(TakeLog(), c.reported ? Log({"value_changed vol"}) : Log()) << c.x << "," << c.y;
        EXPECT_EQ(TakeSounds(), c.reported ? std::vector<std::string>({"slide"}) : std::vector<std::string>())
            << c.x;
    }
}

TEST_F(SliderTest, TheThumbIsDraggedPastBothEndsAndReleasedOutside)
{
    const auto slider = Place();
    // Local (15, 10) lies on the thumb, which spans x 10 to 30 at value 0. Pressing there starts a
    // drag and plays the sound, but reports no value.
    User().Move(115, 110);
    User().Press();
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"slide"}));
    EXPECT_TRUE(TakeLog().empty());
    // The moves stay at y 400, well below the slider, and the value follows x alone. For example,
    // x 140 is local 40, giving (40 - 10 - 10) / 160 = 0.125. Each move reports once.
    const struct {
        int x;
        float value;
    } moves[] = {{200, 0.5f}, {600, 1.0f}, {0, 0.0f}, {140, 0.125f}};
    for (const auto& m : moves) {
        User().Move(m.x, 400);
        EXPECT_FLOAT_EQ(slider->GetValue(), m.value) << m.x;
        EXPECT_EQ(TakeLog(), Log({"value_changed vol"})) << m.x;
    }
    // Releasing off the slider keeps the value from the last move, where 700 clamps to 1. The
    // release ends the drag and plays the sound again.
    User().Move(700, 400);
    User().Release();
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"slide"}));
    // With the drag ended, hovering over the track changes nothing.
    User().Move(200, 105);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}

TEST_F(SliderTest, NoTravelMeansEveryClickGivesZero)
{
    const auto slider = Place("tight", "1");
    // The travel is 200 - 10 - 10 - 180 = 0, so the thumb rests at the left inset and a click
    // anywhere maps to 0.
    EXPECT_FLOAT_EQ(slider->GetThumb()->GetOffset().x, 10);
    User().Click(295, 105);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(SliderTest, ReloadingReplacesTrackAndThumbAndReportsTheValueOnce)
{
    const auto slider = Place("t", "0.5");
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    const auto e = ParseSettings("<s id='vol' slider_template='t' value='0.75'/>");
    const auto t = ParseSettings(kSliderTemplates);
    // Constructing the loader applies the new element to the existing slider right away, and the
    // move from 0.5 to 0.75 is reported as a single change.
    const zq::gui::CWidgetLoad load(*slider, e->GetFirstChild(), t->GetFirstChild());
    EXPECT_EQ(TakeLog(), Log({"value_changed vol"}));
    // After a frame the slider holds only the new thumb and track, with no copies left beside the
    // old ones.
    Frame();
    ASSERT_EQ(slider->GetWidgetList().size(), 2u);
    // The thumb in front of the track.
    EXPECT_EQ(slider->GetWidgetList().front(), slider->GetThumb());
    EXPECT_EQ(slider->GetWidgetList().back(), slider->GetTrack());
    EXPECT_FLOAT_EQ(slider->GetThumb()->GetOffset().x, 10 + 160 * 0.75f);
}

} // namespace
