/*
 * These tests check the list widget in GuiFixture. They cover hit-testing clicks against the lines
 * as drawn, selection after removal and out-of-range selects, hover colour over selection, showing
 * and scrolling the bar, and a handler that reloads the list while its bar reports. kListTemplates
 * gives a full template with insets, label insets, colours and a bar template, and a bare one.
 * SetUp declares the images those templates name. TakeLog drains the events reported so far, so
 * each check sees only what its own action reported.
 */
#include "GuiFixture.h"

#include "engine/gui/ListWidget.h"

using namespace guitest;
using zq::gui::CListWidget;

namespace {

// Insets 10 all round, lines 16 + 2 + 2 = 20 high, a scroll bar 20 wide whose arrows are 20 high.
const char* const kListTemplates =
    "<GUITemplates>"
    "<list_template id=\"l\" background=\"listback\" scroll_template=\"bar\" sound_on_select=\"tick\" "
    "color_text_normal=\"#255 200 200 200\" color_text_selected=\"#255 255 255 0\" "
    "color_text_over=\"#255 0 255 255\" color_selection=\"#255 0 0 128\" justification=\"left center\">"
    "<named_object name=\"insets\"><insets left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/></named_object>"
    "<named_object name=\"label_insets\"><label_insets top=\"2\" bottom=\"2\"/></named_object>"
    "</list_template>"
    "<list_template id=\"plain\"/>"
    "<scroll_template id=\"bar\" vertical=\"true\" back_image=\"track\" thumb_image=\"knob\" top_image=\"up\" "
    "bottom_image=\"down\"/>"
    "</GUITemplates>";

class ListTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Declare({{"listback", 60, 60, 0xFF303030u},
                 {"track", 20, 40, 0xFF202020u},
                 {"knob", 80, 20, 0xFFC0C0C0u},
                 {"up", 80, 20, 0xFF4040FFu},
                 {"down", 80, 20, 0xFFFF4040u}});
    }
};

TEST_F(ListTest, ClickSelectsTheLineDrawnUnderThePointer)
{
    const CListWidget::Ptr list(new CListWidget(zq::graphics::CImage(), zq::gui::CScrollWidget::Ptr(), Font(), "list",
                                                0, 0));
    // The insets are left 10, right 10, top 30 and bottom 10, so lines start 30 below the list's
    // top at 100.
    list->SetInsets(zq::gui::Insets<float>(10, 10, 30, 10));
    list->SetOffset(100, 100);
    list->SetSize(200, 150);
    for (const wchar_t* line : {L"alpha", L"beta", L"gamma", L"delta"})
        list->AddLine(line);
    m_Main->AddWidget(list);
    Frame();
    const float h = list->GetLineHeight();
    ASSERT_GT(h, 10);
    // Line i is drawn from y 100 + 30 + i * h.
    const struct {
        float y;
        int line;
    } clicks[] = {{30 + 0.5f * h, 0}, {30 + 2.5f * h, 2}, {30 + 1.1f * h, 1}, {30 + 3.9f * h, 3}};
    for (const auto& c : clicks) {
        User().Click(150, 100 + static_cast<int>(c.y));
        EXPECT_EQ(list->GetSelectedLine(), c.line) << c.y;
        EXPECT_EQ(TakeLog(), Log({"line_selected list"})) << c.y;
    }
    // In the top inset nothing is hit, but the click is still the list's.
    User().Click(150, 115);
    EXPECT_EQ(list->GetSelectedLine(), 3);
    EXPECT_TRUE(TakeLog().empty());
    // A line added later takes its place below the others without a scroll bar.
    list->AddLine(L"epsilon");
    // The new label is placed at the next line's offset relative to the list, not at the top.
    EXPECT_EQ(list->GetLineLabel(4)->GetOffset().y, 30 + 4 * h);
}

