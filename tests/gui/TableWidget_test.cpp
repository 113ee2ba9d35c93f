#include "DrawProbe.h"
#include "GuiFixture.h"

#include "engine/gui/WidgetLoad.h"
#include "engine/gui/extra/TableWidget.h"

#include <functional>
#include <utility>

using namespace guitest;
using zq::gui::CTableWidget;
using zq::gui::CWidget;

namespace {

const char* const kTableTemplates =
    "<GUITemplates><scroll_template id='ts' vertical='true' back_image='tw_track' thumb_image='tw_thumb' "
    "top_image='tw_arrow' bottom_image='tw_arrow'/>"
    "<table_template id='tt' scroll_template='ts' default_back_image='tw_cell' default_selection_back='tw_sel' "
    "lines_image='tw_lines'/>"
    "<table_template id='plain' default_back_image='tw_cell'/>"
    "<table_template id='padded' default_back_image='tw_cell' lines_image='tw_lines'><named_object "
    "name='cell_insets'><cell_insets left='8' right='4' top='3' bottom='2'/></named_object></table_template>"
    "</GUITemplates>";

// A cell whose layout needs the picture's size (w x h from the declared "tw_<w>x<h>").
std::string Cell(int w, int h, int flex = 0)
{
    std::string cell = "<cell align='start'";
    if (flex)
        cell += " flex='" + std::to_string(flex) + "'";
    return cell + "><image_widget image='tw_" + std::to_string(w) + "x" + std::to_string(h) + "'/></cell>";
}

std::string Rows(int count, int cellsPerRow)
{
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += "<row>";
        for (int j = 0; j < cellsPerRow; ++j)
            rows += Cell(40, 20);
        rows += "</row>";
    }
    return rows;
}

// A cell's widget whose preferred size (or drawing) runs the test's handler, once. The one named
// "probe" counts how often it is measured or drawn while the count is on (not negative).
class TableSizedWidget : public CWidget {
public:
    static std::function<void()>& Handler()
    {
        static std::function<void()> handler;
        return handler;
    }
    static std::function<void()>& DrawHandler()
    {
        static std::function<void()> handler;
        return handler;
    }
    static int& ProbeVisits()
    {
        static int visits = -1;
        return visits;
    }
    Vector<float> GetPreferredSize() const override
    {
        Visited();
        if (const std::function<void()> handler = std::exchange(Handler(), nullptr))
            handler();
        return GetId() == "probe" ? Vector<float>(40, 20) : Vector<float>(30, 10);
    }
    void DoDraw(zq::graphics::CRenderer& renderer) override
    {
        Visited();
        if (const std::function<void()> handler = std::exchange(DrawHandler(), nullptr))
            handler();
        CWidget::DoDraw(renderer);
    }

private:
    void Visited() const
    {
        if (GetId() == "probe" && ProbeVisits() >= 0)
            ++ProbeVisits();
    }
};

class TableTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Declare({{"tw_track", 16, 48, 0xFF101010u},
                 {"tw_thumb", 64, 16, 0xFF808080u},
                 {"tw_arrow", 64, 16, 0xFF606060u},
                 {"tw_cell", 8, 8, 0xFF203040u},
                 {"tw_sel", 8, 8, 0xFF2060D0u},
                 {"tw_lines", 150, 2, 0xFFFFFFFFu},
                 {"tw_40x20", 40, 20, 0xFF00FF00u},
                 {"tw_40x30", 40, 30, 0xFF00FF00u},
                 {"tw_100x10", 100, 10, 0xFF00FF00u},
                 {"tw_60x10", 60, 10, 0xFF00FF00u},
                 {"tw_50x10", 50, 10, 0xFF00FF00u},
                 {"tw_20x10", 20, 10, 0xFF00FF00u},
                 {"tw_10x10", 10, 10, 0xFF00FF00u}});
    }

    CTableWidget::Ptr Place(const std::string& attributes, const std::string& rows, const char* tmpl = "tt")
    {
        const auto table = LoadWidget<CTableWidget>("table_widget",
                                                    "<t id='table' x='100' y='50' table_template='" +
                                                        std::string(tmpl) + "' " + attributes +
                                                        "><named_object name='rows'><rows>" + rows +
                                                        "</rows></named_object></t>",
                                                    kTableTemplates);
        m_Main->AddWidget(table);
        Frame();
        TakeLog();
        return table;
    }
};

