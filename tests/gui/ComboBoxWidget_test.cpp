#include "DrawProbe.h"
#include "GuiFixture.h"

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/misc/CallScope.h"

#include <algorithm>
#include <functional>

using namespace guitest;
using zq::gui::CButtonWidget;
using zq::gui::CComboBoxWidget;

namespace {

// Opener 20 x 20 (a strip of 80), label and list in the test font (lines 20 high).
const char* const kComboTemplates =
    "<GUITemplates>"
    "<combobox_template id=\"c\" button_template=\"opener\" label_template=\"caption\" list_template=\"drop\" "
    "back_image=\"comboback\" sound_on_open=\"open\" sound_on_select=\"choose\"/>"
    "<button_template id=\"opener\" image=\"opener\"/>"
    "<label_template id=\"caption\" font=\"test_font\"/>"
    "<list_template id=\"drop\" font=\"test_font\" color_text_normal=\"#255 10 20 30\"/>"
    "<combobox_template id=\"backed\" button_template=\"opener\" label_template=\"caption\" "
    "list_template=\"backed_drop\" back_image=\"comboback\"/>"
    "<list_template id=\"backed_drop\" font=\"test_font\" background=\"dropback\"/>"
    "<combobox_template id=\"barred\" button_template=\"opener\" label_template=\"caption\" "
    "list_template=\"barred_drop\" back_image=\"comboback\"/>"
    "<list_template id=\"barred_drop\" font=\"test_font\" scroll_template=\"bar\"/>"
    "<scroll_template id=\"bar\" vertical=\"true\" back_image=\"dropback\" thumb_image=\"opener\" "
    "top_image=\"opener\" bottom_image=\"opener\"/>"
    "</GUITemplates>";

class ComboBoxTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Declare({{"opener", 80, 20, 0xFF8080FFu},
                 {"comboback", 90, 20, 0xFF404040u},
                 {"dropback", 16, 16, 0xFF202020u},
                 {"cover", 4 * 200, 80, 0xFF00A000u}},
                true);
    }

    // At (100, 100): lines a, ab, abc, the second one chosen.
    CComboBoxWidget::Ptr Place()
    {
        const auto combo = LoadWidget<CComboBoxWidget>(
            "combobox_widget",
            "<c id=\"combo\" combobox_template=\"c\" x=\"100\" y=\"100\" list_height=\"3\" selected=\"1\">"
            "<named_object name=\"strings\"><strings><string text=\"a\"/><string text=\"ab\"/><string text=\"abc\"/>"
            "</strings></named_object></c>",
            kComboTemplates);
        m_Main->AddWidget(combo);
        Frame();
        TakeLog();
        return combo;
    }
};

TEST_F(ComboBoxTest, LoadedBoxShowsTheChosenLineClosed)
{
    const CComboBoxWidget::Ptr combo = Place();
    EXPECT_EQ(combo->EnumLines(), 3u);
    EXPECT_EQ(combo->GetShownText(), L"ab");
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_FLOAT_EQ(combo->GetSize().y, 20);
    EXPECT_FLOAT_EQ(combo->GetSize().x, 90 + 20);
    EXPECT_EQ(combo->GetButton()->GetOffset(), Vector<float>(90, 0));
    EXPECT_EQ(combo->GetLabel()->GetColor().ToARGB(), 0xFF0A141Eu);

    combo->SetSize(200, 500);
    EXPECT_EQ(combo->GetSize(), Vector<float>(200, 20));
}

