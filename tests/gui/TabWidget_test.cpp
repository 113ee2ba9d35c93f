/*
 * Tests the tab widget by loading it from settings with a template and three tabs, placing it in
 * the main widget and checking its tab buttons, panels and background. A tab press selects a
 * panel, hides the others and logs "panel_selected" for the widget. Further tests cover layout
 * keys, an empty tab list and a reload that rebuilds the tabs. Each test calls Place, which lays
 * out one frame and clears the log before the test checks anything.
 */
#include "GuiFixture.h"

#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/TabWidget.h"

using namespace guitest;
using zq::gui::CButtonWidget;
using zq::gui::CTabWidget;
using zq::gui::CWidget;

namespace {

// Tab buttons 100 x 30 (a strip of four pictures), a 250 x 260 background.
std::string Templates(const std::string& extra)
{
    // The extra keys go inside the tab_template element, so each test can vary spacing, offsets
    // and alignment over the same button template and insets.
    return "<GUITemplates><button_template id='tb' image='tab_strip'/>"
           "<tab_template id='tt' button_template='tb' back_image='tab_back' " +
           extra +
           "><named_object name='tab_insets'><tab_insets left='4' top='6'/></named_object></tab_template>"
           "</GUITemplates>";
}

class TabTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // tab_strip gives each button 100 x 30 from four pictures; tab_big is the picture one
        // layout case puts in the first panel.
        Declare({{"tab_strip", 400, 30, 0xFF3050A0u}, {"tab_back", 250, 260, 0xFF202020u}, {"tab_big", 300, 200, 0xFF808080u}});
    }

    // Selected is the index string for the "selected" key, and it is left out when null;
    // firstPanel is raw markup placed inside the first tab.
    CTabWidget::Ptr Place(const std::string& templateKeys, const char* selected = nullptr, const char* firstPanel = "")
    {
        std::string element = "<t id='tabs' x='100' y='50' tab_template='tt'";
        if (selected)
            element += std::string(" selected='") + selected + "'";
        element += "><named_object name='tabs'><tabs><tab id='one' caption='One'>" + std::string(firstPanel) +
                   "</tab><tab id='two' caption='Two'/><tab id='three' caption='Three'/></tabs></named_object></t>";
        const auto tabs = LoadWidget<CTabWidget>("tab_widget", element, Templates(templateKeys));
        m_Main->AddWidget(tabs);
        // One frame lays the widget out, and the log is then cleared so tests see only what their
        // own actions report.
        Frame();
        TakeLog();
        return tabs;
    }
};

TEST_F(TabTest, TheSelectedPanelAloneIsShownAndItsTabIsDisabledOnTop)
{
    const auto tabs = Place("", "1");
    ASSERT_EQ(tabs->EnumPanels(), 3u);
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);
    // With tab 1 shown, tab 0 sits on layer 5 and tab 2 on layer 3; in these numbers an unshown
    // tab i sits on layer 5 - i.
    const unsigned layers[] = {5, CWidget::LayerAlwaysOnTop, 3};
    for (int i = 0; i < 3; ++i) {
        const bool shown = i == 1;
        EXPECT_EQ(tabs->GetPanelButton(i)->GetLayer(), layers[i]) << i;
        EXPECT_EQ(tabs->GetPanelButton(i)->GetButtonState(),
                  shown ? CButtonWidget::StateDisabled : CButtonWidget::StateNormal) << i;
        // Hidden panels carry both of the low two flag bits and the shown panel carries neither.
        EXPECT_EQ(tabs->GetPanelContent(i)->GetFlags() & 3u, shown ? 0u : 3u) << i;
        // Every panel takes the template's left 4 and top 6 insets.
        EXPECT_EQ(tabs->GetPanelContent(i)->GetInsets(), zq::gui::Insets<float>(4, 0, 6, 0));
    }
    EXPECT_EQ(tabs->GetPanelContent("three"), tabs->GetPanelContent(2));
    EXPECT_EQ(tabs->GetPanelIndex("three"), 2);
    EXPECT_EQ(tabs->GetPanelContent("four"), nullptr);
    EXPECT_EQ(tabs->GetPanelIndex("four"), -1);
    EXPECT_EQ(tabs->GetPanelContent(3), nullptr);
    EXPECT_EQ(tabs->GetPanelButton(-1), nullptr);

    // Out of range or already shown: nothing changes, nothing is reported.
    for (int index : {3, -1, 1})
        tabs->SelectPanel(index);
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);
    EXPECT_TRUE(TakeLog().empty());

    // Without "selected" the first panel shows.
    EXPECT_EQ(Place("")->GetSelectedPanel(), 0);
}