TEST_F(TableTest, FlexColumnsShareTheSpareWidth)
{
    const struct {
        std::string row;
        float preferredWidth;
        float width;                // set afterwards
        std::vector<float> widths;  // the columns then
    } cases[] = {
        // A fixed column 100 wide and flex 1 and 3: the flex columns get 100 and 300 of 500.
        {Cell(100, 10) + Cell(20, 10, 1) + Cell(10, 10, 3), 100 + 80, 500, {100, 100, 300}},
        // Flex 2 needing 60 and flex 1 needing 10: 60 x 3 / 2 = 90 beats 10 x 3 / 1 = 30.
        {Cell(60, 10, 2) + Cell(10, 10, 1), 90, 90, {60, 30}},
        {Cell(50, 10) + Cell(60, 10, 2) + Cell(10, 10, 1), 50 + 90, 200, {50, 100, 50}},
        // Only fixed columns: the width changes nothing.
        {Cell(50, 10) + Cell(20, 10), 70, 300, {50, 20}},
    };
    for (const auto& c : cases) {
        const auto table = Place("", "<row>" + c.row + "</row>", "plain");
        EXPECT_FLOAT_EQ(table->GetPreferredSize().x, c.preferredWidth) << c.row;
        EXPECT_FLOAT_EQ(table->GetSize().x, c.preferredWidth) << c.row;
        table->SetSize(c.width, 10);
        EXPECT_EQ(table->GetColumnWidths(), c.widths) << c.row;
        float x = 0;
        for (size_t j = 0; j < c.widths.size(); ++j) {
            EXPECT_EQ(table->GetCell(0, static_cast<int>(j))->GetOffset(), Vector<float>(x, 0));
            EXPECT_EQ(table->GetCell(0, static_cast<int>(j))->GetSize(), Vector<float>(c.widths[j], 10));
            EXPECT_EQ(table->GetRow(0)[j].back->GetSize(), Vector<float>(c.widths[j], 10));
            x += c.widths[j];
        }
        m_Main->RemoveWidget(table);
    }
}

TEST_F(TableTest, OnlyTheTableHeightOfRowsShowsAndTheRestScroll)
{
    const struct {
        int rows;
        const char* attributes;
        bool paged;
        float total, page; // of the bar
        float barY;
        float height;      // of the table
    } cases[] = {
        // Twelve rows 20 high, five shown, the first a title that stays.
        {12, "table_height='5' has_title='true'", true, 220, 80, 20, 100},
        {12, "table_height='5'", true, 240, 100, 0, 100},
        {5, "table_height='5'", false, 0, 0, 0, 100},
        {5, "table_height='0'", false, 0, 0, 0, 100},
        {3, "", false, 0, 0, 0, 60},
    };
    for (const auto& c : cases) {
        const auto table = Place(c.attributes, Rows(c.rows, 2));
        const auto bar = table->GetScroll();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(table->GetSize(), Vector<float>(40 + 40 + 16, c.height)) << c.attributes;
        EXPECT_EQ((bar->GetFlags() & 3u) == 0, c.paged) << c.attributes;
        if (!c.paged) {
            m_Main->RemoveWidget(table);
            continue;
        }
        EXPECT_FLOAT_EQ(bar->GetMaxValue(), c.total) << c.attributes;
        EXPECT_FLOAT_EQ(bar->GetPageSize(), c.page) << c.attributes;
        EXPECT_FLOAT_EQ(bar->GetMouseWheelK(), c.page / 5) << c.attributes;
        EXPECT_EQ(bar->GetOffset(), Vector<float>(80, c.barY)) << c.attributes;
        EXPECT_FLOAT_EQ(bar->GetSize().y, c.height - c.barY) << c.attributes;

        // A wheel notch toward the user over the rows scrolls by a fifth of the page.
        User().Move(120, 50 + 70);
        User().Wheel(-1);
        const float v = c.page / 5;
        EXPECT_FLOAT_EQ(bar->GetValue(), v) << c.attributes;
        const bool title = table->HasTitle();
        EXPECT_EQ(table->GetCell(0, 1)->GetOffset().y, title ? 0 : -v) << c.attributes;
        EXPECT_EQ(table->GetCell(3, 1)->GetOffset().y, 60 - v) << c.attributes;
        EXPECT_EQ(table->GetRow(3)[1].back->GetOffset().y, 60 - v) << c.attributes;
        m_Main->RemoveWidget(table);
        Frame();
    }
}

