/*
 * Tests CProgressBarWidget. The fill keeps a full-size picture and is clipped to the value's share
 * of the width, and the value is held between 0 and 1. A bar loaded without a size takes its fill
 * picture's size. Place declares the two pictures and loads the bar at (100, 100) with the size
 * attributes it is given.
 */
#include "GuiFixture.h"

#include "engine/graphics/Renderer.h"
#include "engine/gui/extra/ProgressBarWidget.h"

using namespace guitest;
using zq::gui::CProgressBarWidget;
using zq::misc::Rect;

namespace {

class ProgressBarTest : public GuiFixture {
protected:
    CProgressBarWidget::Ptr Place(const char* size)
    {
        Declare({{"pb_frame", 40, 10, 0xFF202020u}, {"pb_fill", 120, 12, 0xFF20C020u}});
        const auto bar = LoadWidget<CProgressBarWidget>(
            "progress_bar_widget", std::string("<p id='p' x='100' y='100' frame='pb_frame' progress='pb_fill' ") + size + "/>");
        m_Main->AddWidget(bar);
        Frame();
        return bar;
    }
};

TEST_F(ProgressBarTest, TheFillIsCutAtTheValueNotSqueezed)
{
    const auto bar = Place("width='200' height='20'");
    EXPECT_TRUE(bar->GetProgress()->GetFlags() & CProgressBarWidget::FlagClipDraw);
    const struct {
        float set, value, width;
    } cases[] = {{0.25f, 0.25f, 50}, {1.5f, 1, 200}, {-1, 0, 0}};
    for (const auto& c : cases) {
        bar->SetValue(c.set);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.value) << c.set;
        EXPECT_EQ(bar->GetProgress()->GetSize(), Vector<float>(c.width, 20)) << c.set;
        EXPECT_EQ(bar->GetProgress()->GetImage().GetRect(), Rect<float>(0, 0, 200, 20)) << c.set;
    }
    // Resizing keeps the value and cuts again.
    bar->SetValue(0.5f);
    // The kept 0.5 is applied to the new size: half of 300 is 150, and the frame and the fill
    // picture both take the full 300 x 30.
    bar->SetSize(300, 30);
    EXPECT_EQ(bar->GetFrame()->GetSize(), Vector<float>(300, 30));
    EXPECT_EQ(bar->GetProgress()->GetSize(), Vector<float>(150, 30));
    EXPECT_EQ(bar->GetProgress()->GetImage().GetRect(), Rect<float>(0, 0, 300, 30));
}

TEST_F(ProgressBarTest, WithoutASizeTheFillPictureGivesIt)
{
    const auto bar = Place("");
    // 120 x 12 is the size declared for pb_fill, not the 40 x 10 of pb_frame.
    EXPECT_EQ(bar->GetSize(), Vector<float>(120, 12));
    EXPECT_EQ(bar->GetFrame()->GetSize(), Vector<float>(120, 12));
    EXPECT_EQ(bar->GetFrame()->GetImage().GetFlags(), zq::graphics::CImage::FlagBoxImage);
}

TEST_F(ProgressBarTest, OnlyTheRevealedShareIsDrawn)
{
    const auto bar = Place("width='200' height='20'");
    bar->SetValue(0.25f);
    zq::graphics::CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
    ASSERT_TRUE(renderer.BeginScene());
    // Clears the calls recorded earlier, so the last two draws are this frame's frame and fill.
    Calls().Clear();
    m_Main->Draw(renderer);
    renderer.Flush();
    renderer.EndScene();
    // The fill is drawn last, over the frame; its quad spans the whole bar but what reaches the
    // screen is cut at x 150.
    ASSERT_GE(Calls().Draws().size(), 2u);
    const auto& frame = Calls().Draws()[Calls().Draws().size() - 2];
    const auto& fill = Calls().Draws().back();
    // Takes the largest vertex x plus 0.5. The bar spans x 100 to 300, and 0.25 of its 200 width
    // ends the fill at 150.
    const auto right = [](const auto& draw) {
        float r = -1;
        for (const auto& v : draw.vertices)
            r = std::max(r, v.x + 0.5f);
        return r;
    };
    EXPECT_FLOAT_EQ(right(frame), 300);
    EXPECT_FLOAT_EQ(right(fill), 150);
}

} // namespace
