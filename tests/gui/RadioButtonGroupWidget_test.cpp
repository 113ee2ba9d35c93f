/*
 * Tests the column layout and checking of CRadioButtonGroupWidget. Place builds the group's XML at
 * (100, 100) from a button count and an optional columns_count, then loads it with checkbox
 * template r. It clears the log and sounds, so each test sees only what follows.
 */
#include "GuiFixture.h"

#include "engine/gui/extra/RadioButtonGroupWidget.h"

using namespace guitest;
using zq::gui::CRadioButtonGroupWidget;

namespace {

// The radio template carries no check_time: the group's own fade must still run.
const char* const kRadioTemplates =
    "<GUITemplates><checkbox_template id='r' box_image='rg_box' check_image='rg_check' font='test_font' "
    "sound_on_check='tick'/></GUITemplates>";

class RadioGroupTest : public GuiFixture {
protected:
    CRadioButtonGroupWidget::Ptr Place(int buttons, const char* columns)
    {
        std::string element = "<g id='g' x='100' y='100' checkbox_template='r'";
        // A null columns argument leaves the attribute out.
        if (columns)
            element += std::string(" columns_count='") + columns + "'";
        element += "><buttons>";
        static const char* const captions[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
        for (int i = 0; i < buttons; ++i)
            element += std::string("<b caption='") + captions[i] + "'/>";
        element += "</buttons></g>";
        const auto group = LoadWidget<CRadioButtonGroupWidget>("radio_group_widget", element, kRadioTemplates);
        m_Main->AddWidget(group);
        Frame();
        TakeLog();
        TakeSounds();
        return group;
    }
};

TEST_F(RadioGroupTest, ButtonsFillColumnsOfTheRoundedUpShare)
{
    Declare({{"rg_box", 20, 20, 0xFF0000FFu}, {"rg_check", 10, 10, 0xFFFF0000u}}, true);
    // Each column holds the rounded-up share of buttons. Seven buttons in 3 columns gives 3 per
    // column, so columns of 3, 3 and 1; 2 buttons in 5 columns gives 1 each. A missing, zero or
    // negative count keeps every button in one column.
    const struct {
        int buttons;
        const char* columns;
        std::vector<int> columnOf; // per button
    } cases[] = {
        {7, "3", {0, 0, 0, 1, 1, 1, 2}},
        {2, "5", {0, 1}},
        {3, nullptr, {0, 0, 0}},
        {3, "0", {0, 0, 0}},
        {3, "-2", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto group = Place(c.buttons, c.columns);
        const auto& buttons = group->GetButtons();
        ASSERT_EQ(static_cast<int>(buttons.size()), c.buttons);
        float x = 0, widest = 0, right = 0;
        int column = 0, row = 0;
        for (int i = 0; i < c.buttons; ++i) {
            if (c.columnOf[i] != column) {
                // A new column starts 10 pixels right of the widest button in the previous column;
                // rows are 20 apart, the box's height.
                x += widest + 10;
                widest = 0;
                row = 0;
                column = c.columnOf[i];
            }
            EXPECT_EQ(buttons[i]->GetOffset(), Vector<float>(x, 20.0f * row)) << c.buttons << "/" << i;
            EXPECT_EQ(buttons[i]->GetCaption()->GetText().empty(), false);
            widest = std::max(widest, buttons[i]->GetSize().x);
            right = std::max(right, x + buttons[i]->GetSize().x);
            ++row;
        }
        // The group is as wide as the rightmost button edge.
        EXPECT_FLOAT_EQ(group->GetSize().x, right) << c.buttons;
        EXPECT_EQ(group->GetChecked(), -1);
        m_Main->RemoveWidget(group);
    }
}

TEST_F(RadioGroupTest, AClickChecksOneButtonAloneAndShowsItsMark)
{
    Declare({{"rg_box", 20, 20, 0xFF0000FFu}, {"rg_check", 10, 10, 0xFFFF0000u}}, true);
    const auto group = Place(3, "1");
    Advance(20);
    const auto& buttons = group->GetButtons();
    // One column at y 100 with 20-pixel rows: y 125 hits button 1, y 105 hits button 0, and y 300
    // hits none. A click on the button already checked reports nothing.
    const struct {
        int y;
        int checked;
        Log log;
    } clicks[] = {
        {125, 1, {"change_checked g"}},
        {126, 1, {}},              // the checked one again
        {105, 0, {"change_checked g"}},
        {300, 0, {}},              // beside every button
    };
    for (const auto& c : clicks) {
        User().Click(105, c.y);
        EXPECT_EQ(group->GetChecked(), c.checked) << c.y;
        EXPECT_EQ(TakeLog(), c.log) << c.y;
    }
    // The buttons' own click handling does not run inside the group.
    EXPECT_TRUE(TakeSounds().empty());
    Advance(40);
    // After the fade, only the checked button's mark is opaque.
    EXPECT_EQ(buttons[0]->GetCheck()->GetColor().a, 255);
    EXPECT_EQ(buttons[1]->GetCheck()->GetColor().a, 0);

    const int outside[] = {-1, 3};
    for (int index : outside) {
        group->Check(0);
        TakeLog();
        // An index outside 0 to 2 leaves no button checked and sends no change_checked report.
        group->Check(index);
        EXPECT_EQ(group->GetChecked(), -1) << index;
        EXPECT_TRUE(TakeLog().empty()) << index;
    }
    group->Check(2);
    EXPECT_EQ(group->GetChecked(), 2);
    EXPECT_EQ(TakeLog(), Log({"change_checked g"}));
}

} // namespace