TEST_F(TableTest, ClicksSelectRowsAndDoubleClicksReportCells)
{
    const auto table = Place("has_title='true' enable_selection='true'", Rows(4, 2));
    // The title row is on top.
    EXPECT_EQ(table->GetCell(0, 0)->GetLayer(), CWidget::LayerAlwaysOnTop);
    User().Click(100 + 50, 50 + 45);
    EXPECT_EQ(table->GetSelectedRow(), 2);
    EXPECT_EQ(TakeLog(), Log{"row_selected table"});
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(table->GetRow(2)[j].back->GetImage().GetTexture(),
                  zq::core::CTextureManager::Instance().GetItem("tw_sel"));
        EXPECT_EQ(table->GetRow(2)[j].back->GetImage().GetFlags() & 3u, 3u);
    }
    // Selecting another row gives the first its own background back.
    User().Click(100 + 10, 50 + 65);
    EXPECT_EQ(table->GetSelectedRow(), 3);
    EXPECT_EQ(table->GetRow(2)[0].back->GetImage().GetTexture(),
              zq::core::CTextureManager::Instance().GetItem("tw_cell"));
    TakeLog();

    // The title row, the selected row and rows out of range change nothing and report nothing.
    User().Click(100 + 10, 50 + 5);
    for (int row : {0, 3, 4, -1})
        table->SelectRow(row);
    EXPECT_EQ(table->GetSelectedRow(), 3);
    EXPECT_TRUE(TakeLog().empty());

    // A double click on a title cell reports nothing; on another cell, selection or not, it does.
    User().DoubleClick(100 + 10, 50 + 5);
    EXPECT_EQ(TakeLog(), Log{});
    const auto plain = Place("", Rows(2, 1));
    plain->SetOffset(400, 50);
    User().DoubleClick(400 + 10, 50 + 25);
    EXPECT_EQ(TakeLog(), Log{"table_double_click table"});
    EXPECT_EQ(plain->GetSelectedRow(), -1);
}

