/*
 * Builds a grid widget from settings and keeps its cells sized, placed, drawn and selectable. Load
 * reads the template (line strip, insets, backgrounds, optional scroll bar), stores a copy of each
 * "row" element and passes it to AppendRow, which makes every "cell" a content widget over a
 * background image, both hidden children. Measure feeds GetPreferredSize and SetSize; SetSize
 * stores the column widths and row heights that PlaceCells, UpdateScroll and DoDraw then read.
 * Measuring, sizing and drawing loop over a snapshot taken under a CChildWalk, because cell
 * handlers may change m_Rows during the loop.
 */
#include "engine/gui/extra/TableWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/ChildWalk.h"
#include "engine/gui/LayoutBox.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/Poly.h"

#include <algorithm>
#include <strings.h>

namespace zq::gui {

namespace {

// Whether a walk over the rows reaches a cell's widget: not once it left the table, nor once its row
// was removed or the table cleared (which mark it dead; it stays the table's until the next Update).
bool ReachesCell(const CChildWalk& walk, const CWidget& widget)
{
    // Both tests are needed: a removed row's widgets may still be visited by the walk, and only
    // the dead flag tells them apart.
    return walk.Visits(widget) && !(widget.GetFlags() & CBaseWidget::FlagDead);
}

// A cell as a walk over the rows sees it: its widgets by their address, as the walk (a running call)
// keeps the table's children, so that a cell let go of meanwhile reads as gone.
struct WalkedCell {
    CWidget* content;
    CWidget* back;
    int flex;
    misc::Vector<float> size;
};
using WalkedRows = std::vector<std::vector<WalkedCell>>;

// Copies each cell's pointers, flex and size by value, so the loops that follow never index into
// m_Rows while handlers may be resizing it.
WalkedRows RowsOfWalk(const std::vector<CTableWidget::Row>& rows)
{
    WalkedRows walked(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const CTableWidget::Cell& cell : rows[i])
            walked[i].push_back({cell.content.get(), cell.back.get(), cell.flex, cell.size});
    }
    return walked;
}

// The cell's pictures that the walk still finds in the table.
void DrawCell(graphics::CRenderer& renderer, const WalkedCell& cell, const CChildWalk& walk)
{
    // The background is drawn first so the content lies over it; a padded cell has neither and
    // draws nothing.
    for (CWidget* widget : {cell.back, cell.content}) {
        if (widget && ReachesCell(walk, *widget))
            widget->Draw(renderer);
    }
}

} // namespace

CTableWidget::CTableWidget(const Id& id, unsigned layer, int broadcastMask) : CWidget(id, layer, broadcastMask)
{
    AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget() = default;

const CWidget* CTableWidget::GetCell(int row, int column) const
{
    // Rows are padded to the widest, so a column inside the grid may still hold an empty cell and
    // give null.
    if (row < 0 || column < 0 || row >= static_cast<int>(m_Rows.size()))
        return nullptr;
    const Row& cells = m_Rows[row];
    return column < static_cast<int>(cells.size()) ? cells[column].content.get() : nullptr;
}

CWidget* CTableWidget::GetCell(int row, int column)
{
    // The non-const overload reuses the const one and only removes the constness of its result.
    return const_cast<CWidget*>(static_cast<const CTableWidget*>(this)->GetCell(row, column));
}

void CTableWidget::PadRows()
{
    for (Row& row : m_Rows) {
        // Resizing appends default cells whose content and back are null and flex 0. With rows of
        // 2 and 3 cells and m_CellsCount.x 3, the first row gains one empty cell.
        if (static_cast<int>(row.size()) < m_CellsCount.x)
            row.resize(m_CellsCount.x);
    }
}

void CTableWidget::LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates)
{
    // AppendRow runs as the body of this load guard, so the cells' own loads happen inside a load
    // of the table.
    const CWidgetLoad load(*this, [&] { AppendRow(row, templates); });
}

