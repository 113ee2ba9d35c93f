/*
 * Checks the image box widget in a running GUI: boxes loaded from the 'ib' template and placed in
 * the main window, their stretch mode and size, how input reaches them and their children, how a
 * content widget is centred, clipped and drawn over the frame, and how long content set from code
 * is kept. Place loads a box from attributes and runs a frame before a test looks at it;
 * DrawnQuads then reads back what drawing the box produced.
 */
#include "DrawProbe.h"
#include "GuiFixture.h"

#include "engine/gui/ImageWidget.h"
#include "engine/gui/extra/ImageBoxWidget.h"

using namespace guitest;
using zq::gui::CImageBoxWidget;

namespace {

// Every box placed here names this template, so each one gets insets of 10 on all four sides; the
// load test checks this for every case.
const char* const kImageBoxTemplates = "<GUITemplates><imagebox_template id='ib'><named_object name='insets'>"
                               "<insets left='10' top='10' right='10' bottom='10'/></named_object>"
                               "</imagebox_template></GUITemplates>";

// Counts the living instances, so a test sees when the box lets go.
class CountedWidget : public zq::gui::CWidget {
public:
    // The count is shared by all tests; only the ownership test makes these widgets, and it
    // expects the count to return to zero.
    CountedWidget() { ++live; }
    ~CountedWidget() override { --live; }
    static int live;
};
int CountedWidget::live = 0;

class ImageBoxTest : public GuiFixture {
protected:
    // Puts the box at 100,100 in the main window, so a point in it is 100,100 further out on
    // screen, and runs one frame before returning.
    CImageBoxWidget::Ptr Place(const std::string& attributes)
    {
        const auto box = LoadWidget<CImageBoxWidget>(
            "image_box_widget", "<b id='box' x='100' y='100' imagebox_template='ib' " + attributes + "/>", kImageBoxTemplates);
        m_Main->AddWidget(box);
        Frame();
        return box;
    }
};

TEST_F(ImageBoxTest, LoadsTheFrameInsetsAndStretchMode)
{
    Declare({{"ib_frame", 64, 32, 0xFF808080u}});
    // Without width and height a box takes its frame picture's size, 64 x 32, and with no frame
    // picture it is 0 x 0. The stretch name is matched exactly: 'Fill' is not 'fill' and leaves
    // the default fit.
    const struct {
        const char* attributes;
        int stretch;
        Vector<float> size;
    } cases[] = {
        {"frame_image='ib_frame'", CImageBoxWidget::StretchFit, {64, 32}},
        {"frame_image='ib_frame' stretch='fill'", CImageBoxWidget::StretchFill, {64, 32}},
        {"frame_image='ib_frame' stretch='Fill'", CImageBoxWidget::StretchFit, {64, 32}},
        {"frame_image='ib_frame' stretch='no' width='100' height='60'", CImageBoxWidget::StretchNo, {100, 60}},
        {"stretch='height'", CImageBoxWidget::StretchHeight, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto box = Place(c.attributes);
        EXPECT_EQ(box->GetStretch(), c.stretch) << c.attributes;
        EXPECT_EQ(box->GetSize(), c.size) << c.attributes;
        EXPECT_EQ(box->GetImage().GetRect(), zq::misc::Rect<float>(0, 0, c.size.x, c.size.y)) << c.attributes;
        EXPECT_EQ(box->GetImage().GetFlags(), zq::graphics::CImage::FlagBoxImage);
        EXPECT_EQ(box->GetInsets(), zq::gui::Insets<float>(10, 10, 10, 10));
    }
    CImageBoxWidget::Ptr box = Place("");
    // Neither 5 nor -1 is a stretch mode; after both calls the box still reports StretchFit.
    box->SetStretch(5);
    box->SetStretch(-1);
    EXPECT_EQ(box->GetStretch(), CImageBoxWidget::StretchFit);
}

TEST_F(ImageBoxTest, PressesAreReportedAndMovesAndWheelsSwallowed)
{
    // Without a frame picture it still answers.
    const auto box = Place("width='100' height='60'");
    boost::intrusive_ptr<LogWidget> inner(new LogWidget("inner", m_Log));
    inner->SetSize(100, 60);
    box->AddWidget(inner);
    Frame();
    TakeLog();
    User().Move(130, 120);
    User().Wheel(1);
    // Box at 100,100, so the click at 130,120 reaches the child as 30,20. The move and the wheel
    // leave no entry in the log.
    User().Click(130, 120);
    // Only the release, which the box leaves to the base, reaches the child.
    EXPECT_EQ(TakeLog(), (Log{"on_mouse_down box", "inner up 30,20 0"}));
    // The children are drawn under the frame's place.
    const auto quads = DrawnQuads(*box);
    EXPECT_EQ(quads.size(), 0u) << "no frame and an empty child draw nothing";
}

TEST_F(ImageBoxTest, ContentIsCentredClippedToTheInsetsAndDrawnOverTheFrame)
{
    Declare({{"ib_frame", 64, 32, 0xFF808080u}});
    const auto box = Place("frame_image='ib_frame' width='100' height='60'");
    boost::intrusive_ptr<zq::gui::CImageWidget> content(
        new zq::gui::CImageWidget(zq::graphics::CImage(MakeTexture(200, 20)), "content", 0, 0));
    content->GetImage().SetColor(zq::graphics::Color(0xFF00FF00u));
    box->SetContent(content.get());
    EXPECT_EQ(content->GetOffset(), Vector<float>(-50, 20));
    const auto quads = DrawnQuads(*box);
    // The nine-slice frame comes in white tiles, the green content last.
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads.back().color, 0xFF00FF00u);
    // Each bound starts past its far end, so the first quad of each colour sets it; the green
    // quads are gathered into inside and all others into frame.
    DrawnQuad frame{1e9f, 1e9f, -1e9f, -1e9f, 0}, inside = frame;
    for (const DrawnQuad& q : quads) {
        DrawnQuad& to = q.color == 0xFF00FF00u ? inside : frame;
        to.left = std::min(to.left, q.left);
        to.top = std::min(to.top, q.top);
        to.right = std::max(to.right, q.right);
        to.bottom = std::max(to.bottom, q.bottom);
    }
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.right, 200);
    EXPECT_EQ(frame.bottom, 160);
    // 200 wide, cut at the insets: x 10..90 of the box.
    EXPECT_FLOAT_EQ(inside.left, 110);
    EXPECT_FLOAT_EQ(inside.right, 190);
    // Vertically the content, box y 20..40, already lies inside the insets (10..50), so it is not
    // cut: screen 120..140.
    EXPECT_FLOAT_EQ(inside.top, 120);
    EXPECT_FLOAT_EQ(inside.bottom, 140);
    EXPECT_EQ(ColorAt(quads, 150, 130), 0xFF00FF00u);
    // x 105 is box x 5, in the left inset, where the content was cut away and the frame is seen.
    EXPECT_EQ(ColorAt(quads, 105, 130), 0xFFFFFFFFu) << "the frame shows in the inset";
}

TEST_F(ImageBoxTest, ContentSetFromCodeLivesAsLongAsTheBoxHoldsIt)
{
    CImageBoxWidget::Ptr box(new CImageBoxWidget(zq::graphics::CImage(MakeTexture(64, 32)), "box", 0, 0));
    m_Main->AddWidget(box);
    box->SetContent(new CountedWidget());
    EXPECT_EQ(CountedWidget::live, 1);
    // The caller kept no pointer: the box still updates and draws it safely.
    Frame();
    DrawnQuads(*box);
    EXPECT_EQ(CountedWidget::live, 1);
    box->SetContent(new CountedWidget());
    EXPECT_EQ(CountedWidget::live, 1) << "the first content went when replaced";
    m_Main->RemoveWidget(box);
    // The frame runs after the removal and before the reset; only once the local pointer goes too
    // is the second content expected gone.
    Frame();
    box.reset();
    EXPECT_EQ(CountedWidget::live, 0) << "and the second with the box";
}

} // namespace