TEST_F(ComboBoxTest, UserOpensChoosesAndClosesAsTheParentSeesIt)
{
    const CComboBoxWidget::Ptr combo = Place();
    const float line = combo->GetList()->GetLineHeight();

    // A click on the label opens the list below the opener.
    User().Click(130, 110);
    EXPECT_TRUE(combo->IsListShown());
    EXPECT_EQ(TakeLog(), Log({"list_showed combo"}));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"open"}));
    EXPECT_FLOAT_EQ(combo->GetSize().y, 20 + combo->GetList()->GetSize().y);

    // Choosing the third line: the list reports, then the combo box. (The list, loaded from the
    // combo box's template, carries the template's id.)
    User().Click(130, 120 + static_cast<int>(2.5f * line));
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_EQ(combo->GetSelectedLine(), 2);
    EXPECT_EQ(combo->GetShownText(), L"abc");
    EXPECT_EQ(TakeLog(), Log({"line_selected c", "line_selected combo"}));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>({"choose"}));

    // The opener opens and closes; a press elsewhere closes.
    User().Click(200, 110);
    EXPECT_TRUE(combo->IsListShown());
    User().Click(200, 110);
    EXPECT_FALSE(combo->IsListShown());
    User().Click(200, 110);
    EXPECT_TRUE(combo->IsListShown());
    User().Click(600, 600);
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_FLOAT_EQ(combo->GetSize().y, 20);
}

// A widget declared after the combo box lies in front of it, over the place the list opens: the open
// list is drawn over it and takes the clicks there, and closing puts the combo box back behind it.
// The same when the combo box sits in a panel of the window.
TEST_F(ComboBoxTest, AnOpenListLiesOverTheWidgetsDeclaredAfterIt)
{
    for (const bool inPanel : {false, true}) {
        SCOPED_TRACE(inPanel ? "in a panel" : "in the window");
        m_Main->RemoveAllWidgets();
        const auto combo = LoadWidget<CComboBoxWidget>(
            "combobox_widget",
            "<c id=\"combo\" combobox_template=\"backed\" list_height=\"3\" selected=\"0\">"
            "<named_object name=\"strings\"><strings><string text=\"a\"/><string text=\"ab\"/>"
            "<string text=\"abc\"/></strings></named_object></c>",
            kComboTemplates);
        zq::gui::CWidget::Ptr holder = combo;
        if (inPanel) {
            holder.reset(new zq::gui::CWidget("panel"));
            holder->SetSize(300, 200);
            holder->AddWidget(combo);
        }
        holder->SetOffset(100, 100);
        m_Main->AddWidget(holder);
        // The cover, a button, takes clicks.
        CButtonWidget::Ptr cover(
            new CButtonWidget(zq::graphics::CImage("cover"), zq::gui::CLabelWidget::Ptr(), "cover", 0, 0));
        cover->SetOffset(100, 125);
        m_Main->AddWidget(cover);
        Frame();
        const unsigned holderLayer = holder->GetLayer();
        ASSERT_EQ(m_Main->GetWidgetList().front(), cover);
        EXPECT_TRUE(DrawnBy(FrontQuadAt(DrawnQuads(*m_Main), 185, 150), *cover));

        User().Click(130, 110);
        ASSERT_TRUE(combo->IsListShown());
        Frame();
        // Right of the lines' text: the list's background, not the cover.
        EXPECT_TRUE(DrawnBy(FrontQuadAt(DrawnQuads(*m_Main), 185, 150), *combo->GetList()));
        TakeLog();

        // The third line lies over the cover: the list takes the click, the cover sees no press.
        const float line = combo->GetList()->GetLineHeight();
        User().Click(130, 120 + static_cast<int>(2.5f * line));
        EXPECT_EQ(combo->GetSelectedLine(), 2);
        EXPECT_FALSE(combo->IsListShown());
        const Log log = TakeLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "line_selected combo"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), "pressed cover"), log.end());
        EXPECT_NE(cover->GetButtonState(), CButtonWidget::StatePressed);

        Frame();
        EXPECT_EQ(m_Main->GetWidgetList().front(), cover);
        EXPECT_EQ(holder->GetLayer(), holderLayer);
        EXPECT_TRUE(DrawnBy(FrontQuadAt(DrawnQuads(*m_Main), 185, 150), *cover));
    }
}

