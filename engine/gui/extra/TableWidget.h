#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/Widget.h"

#include <memory>
#include <vector>

namespace zq::core {
class CSettingsGroup;
}

namespace zq::gui {

class CChildWalk;

// A grid of cells declared in XML, each a content widget over a background, with grid lines cut
// from one strip of fifteen pieces. Row 0 may be a title row that stays while the others scroll
// under a vertical bar; clicks may select rows ("row_selected"), double clicks report
// "table_double_click". The template's "cell_insets" pad every cell (a cell's own "insets" take their
// place). The cells' widgets are hidden children: routed input reaches them, but the table draws
// them itself.
class CTableWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CTableWidget>;

    struct Cell {
        CWidget::Ptr content;
        CImageWidget::Ptr back;
        int flex = 0;
        String<char, 88> backImage;
        misc::Vector<float> size;
    };
    using Row = std::vector<Cell>;

    // The pieces of the line strip, in its order.
    enum Piece : int {
        PieceTopLeft,
        PieceTopRight,
        PieceBottomLeft,
        PieceBottomRight,
        PieceLeftJunction,
        PieceTopJunction,
        PieceRightJunction,
        PieceBottomJunction,
        PieceCrossing,
        PieceTopBorder,
        PieceBottomBorder,
        PieceLeftBorder,
        PieceRightBorder,
        PieceRowSeparator,
        PieceColumnSeparator,
        PieceCount
    };

    explicit CTableWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CTableWidget() override;

    // Null outside the grid and for an empty cell.
    CWidget* GetCell(int row, int column);
    const CWidget* GetCell(int row, int column) const;
    // (columns, rows).
    misc::Vector<int> GetCellsCount() const { return m_CellsCount; }
    // Appends a row of the element's "cell" children. Every row is kept as long as the widest, padded
    // with empty cells, so the grid has no holes. A load of the table, refused (logged) while the table
    // loads: a cell's Load handler may not add rows under the load in progress.
    void LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    void FitCells();
    // Empties the grid; sizes, the scroll bar and the stored rows stay.
    void ClearTable();
    // Out of range, the selected row or a title row are ignored.
    void SelectRow(int row);
    int GetSelectedRow() const { return m_SelectedRow; }
    // Reports "row_selected" to the parent.
    virtual void OnRowSelected();
    void RemoveRow(int row);
    // Appends again the stored copy of the index-th row of the last Load.
    void ReloadRow(unsigned index);

    const CScrollWidget::Ptr& GetScroll() const { return m_Scroll; }
    const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
    const std::vector<float>& GetRowHeights() const { return m_RowHeights; }
    const Row& GetRow(int row) const { return m_Rows.at(row); }
    const graphics::CImage& GetLinePiece(int piece) const { return m_Lines[piece]; }
    int GetTableHeight() const { return m_TableHeight; }
    bool HasTitle() const { return m_HasTitle; }

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    struct Measures {
        std::vector<float> widths, heights;
        std::vector<int> flexes;
        int flexSum = 0;
        float fixedWidth = 0;
    };
    Measures Measure() const;
    // The row of every cell under the point, in the table's order (the title row left out when
    // skipTitle).
    std::vector<int> RowsUnder(const misc::Vector<int>& pos, bool skipTitle) const;
    // LoadRow's work, inside a load of the table.
    void AppendRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    void PlaceCells();
    void UpdateScroll();
    void PadRows();
    // Whether only the first rows show, the rest under the scroll bar.
    bool IsPaged() const { return m_TableHeight > 0 && m_TableHeight < m_CellsCount.y; }
    float RowHeight(size_t i) const { return i < m_RowHeights.size() ? m_RowHeights[i] : 0.0f; }
    float ColumnWidth(size_t j) const { return j < m_ColumnWidths.size() ? m_ColumnWidths[j] : 0.0f; }
    // The sum of the first n rows' heights.
    float RowsHeight(int n) const;
    void SetCellBack(Cell& cell, const String<char, 88>& texture);
    void DrawPiece(graphics::CRenderer& renderer, int piece, float x, float y, float width, float height) const;
    bool IsActiveScroll() const { return m_Scroll && !(m_Scroll->GetFlags() & FlagDisabled); }

    std::vector<Row> m_Rows;
    String<char, 88> m_DefaultBackImage;
    // Space kept around every cell's content, from the template: the grid lines lie on the cell
    // edges and would cover the content's first letters.
    Insets<float> m_CellInsets;
    misc::Vector<int> m_CellsCount{0, 0};
    std::vector<float> m_ColumnWidths;
    std::vector<float> m_RowHeights;
    int m_TableHeight = 0;
    CScrollWidget::Ptr m_Scroll;
    bool m_HasTitle = false;
    bool m_EnableSelection = false;
    String<char, 88> m_SelectionBack;
    int m_SelectedRow = -1;
    graphics::CImage m_Lines[PieceCount];
    std::vector<std::unique_ptr<core::CSettingsGroup>> m_StoredRows;
    // A copy of the templates group of the last Load, for ReloadRow: the settings it came from may be
    // reloaded or gone by then.
    std::unique_ptr<core::CSettingsGroup> m_StoredTemplates;
};

} // namespace zq::gui