TEST_F(TabTest, PressingATabShowsItsPanel)
{
    const auto tabs = Place("", "1");
    // The shown tab is disabled: pressing it does nothing.
    User().Click(100 + 150, 50 + 15);
    // Clicking at x 250 falls on tab 1, which spans 100 to 200 from the widget's x of 100, so the
    // press lands on the disabled button.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);

    // Moving first and clearing the log drops any hover reports, so the press and release log only
    // the button press and the selection.
    User().Move(100 + 250, 50 + 15);
    TakeLog();
    User().Press();
    User().Release();
    // The tab buttons are made from the tab template, whose id they carry.
    EXPECT_EQ(TakeLog(), (Log{"pressed tt", "panel_selected tabs"}));
    EXPECT_EQ(tabs->GetSelectedPanel(), 2);
    // The earlier tab is pressable again on its own layer, its panel hidden.
    EXPECT_EQ(tabs->GetPanelButton(1)->GetLayer(), 4u);
    EXPECT_EQ(tabs->GetPanelButton(1)->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(tabs->GetPanelContent(1)->GetFlags() & 3u, 3u);
    EXPECT_EQ(tabs->GetPanelContent(2)->GetFlags() & 3u, 0u);
    Frame();
    User().Click(100 + 150, 50 + 15);
    EXPECT_EQ(tabs->GetSelectedPanel(), 1);
}

TEST_F(TabTest, TabsOverlapByTheSpaceAndPanelsShareOneSize)
{
    const struct {
        const char* keys;
        const char* firstPanel;
        float along[3];        // x with tabs on top, y with tabs on the left
        Vector<float> content; // every panel's size
        Vector<float> contentAt;
        Vector<float> size;
        Vector<float> backAt, backSize;
    } cases[] = {
        {"tab_space='4' tab_offset_left='10'", "", {10, 106, 202}, {302, 260}, {0, 30}, {302, 290}, {0, 30}, {302, 260}},
        // The first panel's layout needs 300 x 200 and the left inset; the background, 250 x 260, reaches
        // 10 back over the strip.
        {"tab_offset_bottom='10'", "<image_widget image='tab_big'/>", {0, 100, 200}, {304, 250}, {0, 30},
         {304, 280}, {0, 20}, {304, 260}},
        {"alignment_left='true' tab_offset_left='5' tab_offset_right='20'", "", {5, 35, 65}, {250, 260}, {100, 0},
         {350, 260}, {100, 0}, {250, 260}},
    };
    for (const auto& c : cases) {
        // Each case places a fresh widget and removes it at the end of the loop.
        const auto tabs = Place(c.keys, nullptr, c.firstPanel);
        ASSERT_EQ(tabs->EnumPanels(), 3u) << c.keys;
        for (int i = 0; i < 3; ++i) {
            const Vector<float> at = tabs->GetPanelButton(i)->GetOffset();
            // Left alignment stacks the tabs down the y axis; otherwise they run along x.
            EXPECT_EQ(at, tabs->IsAlignmentLeft() ? Vector<float>(0, c.along[i]) : Vector<float>(c.along[i], 0))
                << c.keys << " tab " << i;
            EXPECT_EQ(tabs->GetPanelContent(i)->GetSize(), c.content) << c.keys << " panel " << i;
            EXPECT_EQ(tabs->GetPanelContent(i)->GetOffset(), c.contentAt) << c.keys << " panel " << i;
        }
        EXPECT_EQ(tabs->GetSize(), c.size) << c.keys;
        // The placed size equals the preferred size in every case.
        EXPECT_EQ(tabs->GetPreferredSize(), c.size) << c.keys;
        EXPECT_EQ(tabs->GetBack()->GetOffset(), c.backAt) << c.keys;
        EXPECT_EQ(tabs->GetBack()->GetSize(), c.backSize) << c.keys;
        m_Main->RemoveWidget(tabs);
    }
}

TEST_F(TabTest, WithoutTabsThereAreNoPanelsAndNothingToSelect)
{
    const auto tabs = LoadWidget<CTabWidget>(
        "tab_widget", "<t id='tabs' tab_template='tt' width='50'><named_object name='tabs'><tabs/></named_object></t>",
        Templates(""));
    m_Main->AddWidget(tabs);
    Frame();
    EXPECT_EQ(tabs->EnumPanels(), 0u);
    EXPECT_EQ(tabs->GetBack(), nullptr);
    EXPECT_EQ(tabs->GetPreferredSize(), Vector<float>(0, 0));
    // No tabs means no background, so the width key leaves the size at 0 x 0.
    EXPECT_EQ(tabs->GetSize(), Vector<float>(0, 0)) << "the common keys are not read";
    tabs->SelectPanel(0);
    // Selecting index 0 does nothing when there are no panels, and the selection stays at -1.
    EXPECT_EQ(tabs->GetSelectedPanel(), -1);
}

TEST_F(TabTest, AReloadReplacesTheTabsAndPanels)
{
    const auto tabs = Place("", "2");
    const auto again = ParseSettings("<t tab_template='tt'><named_object name='tabs'><tabs><tab id='only' "
                                     "caption='Only'/></tabs></named_object></t>");
    const auto templates = ParseSettings(Templates(""));
    // Loading over the live widget rebuilds its tabs from the new element, and having no
    // "selected" key puts it back on panel 0.
    const zq::gui::CWidgetLoad load(*tabs, again->GetFirstChild(), templates->GetFirstChild());
    Frame();
    EXPECT_EQ(tabs->EnumPanels(), 1u);
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    // One tab, one panel and one background are left of the earlier three of each.
    int buttons = 0, others = 0;
    for (const auto& child : tabs->GetWidgetList())
        ++(dynamic_cast<CButtonWidget*>(child.get()) ? buttons : others);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(others, 2);
}

} // namespace
