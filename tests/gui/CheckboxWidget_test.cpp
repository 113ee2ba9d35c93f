/*
 * Tests the checkbox widget through the GUI fixture. Widgets are loaded from XML elements against
 * kTemplates, or built in code, then added to the main window and moved on by frames. Each test
 * then checks the widget's parts (box, mark, gray box and caption), the fixture's event log and
 * sound record, or what a draw probe finds at a screen point. Tests that load from templates call
 * DeclarePictures first, because the templates name those pictures.
 */
#include "GuiFixture.h"

#include "engine/graphics/Renderer.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/CheckboxWidget.h"

using namespace guitest;
using zq::gui::CCheckboxWidget;

namespace {

// Two templates. 't' has gray images, a font, three sounds and an indent of 4 that the layout test
// adds into the width. 'fade' has only a box and a mark, and its check_time of 250 is the fade
// length the fade test computes with.
const char* const kTemplates =
    "<GUITemplates><checkbox_template id='t' box_image='cb_box' check_image='cb_check' gray_box_image='cb_gbox' "
    "gray_check_image='cb_gcheck' font='test_font' sound_on_check='tick' sound_on_check_true='on' "
    "sound_on_check_false='off' indent='4'/>"
    "<checkbox_template id='fade' box_image='cb_box' check_image='cb_check' check_time='250'/></GUITemplates>";

class CheckboxTest : public GuiFixture {
protected:
    // Boxes are 20 x 20 and marks 10 x 10, each in its own colour. The mark offset of 5 expected
    // in the tests matches (20 - 10) / 2.
    void DeclarePictures()
    {
        Declare({{"cb_box", 20, 20, 0xFF0000FFu},
                 {"cb_check", 10, 10, 0xFFFF0000u},
                 {"cb_gbox", 20, 20, 0xFF808080u},
                 {"cb_gcheck", 10, 10, 0xFF404040u}},
                true);
    }

    // The frame attaches and lays out the widget. TakeLog then drops the events raised by loading,
    // so each test sees only the events its own actions cause.
    CCheckboxWidget::Ptr Place(const std::string& element)
    {
        const auto box = LoadWidget<CCheckboxWidget>("checkbox_widget", element, kTemplates);
        m_Main->AddWidget(box);
        Frame();
        TakeLog();
        return box;
    }

