#pragma once

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/Widget.h"

#include <string>
#include <vector>

namespace zq::gui {

// The drop-down selector: a label showing the chosen line over a background, an opener button on
// its right and a list that opens below them. Opening reports "list_showed"; choosing a line closes
// the list, shows the line and reports "line_selected". It sees every press by broadcast, so a press
// anywhere outside closes the list. While the list is open the combo box stands in front of the other
// children of its window, so the list is drawn over them and takes the clicks there. The label,
// button and background come from Load; until then the combo box holds only its list and does
// nothing else (with a log line).
class CComboBoxWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CComboBoxWidget>;

    CComboBoxWidget(const Id& id, unsigned layer, int broadcastMask);
    ~CComboBoxWidget() override;

    unsigned EnumLines() const { return m_List->EnumLines(); }
    void AddLine(const std::wstring& text) { m_List->AddLine(text); }
    std::wstring GetLine(unsigned n) const { return m_List->GetLine(n); }
    int FindLine(const std::wstring& text) const { return m_List->FindLine(text); }
    // The shown text is not refreshed.
    void SetLine(unsigned n, const std::wstring& text) { m_List->SetLine(n, text); }
    void RemoveLine(unsigned n) { m_List->RemoveLine(n); }
    int GetSelectedLine() const { return m_List->GetSelectedLine(); }
    // The list's selection index stays; the shown text empties and is reported.
    void ClearLines();
    // With notify the choice is reported as a click would; without, the list just closes on it.
    void SelectLine(int n, bool notify);
    // Shows the text and reports "line_selected".
    void SetShownText(const std::wstring& text);
    std::wstring GetShownText() const;
    void ShowList(bool show);
    bool IsListShown() const;
    CListWidget::Ptr GetList() const { return m_List; }
    CButtonWidget::Ptr GetButton() const { return m_Button; }
    CLabelWidget::Ptr GetLabel() const { return m_Label; }

    // Reports "line_selected"; scripts may call or override it.
    virtual void OnLineSelected();

    // The height is the button's, plus the list's while it is open.
    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // False, with a log line once, before Load has built the children.
    bool IsBuilt(const char* operation) const;
    bool Contains(const CWidget::Ptr& child, const misc::Vector<int>& pos) const;
    // The combo box, and each container between it and its window, goes in front of its siblings;
    // closing puts each back where it stood.
    void RaiseToFront();
    void ReturnToPlace();

    // A widget moved to the front: its layer and the sibling it stood directly in front of (null
    // when it was the last). The widget is the combo box or a container of it, so it is not held.
    struct RaisedPlace {
        CWidget* widget;
        unsigned layer;
        CWidget::Ptr behind;
    };

    CLabelWidget::Ptr m_Label;
    CButtonWidget::Ptr m_Button;
    CImageWidget::Ptr m_Back;
    CListWidget::Ptr m_List;
    String<char, 88> m_SoundOnOpen;
    String<char, 88> m_SoundOnSelect;
    mutable bool m_ToldUnbuilt = false;
    std::vector<RaisedPlace> m_Raised;
};

} // namespace zq::gui
