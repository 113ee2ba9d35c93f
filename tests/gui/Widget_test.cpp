/*
 * Checks CWidget geometry and messaging with the logging widgets of WidgetTestSupport.h: anchoring
 * when a parent is resized, action reports and focus requests climbing to the window, absolute
 * positions, loading common keys, and template lookup. Each test builds a small tree with
 * AddWidget, changes one thing, then reads back geometry or the shared Log. Widgets are held
 * through boost::intrusive_ptr, aliased as Ptr.
 */
#include "WidgetTestSupport.h"

#include "engine/gui/WidgetLoad.h"

#include <gtest/gtest.h>

using namespace guitest;
using zq::gui::CBaseWidget;
using zq::gui::CWidget;

namespace {

using Ptr = boost::intrusive_ptr<LogWidget>;

} // namespace

TEST(WidgetTest, AnchorsKeepMarginsOrScaleWithTheParent)
{
    // One row: the horizontal anchors, the parent's width before and after the resize, the child's
    // x and width before, and the x and width expected after.
    struct Case {
        unsigned anchors;
        float oldExtent, newExtent;
        float x, w;
        float newX, newW;
    };
    const unsigned L = CWidget::AnchorLeft;
    const unsigned R = CWidget::AnchorRight;
    // Worked rows for a parent going from 100 to 200: both sides anchored keep the margins 10 and
    // 100-10-80=10, so the width becomes 200-10-10=180; no side anchored scales by 200/100=2, so
    // 20,30 becomes 40,60; right only keeps the right margin and the width, giving
    // x=200-10-80=110.
    const Case cases[] = {
        {L | R, 100, 200, 10, 80, 10, 180},
        {0, 100, 200, 20, 30, 40, 60},
        {R, 100, 200, 10, 80, 110, 80},
        {L, 100, 200, 10, 80, 10, 80},
        {L | R, 100, 50, 10, 80, 10, 30},
        // A parent without width gives no factor: the widget stays.
        {0, 0, 200, 20, 30, 20, 30},
    };
    for (const Case& c : cases) {
        Log log;
        // Across as given, down anchored top only, which keeps the vertical placement.
        Ptr parent(new LogWidget("parent", log));
        // This first width is the old extent the margins or the scale are measured from; only the
        // resize further down moves the child.
        parent->SetSize(c.oldExtent, 100);
        Ptr child(new LogWidget("child", log));
        parent->AddWidget(child);
        child->SetOffset(c.x, 7);
        child->SetSize(c.w, 9);
        child->SetAnchors(c.anchors | CWidget::AnchorTop);
        parent->SetSize(c.newExtent, 100);
        EXPECT_FLOAT_EQ(child->GetOffset().x, c.newX) << c.anchors << " " << c.oldExtent;
        EXPECT_FLOAT_EQ(child->GetSize().x, c.newW) << c.anchors << " " << c.oldExtent;
        EXPECT_EQ(child->GetOffset().y, 7.0f);
        EXPECT_EQ(child->GetSize().y, 9.0f);
    }
}

TEST(WidgetTest, BottomAnchorsWorkDownAndResizesReachGrandchildren)
{
    Log log;
    Ptr parent(new LogWidget("parent", log));
    parent->SetSize(100, 100);
    Ptr child(new LogWidget("child", log));
    parent->AddWidget(child);
    child->SetOffset(0, 10);
    child->SetSize(100, 80);
    child->SetAnchors(CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom);
    Ptr grandchild(new LogWidget("grandchild", log));
    child->AddWidget(grandchild);
    grandchild->SetOffset(0, 70);
    grandchild->SetSize(10, 10);
    grandchild->SetAnchors(CWidget::AnchorLeft | CWidget::AnchorBottom);

    // The child's margins are 10 above and 100-10-80=10 below, so height 150 gives 150-20=130; the
    // grandchild's bottom margin in the 80-high child is 80-70-10=0, so in a 130-high child its y
    // becomes 130-10=120.
    parent->SetSize(100, 150);
    EXPECT_EQ(child->GetSize(), Vector<float>(100, 130));
    EXPECT_EQ(grandchild->GetOffset(), Vector<float>(0, 120));
    // A size that does not change tells nobody.
    child->SetOffset(0, 0);
    // The size equals the current one; the child's hand-set offset of 0 surviving shows no layout
    // pass reached it.
    parent->SetSize(100, 150);
    EXPECT_EQ(child->GetOffset(), Vector<float>(0, 0));
}