void CTableWidget::AppendRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates)
{
    // A cell's load may run scripts, which may take the cells out of the row; each is read after it,
    // kept by the load of the table this runs in.
    Row cells;
    // Counts every sibling from the first "cell" on, other elements included, and this count, not
    // cells.size(), widens the table: "cell, label, cell" gives walked 3 and two cells, so the row
    // is padded to 3.
    int walked = 0;
    const core::CSettingsGroup* child = row.GetFirstChildRef();
    // Leading children that are not cells are skipped without being counted.
    while (child && child->GetId() != "cell")
        child = child->GetNextSiblingRef();
    for (; child; child = child->GetNextSiblingRef()) {
        ++walked;
        if (child->GetId() != "cell")
            continue;
        Cell cell;
        cell.content.reset(new CWidget(Id(), 0, 0));
        // The insets are set before the load, so a cell's own "insets" read by the load replace
        // them.
        cell.content->SetInsets(m_CellInsets);
        const CWidgetLoad cellLoad(*cell.content, *child, templates);
        // Hidden after loading: the table draws the cell itself in DoDraw, in its own order.
        cell.content->AddFlags(FlagHidden);
        core::ReadSettingToFixedString(*child, "back_image", cell.backImage);
        if (cell.backImage.empty())
            cell.backImage = m_DefaultBackImage;
        cell.back.reset(new CImageWidget(cell.backImage, Id(), 0, 0));
        cell.back->AddFlags(FlagHidden);
        // SetCellBack sets these same flags again after every image change, since SetImage gives a
        // new image.
        cell.back->GetImage().SetFlags(cell.back->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                       graphics::CImage::FlagIntDest);
        // Flex 0 makes the cell's column count toward the fixed width; a column's flex is its
        // largest cell flex.
        cell.flex = child->GetValueAs<int>("flex");
        // The background is added before the content; both stay owned by the cell's Ptrs as well
        // as by the table.
        AddWidget(cell.back);
        AddWidget(cell.content);
        cells.push_back(cell);
    }
    m_Rows.push_back(std::move(cells));
    // Width and row count are kept in step with m_Rows by hand; RemoveRow and ClearTable adjust
    // them too.
    m_CellsCount.x = std::max(m_CellsCount.x, walked);
    ++m_CellsCount.y;
    // Every row as long as the widest: a row of fewer cells, or one that widens the table, would
    // otherwise leave holes that measuring, placing and drawing walk into.
    PadRows();
}

void CTableWidget::FitCells()
{
    const misc::Vector<float> size = GetPreferredSize();
    // SetSize, not just the stored size, so the column widths, cell sizes and scroll bar follow
    // the new size.
    SetSize(size.x, size.y);
}

void CTableWidget::ClearTable()
{
    // Focus is dropped only when the grid has cells, before their widgets are removed.
    if (m_CellsCount.x > 0 && m_CellsCount.y > 0)
        SetChildFocused(nullptr);
    for (const Row& row : m_Rows) {
        for (const Cell& cell : row) {
            if (cell.back)
                RemoveWidget(cell.back.get());
            if (cell.content)
                RemoveWidget(cell.content.get());
        }
    }
    m_Rows.clear();
    m_CellsCount = misc::Vector<int>(0, 0);
    // Column widths, row heights, the scroll bar and the stored rows are left as they are.
    m_SelectedRow = -1;
}

void CTableWidget::SetCellBack(Cell& cell, const String<char, 88>& texture)
{
    // Padded cells have no background and are skipped.
    if (!cell.back)
        return;
    cell.back->SetImage(texture);
    cell.back->GetImage().SetFlags(cell.back->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                   graphics::CImage::FlagIntDest);
}