TEST_F(ListTest, SelectionFollowsRemovalAndIsReported)
{
    const CListWidget::Ptr list(new CListWidget(zq::graphics::CImage(), zq::gui::CScrollWidget::Ptr(), Font(), "list",
                                                0, 0));
    m_Main->AddWidget(list);
    const struct {
        const char* what;
        int selectBefore;
        int remove;
        int selected;
    } cases[] = {
        {"a line above the selected one", 1, 0, 0},
        {"the selected line", 1, 1, -1},
        {"the last line while it is selected", 2, 2, -1},
        {"a line below", 0, 2, 0},
    };
    for (const auto& c : cases) {
        list->ClearLines();
        for (const wchar_t* line : {L"a", L"b", L"c"})
            list->AddLine(line);
        list->SelectLine(c.selectBefore, false);
        TakeLog();
        list->RemoveLine(static_cast<unsigned>(c.remove));
        EXPECT_EQ(list->GetSelectedLine(), c.selected) << c.what;
        EXPECT_EQ(TakeLog(), Log({"line_selected list"})) << c.what;
    }
    // Index 7 is past the three lines and is ignored without an event; -4 clears the selection to
    // -1 and is reported.
    list->SelectLine(7, true);
    EXPECT_TRUE(TakeLog().empty());
    list->SelectLine(-4, true);
    EXPECT_EQ(list->GetSelectedLine(), -1);
    EXPECT_EQ(TakeLog(), Log({"line_selected list"}));

    // ClearLines keeps the index, and drawing does not trip over it.
    list->SelectLine(1, false);
    list->ClearLines();
    EXPECT_EQ(list->GetSelectedLine(), 1);
    zq::graphics::CRenderer renderer;
    list->Draw(renderer);
}

TEST_F(ListTest, HoverColourWinsOverSelectionAndClearsWhenThePointerLeaves)
{
    const auto list = LoadWidget<CListWidget>(
        "list_widget", "<l id=\"list\" list_template=\"l\" x=\"100\" y=\"100\"><named_object name=\"strings\"><strings>"
                       "<string text=\"a\"/><string text=\"b\"/></strings></named_object></l>",
        kListTemplates);
    // The template names no font, so the loaded strings are refused and the list stays empty.
    EXPECT_EQ(list->EnumLines(), 0u); // no font in the template: lines are refused
    const CListWidget::Ptr fontless(new CListWidget(zq::graphics::CImage(), zq::gui::CScrollWidget::Ptr(), nullptr,
                                                    "x", 0, 0));
    fontless->AddLine(L"a");
    EXPECT_EQ(fontless->EnumLines(), 0u);
    // Without a font no line height exists, so the height needed for 3 lines is 0.
    EXPECT_EQ(fontless->CalcHeightToFitLines(3), 0);

    const CListWidget::Ptr shown(new CListWidget(zq::graphics::CImage(), zq::gui::CScrollWidget::Ptr(), Font(), "list",
                                                 0, 0));
    shown->SetOffset(100, 100);
    shown->SetSize(200, 100);
    shown->AddLine(L"a");
    shown->AddLine(L"b");
    shown->SetListColors(CListWidget::ListColorTextOver, zq::graphics::Color(0xFF00FFFFu));
    shown->SetListColors(CListWidget::ListColorTextSelected, zq::graphics::Color(0xFFFFFF00u));
    shown->SetListColors(CListWidget::ListColorTextNormal, zq::graphics::Color(0xFF808080u));
    m_Main->AddWidget(shown);
    shown->SelectLine(0, false);
    User().Move(150, 105);
    EXPECT_EQ(shown->GetHoverLine(), 0);
    EXPECT_EQ(shown->GetLineLabel(0)->GetColor().ToARGB(), 0xFF00FFFFu);
    User().Move(600, 600);
    EXPECT_EQ(shown->GetHoverLine(), -1);
    EXPECT_EQ(shown->GetLineLabel(0)->GetColor().ToARGB(), 0xFFFFFF00u);
    EXPECT_EQ(shown->GetLineLabel(1)->GetColor().ToARGB(), 0xFF808080u);
}

