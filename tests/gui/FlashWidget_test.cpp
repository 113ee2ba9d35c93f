/*
 * Tests of CFlashWidget loaded from the factory with a 10 x 10 image child. Drawing goes through
 * DrawnQuads, which records the screen rectangle and colour of each quad in drawing order. With no
 * flash control only the child's quad appears; with a FakeFlashFactory alive when the widget is
 * made, the movie's texture is drawn after the child, stretched over the widget's rectangle.
 */
#include "DrawProbe.h"
#include "GuiFixture.h"
#include "media/FakeFlash.h"

#include "engine/gui/ImageWidget.h"
#include "engine/gui/extra/FlashWidget.h"

using namespace guitest;
using zq::gui::CFlashWidget;

namespace {

class FlashWidgetTest : public GuiFixture {
protected:
    // A flash widget from the factory with a child that draws a 10 x 10 patch.
    CFlashWidget::Ptr Place()
    {
        const auto widget = LoadWidget<CFlashWidget>("flash_widget", "<f id='movie' x='100' y='50'/>");
        boost::intrusive_ptr<zq::gui::CImageWidget> child(
            new zq::gui::CImageWidget(zq::graphics::CImage(MakeTexture(10, 10)), "child", 0, 0));
        child->RemFlags(zq::gui::CWidget::FlagDisabled);
        widget->AddWidget(child);
        m_Main->AddWidget(widget);
        Frame();
        return widget;
    }
};

TEST_F(FlashWidgetTest, WithoutAFlashControlOnlyTheChildrenAreDrawn)
{
    const auto widget = Place();
    EXPECT_EQ(widget->GetSize(), Vector<float>(0, 0));
    EXPECT_FALSE(widget->GetFlash().HasControl());
    // Loading fails without a control, yet the widget still takes the requested 400 x 300 size.
    EXPECT_FALSE(widget->LoadMovie(L"/movies/intro.swf", 400, 300, ""));
    EXPECT_EQ(widget->GetSize(), Vector<float>(400, 300));
    Frame();
    const auto quads = DrawnQuads(*widget);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].right - quads[0].left, 10);
}

TEST_F(FlashWidgetTest, AMovieIsDrawnStretchedOverTheWidgetAndOverItsChildren)
{
    // The fake factory must exist before Place makes the widget, so that the widget gets a
    // control.
    zqtest::FakeFlashFactory factory;
    const auto widget = Place();
    ASSERT_TRUE(widget->GetFlash().HasControl());
    EXPECT_EQ(widget->GetFlash().GetTexture(false), nullptr);
    EXPECT_EQ(DrawnQuads(*widget).size(), 1u) << "an empty name loads nothing";

    ASSERT_TRUE(widget->LoadMovie(L"/movies/intro.swf", 400, 300, ""));
    EXPECT_EQ(widget->GetSize(), Vector<float>(400, 300));
    const struct {
        float width, height;
    } sizes[] = {{400, 300}, {800, 150}};
    for (const auto& s : sizes) {
        widget->SetSize(s.width, s.height);
        Frame();
        // Clears the fake movie's recorded calls, so the count below covers this one draw only.
        factory.Last().calls.clear();
        const auto quads = DrawnQuads(*widget);
        // quads[0] is the child and quads[1] the movie, drawn later and so on top; the movie spans
        // (100, 50) to the widget's size, in white, as textured draws carry.
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[1].left, 100);
        EXPECT_EQ(quads[1].top, 50);
        EXPECT_EQ(quads[1].right, 100 + s.width);
        EXPECT_EQ(quads[1].bottom, 50 + s.height);
        EXPECT_EQ(quads[1].color, 0xFFFFFFFFu);
        // The movie keeps its own size and is drawn afresh for the frame.
        EXPECT_EQ(widget->GetFlash().GetSize(), zq::misc::Vector<int>(400, 300));
        EXPECT_EQ(std::count(factory.Last().calls.begin(), factory.Last().calls.end(), "Draw 400x300"), 1);
    }
}

} // namespace