TEST_F(TableTest, ShortRowsArePaddedWithEmptyCells)
{
    const auto table = Place("", "<row>" + Cell(40, 20) + Cell(40, 20) + Cell(40, 20) + "</row><row>" +
                                     Cell(40, 20) + Cell(40, 20) + Cell(40, 20) + Cell(40, 20) + Cell(40, 20) +
                                     "</row>");
    EXPECT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(5, 2));
    EXPECT_NE(table->GetCell(0, 2), nullptr);
    EXPECT_EQ(table->GetCell(0, 3), nullptr);
    EXPECT_EQ(table->GetCell(0, 4), nullptr);
    EXPECT_EQ(table->GetCell(0, 5), nullptr);
    EXPECT_EQ(table->GetCell(2, 0), nullptr);
    EXPECT_EQ(table->GetRow(0).size(), 5u);

    // A row added later that is wider pads the others; sizing, placing and drawing cover it.
    const auto wide = ParseSettings("<row>" + Rows(1, 7).substr(5));
    table->LoadRow(wide->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(7, 3));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table->GetRow(row).size(), 7u) << row;
    EXPECT_EQ(table->GetCell(1, 6), nullptr);
    EXPECT_NE(table->GetCell(2, 6), nullptr);
    table->FitCells();
    EXPECT_EQ(table->GetSize(), Vector<float>(7 * 40 + 16, 60));
    EXPECT_EQ(table->GetCell(2, 6)->GetOffset(), Vector<float>(240, 40));
    EXPECT_FALSE(DrawnQuads(*table).empty());

    // Removing the widest row narrows the table back to its longest row of cells.
    table->RemoveRow(2);
    EXPECT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(5, 2));
    // Rows of other elements count toward the width: a row element of two cells after a note.
    table->ClearTable();
    const auto odd = ParseSettings("<row>" + Cell(40, 20) + "<note/>" + Cell(40, 20) + "<note/></row>");
    table->LoadRow(odd->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(4, 1));
    EXPECT_NE(table->GetCell(0, 1), nullptr);
    EXPECT_EQ(table->GetCell(0, 2), nullptr);
}

TEST_F(TableTest, GridLinesAreCutFromTheStripAndDrawnOnTheCellEdges)
{
    const auto table = Place("", "<row>" + Cell(40, 20) + Cell(40, 30) + "</row><row>" + Cell(40, 20) + Cell(40, 20) +
                                     "</row>");
    // 150 / 15 = 10 a frame, one pixel trimmed each side.
    for (int k = 0; k < CTableWidget::PieceCount; ++k) {
        EXPECT_EQ(zq::misc::Rect<int>(table->GetLinePiece(k).GetSourceRect()), zq::misc::Rect<int>(10 * k + 1, 0, 8, 2))
            << k;
        EXPECT_EQ(table->GetLinePiece(k).GetFlags(), zq::graphics::CImage::FlagIntDest);
    }
    const auto quads = DrawnQuads(*table);
    // Cells are 40 wide, rows 30 and 20 high: the inner column separator is centred on x 40, the row
    // separator on y 30, the borders run round the 80 x 50 grid.
    const auto has = [&](float l, float t, float r, float b) {
        for (const DrawnQuad& q : quads)
            if (q.left == 100 + l && q.top == 50 + t && q.right == 100 + r && q.bottom == 50 + b)
                return true;
        return false;
    };
    EXPECT_TRUE(has(36, 0, 44, 50)) << "column separator";
    EXPECT_TRUE(has(0, 29, 80, 31)) << "row separator";
    EXPECT_TRUE(has(36, 29, 44, 31)) << "crossing";
    EXPECT_TRUE(has(0, 0, 80, 2)) << "top border";
    EXPECT_TRUE(has(0, 48, 80, 50)) << "bottom border";
    EXPECT_TRUE(has(72, 0, 80, 50)) << "right border";
    // The lines are drawn over the cells: the last draws are the corners.
    ASSERT_GE(quads.size(), 4u);
    EXPECT_TRUE(quads.back().left == 100 && quads.back().top == 50 + 48) << "bottom-left corner last";
    // Under the separator the line colour, inside a cell its picture.
    EXPECT_EQ(ColorAt(quads, 100 + 40, 50 + 10), 0xFFFFFFFFu);
    EXPECT_NE(ColorAt(quads, 100 + 20, 50 + 10), 0u);
}