void CTableWidget::SelectRow(int row)
{
    // Checked against m_CellsCount.y; row 0 can never be selected when the table has a title.
    if (row < 0 || row >= m_CellsCount.y || row == m_SelectedRow || (m_HasTitle && row == 0))
        return;
    // The previous row gets back each cell's own image; the bound check covers a selection index
    // left past the end.
    if (m_SelectedRow >= 0 && m_SelectedRow < static_cast<int>(m_Rows.size())) {
        for (Cell& cell : m_Rows[m_SelectedRow])
            SetCellBack(cell, cell.backImage);
    }
    m_SelectedRow = row;
    for (Cell& cell : m_Rows[row])
        SetCellBack(cell, m_SelectionBack);
    // Reported only after every cell of the new row shows the selection background.
    OnRowSelected();
}

void CTableWidget::OnRowSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("row_selected", this);
}

void CTableWidget::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return;
    for (const Cell& cell : m_Rows[row]) {
        if (cell.back)
            RemoveWidget(cell.back.get());
        if (cell.content)
            RemoveWidget(cell.content.get());
    }
    m_Rows.erase(m_Rows.begin() + row);
    --m_CellsCount.y;
    // Selection follows its row: with row 5 selected, removing row 2 makes it 4; removing row 5
    // itself clears it.
    if (m_SelectedRow == row)
        m_SelectedRow = -1;
    else if (m_SelectedRow > row)
        --m_SelectedRow;
    // The longest remaining row counts its cells up to the last one that is not padding.
    int columns = 0;
    for (const Row& cells : m_Rows) {
        // Only lengths above the best so far are tried. Rows [A, B, pad] and [C, pad, pad] give 2,
        // and every row is cut to 2 cells.
        for (int j = static_cast<int>(cells.size()); j > columns; --j) {
            if (cells[j - 1].content || cells[j - 1].back) {
                columns = j;
                break;
            }
        }
    }
    m_CellsCount.x = columns;
    for (Row& cells : m_Rows)
        cells.resize(columns);
    // Only offsets are redone; widths and heights stay those stored by the last SetSize.
    PlaceCells();
}

void CTableWidget::ReloadRow(unsigned index)
{
    // Ignored before any Load has stored templates, or for an index past the stored rows.
    if (index < m_StoredRows.size() && m_StoredTemplates)
        LoadRow(*m_StoredRows[index], *m_StoredTemplates);
}

float CTableWidget::RowsHeight(int n) const
{
    float sum = 0;
    // RowHeight gives 0 past the stored heights, so n larger than the known rows adds nothing.
    for (int i = 0; i < n; ++i)
        sum += RowHeight(i);
    return sum;
}

CTableWidget::Measures CTableWidget::Measure() const
{
    // The cells' preferred sizes run their widgets' handlers, which may change the rows: the walk
    // measures the rows it started with and skips the cells taken out of the table meanwhile
    // (removed with their row or the table cleared, or no longer the table's).
    const CChildWalk walk(*this, CChildWalk::Kind::Measure);
    const WalkedRows rows = RowsOfWalk(m_Rows);
    Measures m;
    // Widths and flexes have one entry per counted column; the inner loop also stops at that
    // count.
    m.widths.assign(m_CellsCount.x, 0.0f);
    m.flexes.assign(m_CellsCount.x, 0);
    m.heights.assign(rows.size(), 0.0f);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].size() && j < m.widths.size(); ++j) {
            const WalkedCell& cell = rows[i][j];
            misc::Vector<float> preferred;
            // A cell the walk no longer reaches, or without a layout box, measures as zero but its
            // flex still counts.
            if (cell.content && ReachesCell(walk, *cell.content)) {
                if (const LayoutBoxPtr box = cell.content->GetLayoutBox())
                    preferred = box->GetPreferredSize();
            }
            m.heights[i] = std::max(m.heights[i], preferred.y);
            m.widths[j] = std::max(m.widths[j], preferred.x);
            m.flexes[j] = std::max(m.flexes[j], cell.flex);
        }
    }
    // The flex sum covers every column, the fixed width only columns with flex 0.
    for (size_t j = 0; j < m.widths.size(); ++j) {
        m.flexSum += m.flexes[j];
        if (m.flexes[j] == 0)
            m.fixedWidth += m.widths[j];
    }
    return m;
}

