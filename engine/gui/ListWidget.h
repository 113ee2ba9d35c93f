#pragma once

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Insets.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/Widget.h"
#include "engine/misc/EnumRange.h"

#include <string>
#include <vector>

namespace zq::graphics {
class CFont;
}

namespace zq::gui {

// A vertical list of one-line texts over a nine-slice background, with an optional scroll bar on
// the right (its value counts lines), a hover colour and a filled highlight behind the selected
// line. A click selects the line under the pointer and reports "line_selected". The line labels are
// not children: the list places and draws them itself, clipped to its inner rectangle.
class CListWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CListWidget>;

    enum ListColors : int32_t {
        ListColorTextNormal = 0,
        ListColorTextSelected = 1,
        ListColorTextOver = 2,
        ListColorSelection = 3,
    };
    friend constexpr misc::EnumRange EnumRangeOf(ListColors)
    {
        return misc::EnumRun(ListColorTextNormal, ListColorSelection);
    }

    CListWidget(const graphics::CImage& background, const CScrollWidget::Ptr& scroll, graphics::CFont* font,
                const Id& id, unsigned layer, int broadcastMask);
    ~CListWidget() override;

    // Nothing without a font.
    void AddLine(const std::wstring& text);
    void RemoveLine(unsigned n);
    // The selected index is kept.
    void ClearLines();
    unsigned EnumLines() const { return static_cast<unsigned>(m_Lines.size()); }
    // Empty for an index out of range.
    std::wstring GetLine(unsigned n) const;
    void SetLine(unsigned n, const std::wstring& text);
    // -1 when no line has the text.
    int FindLine(const std::wstring& text) const;
    // An index past the end is ignored; a negative one clears the selection.
    void SelectLine(int n, bool notify);
    int GetSelectedLine() const { return m_SelectedLine; }
    int GetHoverLine() const { return m_HoverLine; }
    void SetListColors(ListColors slot, const graphics::Color& color);
    const graphics::Color& GetListColor(ListColors slot) const { return m_Colors[slot & 3]; }
    void SetLineJustifications(JustificationH h, JustificationV v);
    // Visible lines for the preferred size; below 1 means 5.
    void SetListHeight(int lines) { m_ListHeight = lines < 1 ? 5 : lines; }
    int GetListHeight() const { return m_ListHeight; }
    // The height that shows n lines; 0 without a font.
    float CalcHeightToFitLines(unsigned n) const;
    float GetScrollWidth() const;
    float GetLineHeight() const;
    graphics::CFont* GetFont() const { return m_Font; }
    CScrollWidget::Ptr GetScroll() const { return m_Scroll; }
    CImageWidget::Ptr GetBackground() const { return m_Background; }
    CLabelWidget::Ptr GetLineLabel(unsigned n) const { return n < m_Lines.size() ? m_Lines[n] : CLabelWidget::Ptr(); }

    // Reports "line_selected"; scripts may call or override it.
    virtual void OnLineSelected();

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void UpdateLines();
    void UpdateLinesPos();
    void UpdateLineColors();
    // The line drawn under the point, -1 for none.
    int LineAt(const misc::Vector<int>& pos) const;
    bool IsScrollShown() const;

    CScrollWidget::Ptr m_Scroll;
    CImageWidget::Ptr m_Background;
    graphics::CFont* m_Font; // not owned: fonts live in the font manager
    std::vector<CLabelWidget::Ptr> m_Lines;
    graphics::Color m_Colors[4];
    int m_ListHeight = 5;
    JustificationH m_LineJustH = JustifyCenterH;
    JustificationV m_LineJustV = JustifyCenterV;
    int m_SelectedLine = -1;
    int m_HoverLine = -1;
    float m_ScrollOffset = 0;
    String<char, 88> m_SoundOnSelect;
    Insets<float> m_LabelInsets;
};

} // namespace zq::gui