// The lines lie on the cell edges: the template's cell insets keep every cell's content clear of
// them, and the cells grow by them. A cell's own insets take their place.
TEST_F(TableTest, TemplateCellInsetsKeepTheContentOffTheLines)
{
    const std::string own = "<cell align='start'><named_object name='insets'><insets left='1' top='1'/>"
                            "</named_object><image_widget image='tw_40x20'/></cell>";
    const auto table = Place("", "<row>" + Cell(40, 20) + own + "</row><row>" + Cell(40, 20) + Cell(40, 20) +
                                     "</row>", "padded");
    // The second column is as wide as its padded cell below the one with its own insets.
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{40 + 8 + 4, 40 + 8 + 4}));
    EXPECT_EQ(table->GetRowHeights(), (std::vector<float>{20 + 3 + 2, 20 + 3 + 2}));
    EXPECT_EQ(table->GetSize(), Vector<float>(104, 50));
    const auto picture = [&](int row, int column) { return table->GetCell(row, column)->GetWidgetList().front(); };
    EXPECT_EQ(picture(0, 0)->GetOffset(), Vector<float>(8, 3));
    EXPECT_EQ(picture(0, 1)->GetOffset(), Vector<float>(1, 1));
    EXPECT_EQ(picture(1, 1)->GetOffset(), Vector<float>(8, 3));

    // The lines are 8 wide and 2 high, centred on the inner edges: each padded picture's first
    // pixel is its own, not a line's.
    const auto quads = DrawnQuads(*table);
    for (const auto& cell : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(1, 1)}) {
        const auto& shown = *picture(cell.first, cell.second);
        const Vector<float> corner = shown.GetAbsPos(true);
        EXPECT_TRUE(DrawnBy(FrontQuadAt(quads, corner.x, corner.y), shown)) << cell.first << "," << cell.second;
    }
    // The one whose own insets hold the picture 1 from the edge has it under the separator.
    const Vector<float> near = picture(0, 1)->GetAbsPos(true);
    EXPECT_FALSE(DrawnBy(FrontQuadAt(quads, near.x, near.y), *picture(0, 1)));
}

TEST_F(TableTest, StoredRowsReloadAfterTheirSettingsAreGone)
{
    CTableWidget::Ptr table;
    {
        // The element and the templates go before the row is loaded again.
        const auto element = ParseSettings("<t table_template='tt'><named_object name='rows'><rows>" + Rows(2, 2) +
                                           "</rows></named_object></t>");
        const auto templates = ParseSettings(kTableTemplates);
        table = LoadWidget<CTableWidget>("table_widget", "<t/>", kTableTemplates);
        const zq::gui::CWidgetLoad load(*table, element->GetFirstChild(), templates->GetFirstChild());
        const zq::gui::CWidgetLoad again(*table, element->GetFirstChild(), templates->GetFirstChild());
    }
    m_Main->AddWidget(table);
    Frame();
    // A reload made one scroll bar, not two.
    int bars = 0;
    for (const auto& child : table->GetWidgetList())
        bars += dynamic_cast<zq::gui::CScrollWidget*>(child.get()) ? 1 : 0;
    EXPECT_EQ(bars, 1);
    table->ReloadRow(1);
    table->ReloadRow(2);
    EXPECT_EQ(table->GetCellsCount(), zq::misc::Vector<int>(2, 3));
    EXPECT_EQ(table->GetRow(2)[0].back->GetImage().GetTexture(),
              zq::core::CTextureManager::Instance().GetItem("tw_cell"));
}