misc::Vector<float> CTableWidget::GetPreferredSize() const
{
    const Measures m = Measure();
    float flexWidth = 0;
    for (size_t j = 0; j < m.widths.size(); ++j) {
        if (m.flexes[j] > 0)
            flexWidth = std::max(flexWidth, m.widths[j] * static_cast<float>(m.flexSum) / static_cast<float>(m.flexes[j]));
    }
    misc::Vector<float> size(m.fixedWidth + flexWidth, 0.0f);
    // The bar's width is added whenever a bar exists, hidden or not.
    if (m_Scroll)
        size.x += m_Scroll->GetSize().x;
    // When paged, only the first m_TableHeight rows count toward the height.
    const int shown = IsPaged() ? m_TableHeight : m_CellsCount.y;
    for (int i = 0; i < shown && i < static_cast<int>(m.heights.size()); ++i)
        size.y += m.heights[i];
    return size;
}

void CTableWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    float available = width;
    // Only an enabled bar takes width from the columns.
    if (IsActiveScroll())
        available -= m_Scroll->GetSize().x;
    Measures m = Measure();
    for (size_t j = 0; j < m.widths.size(); ++j) {
        if (m.flexes[j] > 0)
            m.widths[j] = (available - m.fixedWidth) * static_cast<float>(m.flexes[j]) / static_cast<float>(m.flexSum);
    }
    m_ColumnWidths = m.widths;
    m_RowHeights = m.heights;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        for (size_t j = 0; j < m_Rows[i].size(); ++j)
            m_Rows[i][j].size = misc::Vector<float>(ColumnWidth(j), RowHeight(i));
    }
    // Sizing a cell may run its widgets' handlers, which may change the rows.
    const CChildWalk walk(*this, CChildWalk::Kind::Resize);
    const WalkedRows rows = RowsOfWalk(m_Rows);
    for (const std::vector<WalkedCell>& row : rows) {
        for (const WalkedCell& cell : row) {
            for (CWidget* widget : {cell.content, cell.back}) {
                if (widget && ReachesCell(walk, *widget))
                    widget->SetSize(cell.size.x, cell.size.y);
            }
        }
    }
    // UpdateScroll ends by placing the cells at the new widths and heights.
    UpdateScroll();
}

void CTableWidget::PlaceCells()
{
    // Rows start above the top by the scroll value; y still adds the title's height, so row 1 sits
    // at h0 - v.
    const float v = m_Scroll ? m_Scroll->GetValue() : 0.0f;
    float y = -v;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        // A title row stays at the top whatever the scroll value.
        const float rowY = (m_HasTitle && i == 0) ? 0.0f : y;
        float x = 0;
        for (size_t j = 0; j < m_Rows[i].size(); ++j) {
            const Cell& cell = m_Rows[i][j];
            if (cell.content)
                cell.content->SetOffset(x, rowY);
            if (cell.back)
                cell.back->SetOffset(x, rowY);
            x += ColumnWidth(j);
        }
        y += RowHeight(i);
    }
}

void CTableWidget::UpdateScroll()
{
    // An empty grid leaves the bar and the cell offsets untouched.
    if (m_CellsCount.x <= 0 || m_CellsCount.y <= 0)
        return;
    if (m_Scroll) {
        if (IsPaged()) {
            const float title = m_HasTitle ? RowHeight(0) : 0.0f;
            const float total = RowsHeight(m_CellsCount.y) - title;
            // The title is left out of both ranges: ten rows of 20 with a title and table height 4
            // give total 180, page 60 and a wheel step of 12.
            const float page = RowsHeight(m_TableHeight) - title;
            m_Scroll->RemFlags(FlagHidden | FlagDisabled);
            m_Scroll->SetMaxValue(total);
            m_Scroll->SetPageSize(page);
            m_Scroll->SetMouseWheelK(page * 0.2f);
            // The bar sits on the right edge, below the title, for the rest of the height.
            m_Scroll->SetOffset(GetSize().x - m_Scroll->GetSize().x, title);
            m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y - title);
        } else {
            m_Scroll->SetMaxValue(0);
            m_Scroll->SetPageSize(0);
            // Hidden and disabled, so IsActiveScroll is false and SetSize gives the columns the
            // full width.
            m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        }
    }
    PlaceCells();
}