TEST_F(ListTest, ScrollBarShowsWhenTheLinesDoNotFitAndScrollsByLines)
{
    zq::gui::CScrollWidget::Ptr bar = LoadWidget<zq::gui::CScrollWidget>("scroll_widget", "<s scroll_template=\"bar\"/>",
                                                                          kListTemplates);
    const CListWidget::Ptr list(new CListWidget(zq::graphics::CImage(), bar, Font(), "list", 0, 0));
    list->SetOffset(100, 100);
    const float h = list->GetLineHeight();
    list->SetSize(200, 4 * h);
    m_Main->AddWidget(list);
    for (int i = 0; i < 3; ++i)
        list->AddLine(L"line");
    // Three lines fit in a height of four lines, so the bar stays hidden.
    EXPECT_TRUE(bar->GetFlags() & CListWidget::FlagHidden);
    for (int i = 3; i < 10; ++i)
        list->AddLine(L"line");
    EXPECT_FALSE(bar->GetFlags() & CListWidget::FlagHidden);
    EXPECT_FLOAT_EQ(bar->GetMaxValue(), 10);
    // With ten lines the bar's range is 10 lines and its page is the 4 that fit; the background
    // narrows by the bar's width.
    EXPECT_FLOAT_EQ(bar->GetPageSize(), 4);
    EXPECT_EQ(list->GetBackground()->GetSize().x, 200 - bar->GetSize().x);

    User().Move(150, 120);
    User().Wheel(-1);
    EXPECT_FLOAT_EQ(bar->GetValue(), 1);
    EXPECT_FLOAT_EQ(list->GetLineLabel(1)->GetOffset().y, 0);
    // The second visible row now shows line 2.
    User().Click(150, 100 + static_cast<int>(1.5f * h));
    EXPECT_EQ(list->GetSelectedLine(), 2);
    // A click on the bar is the bar's.
    User().Click(100 + 200 - 5, 100 + static_cast<int>(3.5f * h));
    EXPECT_EQ(list->GetSelectedLine(), 2);
}

// Emptied, the list puts its bar back to the top, and the bar's report runs the parent's handlers
// while the list goes on with its bar. A handler that loads the list again, now without a bar, leaves
// the list as that load made it.
TEST_F(ListTest, AHandlerLoadingTheListAgainAsItsBarGoesBackToTheTop)
{
    // The parent's handler for "value_changed" loads the list again with the bare template, and
    // heard counts its runs. Clearing the lines puts the bar back to the top, which reports once.
    // The list is left without a bar, the bar without a parent, and no lines.
    const zq::gui::CScrollWidget::Ptr bar =
        LoadWidget<zq::gui::CScrollWidget>("scroll_widget", "<s scroll_template=\"bar\"/>", kListTemplates);
    const CListWidget::Ptr list(new CListWidget(zq::graphics::CImage(), bar, Font(), "list", 0, 0));
    list->SetSize(200, 4 * list->GetLineHeight());
    for (int i = 0; i < 10; ++i)
        list->AddLine(L"line");
    const boost::intrusive_ptr<ReportParentWidget> parent(new ReportParentWidget());
    parent->AddWidget(list);
    const auto templates = ParseSettings(kListTemplates);
    const auto plain = ParseSettings("<l list_template=\"plain\"/>");
    const auto heard =
        LoadAgainOnReport(*parent, "value_changed", *list, plain->GetFirstChild(), templates->GetFirstChild());
    list->ClearLines();
    EXPECT_EQ(*heard, 1);
    EXPECT_EQ(list->GetScroll(), nullptr);
    EXPECT_EQ(bar->GetParentWidget(), nullptr);
    EXPECT_EQ(list->EnumLines(), 0u);
}

} // namespace