// A handler changes the rows while the table walks them: its parent's as it hears of a row selected
// or a double click, a cell widget's as the table measures or draws its cells. The table reports once
// and goes on without the rows the handler took away.
// A handler run by the table's walk changes the rows: the walk goes on over the rows it began with,
// and a cell taken out meanwhile (its row removed, the table cleared or emptied) is neither measured
// nor drawn by it: the probe, in the first row after the handler's cell, is reached only while it
// stays in the table. Nor does the walk hold a cell: the probe, once the table let go of it (its row
// removed and the table updated), is no parent to the widget inside it.
TEST_F(TableTest, AHandlerChangingTheRowsTheTableWalks)
{
    zq::gui::WidgetFactory::Instance().Register("table_sized_test_widget", [] { return new TableSizedWidget(); });
    const auto moreRows = ParseSettings("<row>" + Cell(40, 20) + Cell(40, 20) + "</row>");
    const auto templates = ParseSettings(kTableTemplates);
    const struct {
        const char* what;
        std::function<void(CTableWidget&)> change;
        int rows;
        bool probeStays;
    } changes[] = {
        {"clears the table", [](CTableWidget& t) { t.ClearTable(); }, 0, false},
        {"removes the row", [](CTableWidget& t) { t.RemoveRow(0); }, 2, false},
        {"removes the row and updates the table",
         [](CTableWidget& t) {
             t.RemoveRow(0);
             t.Update();
         },
         2, false},
        // The rows stay, their cells no longer the table's.
        {"empties the table", [](CTableWidget& t) { t.RemoveAllWidgets(); }, 3, false},
        {"adds rows",
         [&](CTableWidget& t) {
             for (int i = 0; i < 8; ++i)
                 t.LoadRow(moreRows->GetFirstChild(), templates->GetFirstChild());
         },
         11, true},
    };
    const struct {
        const char* what;
        const char* action;
        std::function<void(CTableWidget&)> click;
        bool walksAfter; // whether the table walks its cells after the handler, in the same call
    } clicks[] = {
        {"selection", "row_selected",
         [](CTableWidget& t) { t.OnMouseDown(Vector<int>(10, 10), CWidget::LeftButton, 0, false); }, false},
        {"double click", "table_double_click",
         [](CTableWidget& t) { t.OnDoubleClick(Vector<int>(10, 10), 0, false); }, false},
        {"measure", nullptr, [](CTableWidget& t) { t.FitCells(); }, true},
        {"draw", nullptr,
         [](CTableWidget& t) {
             zq::graphics::CRenderer renderer;
             t.Draw(renderer);
         },
         true},
    };
    for (const auto& click : clicks) {
        for (const auto& c : changes) {
            const std::string what = std::string(click.what) + ", the handler " + c.what;
            const boost::intrusive_ptr<ReportParentWidget> parent(new ReportParentWidget());
            const auto table = LoadWidget<CTableWidget>(
                "table_widget",
                "<t table_template='plain' enable_selection='true'><named_object name='rows'><rows>"
                "<row><cell><table_sized_test_widget/></cell><cell><table_sized_test_widget id='probe'/></cell>"
                "</row>" + Rows(2, 2) + "</rows></named_object></t>",
                kTableTemplates);
            parent->AddWidget(table);
            table->FitCells();
            const CWidget::Ptr inProbe(new CWidget());
            table->GetCell(0, 1)->AddWidget(inProbe);
            bool probeIsParent = true;
            const auto change = [&] {
                c.change(*table);
                TableSizedWidget::ProbeVisits() = 0;
                probeIsParent = inProbe->GetParentWidget() != nullptr;
            };
            std::vector<std::string> heard;
            parent->heard = [&](const std::string& action) {
                heard.push_back(action);
                if (click.action && action == click.action)
                    change();
            };
            if (!click.action)
                (std::string(click.what) == "draw" ? TableSizedWidget::DrawHandler() : TableSizedWidget::Handler()) =
                    change;
            click.click(*table);
            if (click.action) {
                EXPECT_EQ(std::count(heard.begin(), heard.end(), click.action), 1) << what;
            }
            EXPECT_FALSE(TableSizedWidget::Handler() || TableSizedWidget::DrawHandler()) << what << ": the handler ran";
            // A handler that did not run must not reach the next row's table.
            TableSizedWidget::Handler() = nullptr;
            TableSizedWidget::DrawHandler() = nullptr;
            EXPECT_EQ(TableSizedWidget::ProbeVisits() > 0, click.walksAfter && c.probeStays)
                << what << ": the probe was reached " << TableSizedWidget::ProbeVisits() << " times";
            TableSizedWidget::ProbeVisits() = -1;
            EXPECT_EQ(probeIsParent, std::string(c.what) != "removes the row and updates the table") << what;
            EXPECT_EQ(table->GetCellsCount().y, c.rows) << what;
            table->FitCells();
            table->Update();
        }
    }
}

} // namespace