void CTableWidget::OnChildAction(const char* action, CWidget* sender)
{
    // The base handling runs first; then a moved bar shifts the cells.
    CWidget::OnChildAction(action, sender);
    if (m_Scroll && sender == m_Scroll.get() && strcasecmp(action, "value_changed") == 0)
        PlaceCells();
}

bool CTableWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    // Every cell under the point selects its row. The cells are found before the first report: the
    // parent's handlers may change the rows.
    if (m_EnableSelection) {
        // The title row is included here but SelectRow ignores it; repeated hits on one row report
        // once, as a selected row is ignored.
        for (const int row : RowsUnder(pos, false))
            SelectRow(row);
    }
    return CBaseWidget::OnMouseDown(pos, button, modifiers, broadcast);
}

bool CTableWidget::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // One report for every cell under the point, found before the first.
    for (std::size_t n = RowsUnder(pos, m_HasTitle).size(); n > 0; --n) {
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("table_double_click", this);
    }
    return CBaseWidget::OnDoubleClick(pos, modifiers, broadcast);
}

std::vector<int> CTableWidget::RowsUnder(const misc::Vector<int>& pos, bool skipTitle) const
{
    const float x = static_cast<float>(pos.x), y = static_cast<float>(pos.y);
    std::vector<int> rows;
    for (size_t i = skipTitle ? 1 : 0; i < m_Rows.size(); ++i) {
        for (const Cell& cell : m_Rows[i]) {
            // Only content shapes are tested, so padded cells never match.
            if (cell.content && cell.content->GetPoly().IsContains(x, y))
                rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

bool CTableWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    // The base handlers come first; unhandled wheels go to the bar, and the table then claims the
    // event.
    if (CBaseWidget::OnMouseWheel(pos, delta, modifiers, broadcast))
        return true;
    if (!m_Scroll)
        return false;
    m_Scroll->OnMouseWheel(pos, delta, modifiers, broadcast);
    return true;
}

void CTableWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The grid is emptied first; the templates are copied because ReloadRow may run after the
    // caller's settings change.
    ClearTable();
    m_StoredTemplates = std::make_unique<core::CSettingsGroup>();
    templates.CopyTo(*m_StoredTemplates);

    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "table_template");
    core::ReadSettingToFixedString(tmpl, "default_back_image", m_DefaultBackImage);
    m_CellInsets = ReadInsets(tmpl.GetNamedChild("cell_insets"));
    String<char, 88> lines;
    core::ReadSettingToFixedString(tmpl, "lines_image", lines);
    const graphics::CImage strip(lines);
    const misc::Vector<int> stripSize = strip.GetTextureSize();
    // The strip holds the pieces side by side in Piece order: a 300 px strip gives frames of 20,
    // piece k taking x = 20k+1 with width 18.
    const int frame = stripSize.x / PieceCount;
    for (int k = 0; k < PieceCount; ++k) {
        m_Lines[k] = strip;
        m_Lines[k].SetFlags(graphics::CImage::FlagIntDest);
        // Without a texture the pieces keep the whole, empty image.
        if (strip.GetTexture())
            m_Lines[k].SetSourceRect(misc::Rect<int>(k * frame + 1, 0, frame - 2, stripSize.y));
    }

    element.ReadValue("table_height", m_TableHeight);
    element.ReadValue("has_title", m_HasTitle);
    element.ReadValue("enable_selection", m_EnableSelection);
    core::ReadSettingToFixedString(element, "selection_back", m_SelectionBack);
    // The element's own selection background wins; the template's default only fills an empty one.
    if (m_SelectionBack.empty())
        core::ReadSettingToFixedString(tmpl, "default_selection_back", m_SelectionBack);

    // A reload makes a new bar; the earlier one goes rather than staying as a ghost.
    if (m_Scroll) {
        RemoveWidget(m_Scroll.get());
        m_Scroll.reset();
    }
    RemoveDeadWidgets();
    // A bar is made only when the template names a scroll template, and it starts hidden and
    // disabled until UpdateScroll finds the table paged.
    if (!tmpl.GetValue("scroll_template").empty()) {
        const graphics::CImage none;
        m_Scroll.reset(new CScrollWidget(none, none, none, none, true, Id(), 0, 0));
        const CWidgetLoad scrollLoad(*m_Scroll, tmpl, templates);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetButtonValue(35);
    }

    const core::CSettingsGroup& rows = element.GetNamedChild("rows");
    m_StoredRows.clear();
    const core::CSettingsGroup* row = rows.GetFirstChildRef();
    while (row && row->GetId() != "row")
        row = row->GetNextSiblingRef();
    for (; row; row = row->GetNextSiblingRef()) {
        if (row->GetId() != "row")
            continue;
        // Each row is stored before it is appended, so ReloadRow's index follows the order of the
        // "row" elements.
        m_StoredRows.push_back(std::make_unique<core::CSettingsGroup>());
        row->CopyTo(*m_StoredRows.back());
        AppendRow(*row, templates);
    }
    if (m_HasTitle && !m_Rows.empty()) {
        for (const Cell& cell : m_Rows.front()) {
            if (cell.content)
                cell.content->SetLayer(LayerAlwaysOnTop);
            if (cell.back)
                cell.back->SetLayer(LayerAlwaysOnTop);
        }
    }
    PadRows();
    // Sizing happens before the bar is placed and added, with the bar still disabled and so taking
    // no column width.
    FitCells();

    if (m_Scroll) {
        m_Scroll->SetValue(0);
        m_Scroll->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
        m_Scroll->SetOffset(GetSize().x - m_Scroll->GetSize().x, 0);
        m_Scroll->SetSize(0, GetSize().y);
        AddWidget(m_Scroll);
        UpdateScroll();
    }
    // The base load runs last, after the table has built its cells and bar.
    CWidget::Load(element, templates);
}

