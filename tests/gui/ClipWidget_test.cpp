/*
 * Tests the clip widget. SetUp declares one clip, 'spin', 64 x 32, with an object 'dot' keyframed
 * over 1000 ms. ScopedClips holds the declaration for the test, and TearDown releases it before
 * the base fixture tears down. The tests cover how the widget takes its size and how it restarts
 * the clip when attached to a new parent.
 */
#include "GuiFixture.h"

#include "support/ClipsImage.h"
#include "support/ScopedClips.h"

#include "engine/anim/ClipObject.h"
#include "engine/gui/extra/ClipWidget.h"

using namespace guitest;
using zq::gui::CClipWidget;

namespace {

class ClipWidgetTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_Clips = std::make_unique<zqtest::ScopedClips>(zqtest::Declarations(
            "<Clip id=\"spin\" x=\"0\" y=\"0\" w=\"64\" h=\"32\">"
            "  <image id=\"dot\" i_id=\"none\" vis=\"true\"><kp t=\"0\" c=\"-1\"/><kp t=\"1000\" c=\"-1\"/></image>"
            "</Clip>"));
        // If the declarations fail to load, the test stops here.
        ASSERT_TRUE(m_Clips->IsLoaded());
    }
    void TearDown() override
    {
        m_Clips.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<zqtest::ScopedClips> m_Clips;
};

// An unknown clip name, or no clip at all, gives a 0 x 0 widget. The clip always reports the same
// size as the widget.
TEST_F(ClipWidgetTest, TakesTheClipsSizeUnlessTheElementSizesIt)
{
    const struct {
        const char* element;
        Vector<float> size;
    } cases[] = {
        {"<c clip='spin'/>", {64, 32}},
        {"<c clip='spin' width='128' height='64'/>", {128, 64}},
        {"<c clip='no_such_clip'/>", {0, 0}},
        {"<c/>", {0, 0}},
    };
    for (const auto& c : cases) {
        const auto widget = LoadWidget<CClipWidget>("clip_widget", c.element);
        EXPECT_EQ(widget->GetSize(), c.size) << c.element;
        EXPECT_EQ(widget->GetClip().GetSize(), c.size) << c.element;
    }
}

// After 400 ms the dot's time has passed 200, so a restart can be seen as a drop in time.
TEST_F(ClipWidgetTest, AttachingToAParentRestartsTheClip)
{
    const auto widget = LoadWidget<CClipWidget>("clip_widget", "<c id='loading_progress' clip='spin'/>");
    m_Main->AddWidget(widget);
    Advance(400);
    const zq::misc::anim::CClipObject* dot = widget->GetClip().FindObject("dot");
    ASSERT_NE(dot, nullptr);
    const int played = dot->GetTime();
    EXPECT_GT(played, 200);

    // Moved to another parent: from the start again.
    boost::intrusive_ptr<zq::gui::CWidget> other(new zq::gui::CWidget("other"));
    m_Main->AddWidget(other);
    m_Main->RemoveWidget(widget);
    // Update carries out the removal. FlagDead is cleared before the widget is added to the other
    // parent.
    m_Main->Update();
    widget->RemFlags(zq::gui::CBaseWidget::FlagDead);
    other->AddWidget(widget);
    EXPECT_LT(widget->GetClip().FindObject("dot")->GetTime(), played);
    // A time of 20 or less shows the clip started again on attach.
    EXPECT_LE(widget->GetClip().FindObject("dot")->GetTime(), 20);
}

} // namespace
