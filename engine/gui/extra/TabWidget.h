#pragma once

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"

#include <utility>
#include <vector>

namespace zq::gui {

// Tabs: a strip of tab buttons along the top (or down the left side), a background behind the
// content area and one content panel per tab, of which one is shown. Pressing a tab shows its panel
// and reports "panel_selected"; the shown panel's tab is disabled and drawn on top.
class CTabWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CTabWidget>;
    using Panel = std::pair<CButtonWidget::Ptr, CWidget::Ptr>;

    explicit CTabWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CTabWidget() override;

    unsigned EnumPanels() const { return static_cast<unsigned>(m_Panels.size()); }
    // An index out of range or already selected is ignored.
    void SelectPanel(int index);
    int GetSelectedPanel() const { return m_Selected; }
    // Null when out of range.
    CWidget* GetPanelContent(int index) const;
    // The first content with the id, null when none.
    CWidget* GetPanelContent(const Id& id) const;
    CButtonWidget* GetPanelButton(int index) const;
    // -1 when no content has the id.
    int GetPanelIndex(const Id& id) const;
    const CImageWidget::Ptr& GetBack() const { return m_Back; }
    bool IsAlignmentLeft() const { return m_AlignmentLeft; }

    // Reports "panel_selected" to the parent.
    virtual void OnPanelSelected();

    // The last panel's content and tab: the size the widget needs.
    misc::Vector<float> GetPreferredSize() const override;
    // A tab's "pressed" goes up to the parent too, then selects the tab's panel.
    void OnChildAction(const char* action, CWidget* sender) override;

protected:
    // The look from "tab_template"; the panels from the "tab" elements of the named child "tabs".
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Gives every content one common size: the base area, grown to the largest content layout.
    void ArrangePanels();
    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(m_Panels.size()); }

    CImageWidget::Ptr m_Back;
    std::vector<Panel> m_Panels;
    int m_Selected = -1;
    float m_TabOffsetLeft = 0;
    float m_TabOffsetRight = 0;
    float m_TabOffsetBottom = 0;
    bool m_AlignmentLeft = false;
};

} // namespace zq::gui