void CTableWidget::DrawPiece(graphics::CRenderer& renderer, int piece, float x, float y, float width,
                             float height) const
{
    m_Lines[piece].Draw(renderer, misc::Rect<float>(x, y, width, height));
}

void CTableWidget::DoDraw(graphics::CRenderer& renderer)
{
    CBaseWidget::DoDraw(renderer);
    const misc::Rect<short> source = m_Lines[PieceTopLeft].GetSourceRect();
    // The corner piece's source size serves as the line thickness: q across columns, r across
    // rows.
    const float q = static_cast<float>(source.width), r = static_cast<float>(source.height);
    float W = 0;
    for (int j = 0; j < m_CellsCount.x; ++j)
        W += ColumnWidth(j);
    const float R = RowsHeight(m_CellsCount.y);
    // B is the visible height: only the first m_TableHeight rows when paged, all rows otherwise.
    const float B = IsPaged() ? RowsHeight(m_TableHeight) : R;
    const float s = IsActiveScroll() ? -m_Scroll->GetValue() : 0.0f;
    // Drawing a cell may run its widgets' handlers, which may change the rows: the rows are drawn as
    // they were, without the cells taken out of the table meanwhile (removed, or cleared and marked
    // dead).
    const CChildWalk walk(*this, CChildWalk::Kind::Draw);
    const WalkedRows rows = RowsOfWalk(m_Rows);
    // The separators between columns and between rows, centred on the cells' edges.
    std::vector<float> xs, ys;
    float edge = 0;
    // Separators only between columns and rows, each centred on the shared edge: columns of 100
    // and 80 with q 4 give x = 98 and 178; row lines move with the scroll.
    for (int j = 0; j + 1 < m_CellsCount.x; ++j) {
        edge += ColumnWidth(j);
        xs.push_back(edge - q / 2);
    }
    edge = 0;
    for (int i = 0; i + 1 < m_CellsCount.y; ++i) {
        edge += RowHeight(i);
        ys.push_back(s - r / 2 + edge);
    }

    // The title gets its own frame only when the table scrolls.
    const bool titled = m_HasTitle && IsPaged();
    size_t firstRow = 0;
    if (titled) {
        const float h0 = RowHeight(0);
        // titled implies the table counts more rows than the positive table height, so there is a
        // first row.
        for (const WalkedCell& cell : rows[0])
            DrawCell(renderer, cell, walk);
        DrawPiece(renderer, PieceTopBorder, 0, 0, W, r);
        DrawPiece(renderer, PieceLeftBorder, 0, 0, q, B);
        DrawPiece(renderer, PieceRightBorder, W - q, 0, q, B);
        DrawPiece(renderer, PieceRowSeparator, 0, h0 - r / 2, W, r);
        for (float x : xs) {
            DrawPiece(renderer, PieceColumnSeparator, x, 0, q, h0);
            DrawPiece(renderer, PieceCrossing, x, h0 - r / 2, q, r);
        }
        DrawPiece(renderer, PieceLeftJunction, 0, h0 - r / 2, q, r);
        DrawPiece(renderer, PieceRightJunction, W - q, h0 - r / 2, q, r);
        // From here on, the rows and the whole grid are clipped to the band below the title, so
        // scrolled rows cannot cover the title frame drawn above.
        renderer.PushState();
        misc::Poly<4> clip;
        clip.points[0] = misc::Vector<float>(0, h0);
        clip.points[1] = misc::Vector<float>(W, h0);
        clip.points[2] = misc::Vector<float>(W, B);
        clip.points[3] = misc::Vector<float>(0, B);
        renderer.SetClipPoly(clip);
        firstRow = 1;
    }
    // Rows go bottom to top, so an upper row draws over the one below it.
    for (size_t i = rows.size(); i-- > firstRow;) {
        for (const WalkedCell& cell : rows[i])
            DrawCell(renderer, cell, walk);
    }
    // Separators first, then crossings, borders, junctions and corners, each later piece covering
    // the joins of the earlier ones.
    for (float y : ys)
        DrawPiece(renderer, PieceRowSeparator, 0, y, W, r);
    for (float x : xs)
        DrawPiece(renderer, PieceColumnSeparator, x, s, q, R);
    for (float y : ys) {
        for (float x : xs)
            DrawPiece(renderer, PieceCrossing, x, y, q, r);
    }
    DrawPiece(renderer, PieceTopBorder, 0, 0, W, r);
    DrawPiece(renderer, PieceBottomBorder, 0, B - r, W, r);
    DrawPiece(renderer, PieceLeftBorder, 0, 0, q, B);
    DrawPiece(renderer, PieceRightBorder, W - q, 0, q, B);
    for (float x : xs) {
        DrawPiece(renderer, PieceTopJunction, x, 0, q, r);
        DrawPiece(renderer, PieceBottomJunction, x, B - r, q, r);
    }
    for (float y : ys) {
        DrawPiece(renderer, PieceLeftJunction, 0, y, q, r);
        DrawPiece(renderer, PieceRightJunction, W - q, y, q, r);
    }
    DrawPiece(renderer, PieceTopLeft, 0, 0, q, r);
    DrawPiece(renderer, PieceTopRight, W - q, 0, q, r);
    DrawPiece(renderer, PieceBottomRight, W - q, B - r, q, r);
    DrawPiece(renderer, PieceBottomLeft, 0, B - r, q, r);
    // Pops the state pushed for the title clip only when it was pushed.
    if (titled)
        renderer.PopState();
}

} // namespace zq::gui