    // The colour of the front-most quad drawn over the screen point, 0 when nothing covers it: a probe
    // of what the user sees there.
    uint32_t DrawnColorAt(zq::gui::CWidget& widget, float x, float y)
    {
        // A renderer of its own, at the same 1024 x 768 resolution, keeps this probe apart from
        // the fixture's frame drawing.
        zq::graphics::CRenderer renderer;
        renderer.SetSourceResolution(1024, 768);
        EXPECT_TRUE(renderer.InitWindow(false, true, 1024, 768));
        EXPECT_TRUE(renderer.BeginScene());
        // Clearing the call log first means only this widget's draws are searched.
        Calls().Clear();
        widget.Draw(renderer);
        renderer.Flush();
        uint32_t color = 0;
        // Later draws overwrite the colour, so the last quad drawn over the point wins. That last
        // quad is the one the user sees on top.
        for (const auto& draw : Calls().Draws()) {
            float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
            for (const auto& v : draw.vertices) {
                // Vertices sit half a pixel up and left of pixel centres, so 0.5 is added back
                // before the bounds are taken.
                l = std::min(l, v.x + 0.5f);
                r = std::max(r, v.x + 0.5f);
                t = std::min(t, v.y + 0.5f);
                b = std::max(b, v.y + 0.5f);
            }
            // The bounds are half-open: a point on the right or bottom edge is outside. Only the
            // first vertex's diffuse colour is reported.
            if (!draw.vertices.empty() && x >= l && x < r && y >= t && y < b)
                color = draw.vertices.front().diffuse;
        }
        renderer.EndScene();
        return color;
    }
};

// A box built in code has no font and a check time of 0. Shifting the ARGB colour right by 24
// keeps only the alpha. (110, 110) is the centre of the 20 x 20 box placed at (100, 100).
TEST_F(CheckboxTest, ABoxBuiltInCodeWithoutFadeShowsItsMarkWhole)
{
    CCheckboxWidget::Ptr box(new CCheckboxWidget(zq::graphics::CImage(MakeTexture(20, 20)),
                                                 zq::graphics::CImage(MakeTexture(10, 10)), nullptr, L"", "cb", 0, 0));
    box->SetOffset(100, 100);
    m_Main->AddWidget(box);
    Frame();
    EXPECT_TRUE(box->GetCheck()->GetFlags() & CCheckboxWidget::FlagHidden);
    EXPECT_EQ(DrawnColorAt(*box, 110, 110) >> 24, 0xFFu) << "the box under the hidden mark";

    // With no fade time, the mark is opaque at 255 as soon as the next frame runs.
    box->Check(true, false);
    Frame();
    EXPECT_FALSE(box->GetCheck()->GetFlags() & CCheckboxWidget::FlagHidden);
    EXPECT_EQ(box->GetCheck()->GetColor().a, 255);
    EXPECT_EQ(box->GetCheck()->GetOffset(), Vector<float>(5, 5));
    // The mark is the front-most quad over the box's centre, and opaque.
    const zq::gui::CImageWidget* front = box->GetCheck().get();
    EXPECT_EQ(box->GetWidgetList().front().get(), front);
    EXPECT_EQ(DrawnColorAt(*box, 110, 110) >> 24, 0xFFu);
}

// Each step clicks (105, 105), which is inside the 20 x 20 box at (100, 100). Every click plays
// 'tick' and then the sound for the new state. From the unspecified state (mark hidden, gray box
// shown, IsChecked false), a click checks the box. After any click the gray box is hidden again.
TEST_F(CheckboxTest, UserClicksToggleReportAndSound)
{
    DeclarePictures();
    const auto box = Place("<c id='cb' checkbox_template='t' x='100' y='100' text='Music'/>");
    struct Step {
        const char* what;
        bool unspecifiedFirst;
        bool checked;
        std::vector<std::string> sounds;
    } steps[] = {
        {"check", false, true, {"tick", "on"}},
        {"uncheck", false, false, {"tick", "off"}},
        {"unspecified becomes checked", true, true, {"tick", "on"}},
    };
    for (const Step& s : steps) {
        if (s.unspecifiedFirst) {
            box->SetUnspecifiedState();
            EXPECT_TRUE(box->GetCheck()->GetFlags() & CCheckboxWidget::FlagHidden) << s.what;
            EXPECT_FALSE(box->GetGrayBox()->GetFlags() & CCheckboxWidget::FlagHidden) << s.what;
            EXPECT_FALSE(box->IsChecked()) << s.what;
        }
        User().Click(105, 105);
        EXPECT_EQ(box->IsChecked(), s.checked) << s.what;
        EXPECT_EQ(TakeSounds(), s.sounds) << s.what;
        const Log log = TakeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "check_changed cb"), log.end()) << s.what;
        EXPECT_TRUE(box->GetGrayBox()->GetFlags() & CCheckboxWidget::FlagHidden) << s.what;
    }
    // A check that changes nothing still reports.
    box->Check(true, true);
    EXPECT_EQ(TakeLog(), Log({"check_changed cb"}));
    // A click beside it is not its business.
    User().Click(400, 400);
    EXPECT_TRUE(box->IsChecked());
}

// Entering reports 'overed' once and leaving reports 'lost_over' once. Moves that stay inside, or
// stay outside, report nothing, and coming back in reports again.
TEST_F(CheckboxTest, HoverIsReportedOnceEachWay)
{
    DeclarePictures();
    const auto box = Place("<c id='cb' checkbox_template='t' x='100' y='100'/>");
    const struct {
        int x, y;
        Log log;
    } moves[] = {
        {105, 105, {"overed cb"}}, {110, 110, {}}, {400, 400, {"lost_over cb"}}, {420, 420, {}}, {106, 106, {"overed cb"}},
    };
    for (const auto& m : moves) {
        User().Move(m.x, m.y);
        EXPECT_EQ(TakeLog(), m.log) << m.x << "," << m.y;
    }
}

