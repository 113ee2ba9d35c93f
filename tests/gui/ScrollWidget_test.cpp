/*
 * Exercises the scroll bar widget through the GUI fixture. Each test loads a bar from an XML
 * element plus the shared templates and adds it to the main window. It then drives the bar either
 * through setters or through simulated pointer input. Results are read back from getters, from the
 * event log drained by TakeLog and from the sound names drained by TakeSounds. The bar's geometry
 * follows from the declared image sizes, so the coordinates in the tests are window pixels derived
 * from the placement at (300, 100).
 */
#include "GuiFixture.h"

#include "engine/gui/ScrollWidget.h"

using namespace guitest;
using zq::gui::CScrollWidget;

namespace {

// Track 20 x 100, thumb and arrows 20 x 20: a vertical bar 20 x 140 at (300, 100) whose track runs
// from y 120 to 220 in the window.
const char* const kScrollTemplates =
    "<GUITemplates><scroll_template id=\"v\" vertical=\"true\" back_image=\"track\" thumb_image=\"knob\" "
    "top_image=\"up\" bottom_image=\"down\" sound_on_set_value=\"page\" sound_on_button_press=\"step\" "
    "sound_on_drag_and_drop=\"grab\"/>"
    "<scroll_template id=\"h\" back_image=\"track\" thumb_image=\"knob\" top_image=\"up\" bottom_image=\"down\"/>"
    "</GUITemplates>";

class ScrollTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Declares the four images the template names. The track's 20 x 100 gives the bar its
        // thickness of 20 and a track length of 100, and every coordinate below depends on those
        // numbers.
        Declare({{"track", 20, 100, 0xFF202020u},
                 {"knob", 80, 20, 0xFFC0C0C0u},
                 {"up", 80, 20, 0xFF4040FFu},
                 {"down", 80, 20, 0xFFFF4040u}});
    }

    CScrollWidget::Ptr Place(const std::string& attributes)
    {
        const auto bar = LoadWidget<CScrollWidget>(
            "scroll_widget", "<s id=\"bar\" scroll_template=\"v\" x=\"300\" y=\"100\" " + attributes + "/>",
            kScrollTemplates);
        // Adding the bar, running one frame and then draining the log and the sounds means each
        // test starts with empty queues, so load-time events never leak into its expectations.
        m_Main->AddWidget(bar);
        Frame();
        TakeLog();
        TakeSounds();
        return bar;
    }
};

TEST_F(ScrollTest, ValueMaxAndPageAreKeptInRange)
{
    const CScrollWidget::Ptr bar = Place("max_value=\"100\" page_size=\"10\"");
    // Each row sets the range and the page, then a value, which is clamped to [0, max - page]. For
    // example, 95 with max 100 and page 10 ends at 90, and a page of 500 is cut to 100 so that
    // only 0 fits.
    const struct {
        const char* what;
        float max, page, set, value;
    } cases[] = {
        {"beyond the end", 100, 10, 95, 90},
        {"below zero", 100, 10, -3, 0},
        {"again at the end", 100, 10, 90, 90},
        {"page fills the range", 100, 500, 20, 0},
    };
    for (const auto& c : cases) {
        bar->SetMaxValue(c.max);
        bar->SetPageSize(c.page);
        bar->SetValue(c.set);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.value) << c.what;
        // Each row reports exactly one change, because every expected value differs from the value
        // the previous row left.
        EXPECT_EQ(TakeLog(), Log({"value_changed bar"})) << c.what;
    }
    EXPECT_FLOAT_EQ(bar->GetPageSize(), 100);

    // Both the range and the page have a floor of 1: 0.5 becomes 1, and a zero page becomes 1.
    bar->SetMaxValue(0.5f);
    EXPECT_FLOAT_EQ(bar->GetMaxValue(), 1);
    bar->SetPageSize(0);
    EXPECT_FLOAT_EQ(bar->GetPageSize(), 1);

    // A smaller range scales the value without clamping it or reporting.
    bar->SetMaxValue(100);
    bar->SetPageSize(10);
    bar->SetValue(90);
    TakeLog();
    // The range halves, so 90 scales to 45. That value lies beyond 50 - 10 = 40, which is what
    // shows that no clamping happens here.
    bar->SetMaxValue(50);
    EXPECT_FLOAT_EQ(bar->GetValue(), 45);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScrollTest, LoadedBarIsLaidOutAlongItsLengthAndKeepsItsThickness)
{
    const CScrollWidget::Ptr bar = Place("max_value=\"100\" page_size=\"25\"");
    EXPECT_TRUE(bar->IsVertical());
    // The height is 20 + 100 + 20 from the two arrows and the track. The thumb's 25 is the track's
    // 100 times page 25 over max 100.
    EXPECT_EQ(bar->GetSize(), Vector<float>(20, 140));
    EXPECT_EQ(bar->GetTrack()->GetOffset(), Vector<float>(0, 20));
    EXPECT_EQ(bar->GetBottomArrow()->GetOffset(), Vector<float>(0, 120));
    EXPECT_EQ(bar->GetThumb()->GetSize(), Vector<float>(20, 25));

    // Only the length is taken and the width of 300 is dropped. The track grows to 240 - 40 = 200
    // and the thumb to 200 * 25 / 100 = 50.
    bar->SetSize(300, 240);
    EXPECT_EQ(bar->GetSize(), Vector<float>(20, 240));
    EXPECT_EQ(bar->GetTrack()->GetSize(), Vector<float>(20, 200));
    EXPECT_EQ(bar->GetBottomArrow()->GetOffset(), Vector<float>(0, 220));
    EXPECT_EQ(bar->GetThumb()->GetSize().y, 50);

    // Without a range the thumb fills the track.
    const CScrollWidget::Ptr bare = Place("");
    EXPECT_FLOAT_EQ(bare->GetMaxValue(), 1);
    EXPECT_EQ(bare->GetThumb()->GetSize().y, bare->GetTrack()->GetSize().y);

    // Loaded without placement and never added to the window, so only its orientation and natural
    // size are checked: three 20-pixel pieces along its length, and the track's 100 across it.
    const auto horizontal = LoadWidget<CScrollWidget>("scroll_widget", "<s scroll_template=\"h\"/>", kScrollTemplates);
    EXPECT_FALSE(horizontal->IsVertical());
    EXPECT_EQ(horizontal->GetSize(), Vector<float>(20 + 20 + 20, 100));
}