TEST(WidgetTest, ReportsBubbleUpToTheWindowWithTheFirstSender)
{
    Log log;
    boost::intrusive_ptr<LogWindow> window(new LogWindow("window", log));
    Ptr panel(new LogWidget("panel", log));
    Ptr label(new LogWidget("label", log));
    window->AddWidget(panel);
    panel->AddWidget(label);
    // The report starts at the panel, whose LogWidget does not override OnChildAction, so it
    // travels on to the window; the window's line names the label, the sender passed in, not the
    // panel it came through.
    label->GetParentWidget()->OnChildAction("pressed", label.get());
    EXPECT_EQ(log, (Log{"window action pressed from label"}));

    // A widget without a parent reports to nobody.
    Ptr orphan(new LogWidget("orphan", log));
    // With no parent neither call reaches anything that writes, so the log still holds only the
    // window's line.
    orphan->OnChildAction("pressed", orphan.get());
    orphan->SetChildFocused(orphan.get());
    EXPECT_EQ(log.size(), 1u);
}

TEST(WidgetTest, FocusRequestsGoUpToTheWindow)
{
    Log log;
    boost::intrusive_ptr<LogWindow> window(new LogWindow("window", log));
    Ptr panel(new LogWidget("panel", log));
    Ptr edit(new LogWidget("edit", log));
    window->AddWidget(panel);
    panel->AddWidget(edit);
    // The request is made at the panel, not at the edit; the window records the edit as focused
    // and calls its SetFocused, which writes the only log line.
    panel->SetChildFocused(edit.get());
    EXPECT_EQ(window->GetFocusedWidget(), edit.get());
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(log, (Log{"edit focus"}));
}

TEST(WidgetTest, AbsolutePositionsInsideTheWindowAndOnTheScreen)
{
    Log log;
    boost::intrusive_ptr<LogWindow> window(new LogWindow("window", log));
    window->SetOffset(100, 100);
    Ptr panel(new LogWidget("panel", log));
    panel->SetOffset(10, 10);
    Ptr widget(new LogWidget("widget", log));
    widget->SetOffset(5, 5);
    window->AddWidget(panel);
    panel->AddWidget(widget);
    // false measures from the window's origin, panel 10 plus widget 5 giving 15; true adds the
    // window's offset of 100, giving 115.
    EXPECT_EQ(widget->GetAbsPos(false), Vector<float>(15, 15));
    EXPECT_EQ(widget->GetAbsPos(true), Vector<float>(115, 115));
    Ptr loose(new LogWidget("loose", log));
    loose->SetOffset(3, 4);
    EXPECT_EQ(loose->GetAbsPos(true), Vector<float>(3, 4));
}

TEST(WidgetTest, LoadReadsTheCommonKeysAndTheLayer)
{
    Log log;
    auto settings = ParseSettings("<w id='named' x='12.5' y='-4' color='#128 1 2 3' layer='9'/>");
    Ptr w(new LogWidget("old", log));
    const zq::gui::CWidgetLoad load(*w, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_STREQ(w->GetId().c_str(), "named");
    EXPECT_EQ(w->GetOffset(), Vector<float>(12.5f, -4));
    EXPECT_EQ(w->GetColor(), zq::graphics::Color(128, 1, 2, 3));
    EXPECT_EQ(w->GetLayer(), 9u);
    ASSERT_NE(w->GetLayoutBox(), nullptr);

    // Missing keys leave what is there; an empty id keeps the name.
    auto sparse = ParseSettings("<w id='' y='8'/>");
    const zq::gui::CWidgetLoad sparseLoad(*w, sparse->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_STREQ(w->GetId().c_str(), "named");
    EXPECT_EQ(w->GetOffset(), Vector<float>(12.5f, 8));
    EXPECT_EQ(w->GetLayer(), 9u);
}

TEST(WidgetTest, TemplatesAreFoundByTheElementsKeyAmongDirectChildrenOnly)
{
    auto templates = ParseSettings("<GUITemplates><button_template id='big' w='1'/>"
                                   "<group><button_template id='deep' w='2'/></group></GUITemplates>");
    const zq::core::CSettingsGroup& root = templates->GetFirstChild();
    auto element = ParseSettings("<list><a button_template='big'/><b button_template='deep'/><c/></list>");
    const zq::core::CSettingsGroup& a = element->GetFirstChild().GetFirstChild();
    const zq::core::CSettingsGroup& b = a.GetNextSibling();
    const zq::core::CSettingsGroup& c = b.GetNextSibling();
    // Element a names 'big', a direct child of the root, so its w is found; b names 'deep', which
    // sits inside group, and c has no key, so both come back as the address of the shared Empty
    // group.
    EXPECT_EQ(CBaseWidget::FindTemplate(a, root, "button_template").GetValue("w"), "1");
    EXPECT_EQ(&CBaseWidget::FindTemplate(b, root, "button_template"), &zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(&CBaseWidget::FindTemplate(c, root, "button_template"), &zq::core::CSettingsGroup::Empty());
}