// With a check time of 250: after 100 ms the alpha is 100 / 250 * 255 = 102, and after 300 ms it
// is held at 255. Unchecking for 60 ms gives 255 - 61.2 ≈ 193. Checking again then climbs from
// there, not from 0: 193.8 + 40.8 ≈ 234. The tolerance of 3 absorbs frame steps.
TEST_F(CheckboxTest, TheMarkFadesOverTheCheckTimeAndTurnsBackMidway)
{
    DeclarePictures();
    const auto box = Place("<c id='cb' checkbox_template='fade' x='100' y='100'/>");
    const auto alpha = [&] { return box->GetCheck()->GetColor().a; };
    EXPECT_EQ(box->GetCheckTime(), 250);
    Advance(40);
    EXPECT_EQ(alpha(), 0);
    box->Check(true, false);
    Advance(100);
    EXPECT_NEAR(alpha(), 102, 3);
    Advance(200);
    EXPECT_EQ(alpha(), 255);
    box->Check(false, false);
    Advance(60);
    EXPECT_NEAR(alpha(), 193, 3);
    box->Check(true, false);
    Advance(40);
    EXPECT_NEAR(alpha(), 234, 3);

    // From the unspecified state the mark is whole at once, and fades out from whole.
    box->SetUnspecifiedState();
    Frame();
    EXPECT_EQ(alpha(), 0);
    box->Check(true, false);
    Frame();
    EXPECT_EQ(alpha(), 255);
    box->SetUnspecifiedState();
    box->Check(false, false);
    Advance(20);
    EXPECT_NEAR(alpha(), 234, 3);
}

// The check time is set after the box is attached. The fade still runs on the frame clock, and
// after 200 ms, more than the 100 ms fade, the mark is opaque.
TEST_F(CheckboxTest, AFadeSetFromCodeRunsItsClock)
{
    CCheckboxWidget::Ptr box(new CCheckboxWidget(zq::graphics::CImage(MakeTexture(20, 20)),
                                                 zq::graphics::CImage(MakeTexture(10, 10)), nullptr, L"", "cb", 0, 0));
    m_Main->AddWidget(box);
    box->SetCheckTime(100);
    box->Check(true, false);
    Advance(200);
    EXPECT_EQ(box->GetCheck()->GetColor().a, 255);
}

// By default the caption sits right of the box. The width is box 20 + indent 4 + caption width,
// and the caption starts at x 24. The preferred size leaves out the indent.
TEST_F(CheckboxTest, CaptionAndBoxAreLaidOutByTextLocationAndIndent)
{
    DeclarePictures();
    const auto box = Place("<c checkbox_template='t' text='Sound effects'/>");
    const float caption = box->GetCaption()->GetSize().x;
    ASSERT_GT(caption, 0);
    EXPECT_EQ(box->GetSize(), Vector<float>(20 + 4 + caption, 20));
    EXPECT_EQ(box->GetCaption()->GetOffset(), Vector<float>(24, 0));
    EXPECT_EQ(box->GetBox()->GetOffset(), Vector<float>(0, 0));
    EXPECT_EQ(box->GetCheck()->GetOffset(), Vector<float>(5, 5));
    EXPECT_EQ(box->GetPreferredSize(), Vector<float>(20 + caption, 20));

    // Text location 0 puts the caption first. The box then starts at caption + 4 and the mark at
    // caption + 4 + 5. The gray box follows the box.
    box->SetTextLoc(0);
    EXPECT_EQ(box->GetCaption()->GetOffset(), Vector<float>(0, 0));
    EXPECT_EQ(box->GetBox()->GetOffset(), Vector<float>(caption + 4, 0));
    EXPECT_EQ(box->GetCheck()->GetOffset(), Vector<float>(caption + 9, 5));
    EXPECT_EQ(box->GetGrayBox()->GetOffset(), box->GetBox()->GetOffset());
    // The value 5 is not kept: the location still reads 0.
    box->SetTextLoc(5);
    EXPECT_EQ(box->GetTextLoc(), 0);
}

// Only the exact lowercase text 'true' loads the box checked. A box loaded checked shows its mark
// opaque at once.
TEST_F(CheckboxTest, OnlyTheTextTrueLoadsCheckedAndReloadingKeepsFiveParts)
{
    DeclarePictures();
    const struct {
        const char* value;
        bool checked;
    } cases[] = {{"true", true}, {"TRUE", false}, {"1", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        const auto box = LoadWidget<CCheckboxWidget>(
            "checkbox_widget", std::string("<c checkbox_template='t' checked='") + c.value + "'/>", kTemplates);
        EXPECT_EQ(box->IsChecked(), c.checked) << c.value;
        if (c.checked) {
            EXPECT_EQ(box->GetCheck()->GetColor().a, 255);
        }
    }
    const auto box = Place("<c checkbox_template='t'/>");
    const auto e = ParseSettings("<c checkbox_template='t'/>");
    const auto t = ParseSettings(kTemplates);
    // Constructing a CWidgetLoad on the placed box loads it again from the same element. It must
    // still hold 5 child widgets, not a second set.
    const zq::gui::CWidgetLoad load(*box, e->GetFirstChild(), t->GetFirstChild());
    Frame();
    EXPECT_EQ(box->GetWidgetList().size(), 5u);
}

} // namespace