TEST_F(ScrollTest, UserClicksTheTrackAndTheArrowsAndTurnsTheWheel)
{
    const CScrollWidget::Ptr bar = Place("max_value=\"100\" page_size=\"10\" button_value=\"3\" mouse_wheel_k=\"2\"");
    // With max 100 and page 10 the thumb is 10 long and travels 90 pixels for a range of 90, one
    // pixel per unit. At value 20 it spans y 140 to 150, which is why y 125 lies above it.
    const struct {
        const char* what;
        int x, y;
        int action; // 0 click, 1 press here and release at (x2, y2), 2 wheel
        int x2, y2;
        float value;
        std::vector<std::string> sounds;
    } steps[] = {
        {"track below the thumb", 310, 200, 0, 0, 0, 10, {"page"}},
        {"track below again", 310, 200, 0, 0, 0, 20, {"page"}},
        {"track above the thumb", 310, 125, 0, 0, 0, 10, {"page"}},
        {"bottom arrow", 310, 230, 0, 0, 0, 13, {"step"}},
        {"top arrow", 310, 105, 0, 0, 0, 10, {"step"}},
        {"arrow released elsewhere", 310, 230, 1, 600, 600, 10, {}},
        {"wheel toward the user", 310, 150, 2, -1, 0, 12, {}},
        {"wheel away", 310, 150, 2, 3, 0, 6, {}},
    };
    for (const auto& s : steps) {
        User().Move(s.x, s.y);
        if (s.action == 0) {
            User().Press();
            User().Release();
        } else if (s.action == 1) {
            // Pressing an arrow and releasing off the bar takes no step: the value stays and no
            // sound plays.
            User().Press();
            User().Move(s.x2, s.y2);
            User().Release();
        } else {
            // A negative delta adds mouse_wheel_k per notch, so -1 gives 10 + 2 = 12 and then 3
            // gives 12 - 6 = 6. Wheel turns play no sound.
            User().Wheel(s.x2);
        }
        EXPECT_FLOAT_EQ(bar->GetValue(), s.value) << s.what;
        EXPECT_EQ(TakeSounds(), s.sounds) << s.what;
    }
    // The track and arrow changes did reach the log, though its entries are not checked here.
    EXPECT_FALSE(TakeLog().empty());
}

TEST_F(ScrollTest, DraggingTheThumbFollowsThePointerOutsideTheBar)
{
    const CScrollWidget::Ptr bar = Place("max_value=\"100\" page_size=\"20\"");
    // The thumb is 20 long on a track of 100: 80 pixels for a range of 80.
    User().Move(310, 125);
    // The press at y 125 falls inside the thumb's span of 120 to 140 at value 0, so the drag sound
    // plays at once.
    User().Press();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"grab"}));
    User().Move(310, 165);
    EXPECT_FLOAT_EQ(bar->GetValue(), 40);
    // The pointer is far outside the bar, yet the drag goes on and uses only y: 20 more pixels
    // gives 60.
    User().Move(900, 185);
    EXPECT_FLOAT_EQ(bar->GetValue(), 60);
    // Past the end the value clamps to max - page = 80, and the thumb stops at the track start of
    // 20 plus a travel of 80.
    User().Move(900, 700);
    EXPECT_FLOAT_EQ(bar->GetValue(), 80);
    EXPECT_EQ(bar->GetThumb()->GetOffset().y, 20 + 80);
    User().Release();
    EXPECT_NE(bar->GetThumb()->GetButtonState(), zq::gui::CButtonWidget::StatePressed);
    // After the release, moving over the track no longer drags.
    User().Move(310, 150);
    EXPECT_FLOAT_EQ(bar->GetValue(), 80);

    // A thumb as long as the track cannot be dragged.
    bar->SetPageSize(100);
    bar->SetValue(0);
    User().Move(310, 150);
    User().Press();
    User().Move(310, 200);
    // With zero travel there is nothing to map pointer motion onto, so the value stays 0.
    EXPECT_FLOAT_EQ(bar->GetValue(), 0);
    User().Release();
}

} // namespace