TEST_F(ComboBoxTest, SelectingFromCodeReportsOnlyWhenAskedAndClearingEmptiesTheText)
{
    const CComboBoxWidget::Ptr combo = Place();
    combo->SelectLine(2, false);
    EXPECT_EQ(combo->GetShownText(), L"abc");
    EXPECT_TRUE(TakeLog().empty());
    combo->SelectLine(0, true);
    EXPECT_EQ(combo->GetShownText(), L"a");
    EXPECT_EQ(TakeLog(), Log({"line_selected c", "line_selected combo"}));

    combo->ClearLines();
    EXPECT_EQ(combo->GetShownText(), L"");
    EXPECT_EQ(combo->GetSelectedLine(), 0);
    EXPECT_EQ(TakeLog(), Log({"line_selected combo"}));
}

// The box's list reports to the parent's handlers as it changes: the bar put back to the top as it is
// cleared, the selection moved as a line is removed, the bar moved. A handler that loads the box
// again meanwhile lets go of the list at work: the list holds itself to the end of its work.
TEST_F(ComboBoxTest, AHandlerLoadingTheBoxAgainAsItsListChanges)
{
    const auto templates = ParseSettings(kComboTemplates);
    const auto barred = ParseSettings("<c combobox_template=\"barred\" selected=\"0\"><named_object name=\"strings\">"
                                      "<strings><string text=\"a\"/><string text=\"b\"/></strings></named_object></c>");
    const auto plain = ParseSettings("<c combobox_template=\"c\"/>");
    const struct {
        const char* what;
        const char* action;
        std::function<void(CComboBoxWidget&)> change;
    } changes[] = {
        {"cleared", "value_changed", [](CComboBoxWidget& c) { c.ClearLines(); }},
        {"a line removed", "line_selected", [](CComboBoxWidget& c) { c.RemoveLine(0); }},
        // Only the bar is held, as by a script that moves it.
        {"its bar moved", "value_changed",
         [](CComboBoxWidget& c) {
             const zq::gui::CScrollWidget::Ptr bar = c.GetList()->GetScroll();
             bar->SetValue(1);
         }},
    };
    for (const auto& c : changes) {
        const boost::intrusive_ptr<ReportParentWidget> parent(new ReportParentWidget());
        const CComboBoxWidget::Ptr combo(new CComboBoxWidget("combo", 0, 0));
        {
            const zq::gui::CWidgetLoad load(*combo, barred->GetFirstChild(), templates->GetFirstChild());
        }
        parent->AddWidget(combo);
        ASSERT_NE(combo->GetList()->GetScroll(), nullptr);
        const zq::gui::CListWidget* changed = combo->GetList().get();
        const auto heard =
            LoadAgainOnReport(*parent, c.action, *combo, plain->GetFirstChild(), templates->GetFirstChild());
        {
            // As in the program, where the change is part of a running call: the list the load
            // lets go of lives to its end.
            const zq::misc::CCallScope call;
            c.change(*combo);
        }
        EXPECT_EQ(*heard, 1) << c.what;
        EXPECT_NE(combo->GetList().get(), changed) << c.what;
        EXPECT_EQ(combo->EnumLines(), 0u) << c.what;
    }
}

TEST_F(ComboBoxTest, BoxUsedBeforeLoadDoesNothing)
{
    zqtest::LogCapture log;
    CComboBoxWidget::Ptr combo(new CComboBoxWidget("early", 0, 0));
    m_Main->AddWidget(combo);
    combo->AddLine(L"a");
    combo->SelectLine(0, false);
    combo->ShowList(true);
    combo->ClearLines();
    combo->SetSize(100, 100);
    EXPECT_EQ(combo->GetPreferredSize(), Vector<float>(0, 0));
    User().Click(5, 5);
    Frame();
    EXPECT_FALSE(combo->IsListShown());
    EXPECT_NE(log.Text().find("combo box 'early'"), std::string::npos);
}

} // namespace
