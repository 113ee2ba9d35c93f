/*
 * A tab container that pairs each tab button with a content widget in m_Panels, in load order.
 * Loading clears earlier panels and builds one button and one content per "tab" child. It then
 * lays the buttons along the top or left edge, sizes every content alike, puts a background
 * picture behind the contents and selects the configured panel. SelectPanel shows and enables one
 * content, hides and disables the previous one, and lifts the chosen button to the top layer.
 * "pressed" reports from the buttons drive that selection.
 */
#include "engine/gui/extra/TabWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/WidgetLoad.h"

#include <algorithm>
#include <strings.h>

namespace zq::gui {

CTabWidget::CTabWidget(const Id& id, unsigned layer, int broadcastMask) : CWidget(id, layer, broadcastMask) {}

CTabWidget::~CTabWidget() = default;

CWidget* CTabWidget::GetPanelContent(int index) const
{
    return InRange(index) ? m_Panels[index].second.get() : nullptr;
}

CWidget* CTabWidget::GetPanelContent(const Id& id) const
{
    const int index = GetPanelIndex(id);
    // Returns null when no content has that id.
    return index < 0 ? nullptr : m_Panels[index].second.get();
}

CButtonWidget* CTabWidget::GetPanelButton(int index) const
{
    return InRange(index) ? m_Panels[index].first.get() : nullptr;
}

int CTabWidget::GetPanelIndex(const Id& id) const
{
    for (size_t i = 0; i < m_Panels.size(); ++i) {
        // A panel is found by its content's id, not its button's, and the first match wins.
        if (m_Panels[i].second->GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

void CTabWidget::SelectPanel(int index)
{
    // Reselecting the shown panel does nothing and sends no report.
    if (!InRange(index) || index == m_Selected)
        return;
    const Panel& shown = m_Panels[index];
    shown.second->RemFlags(FlagHidden | FlagDisabled);
    // The chosen button is disabled, so it cannot be pressed again while its panel is shown.
    shown.first->DisableButton(true);
    shown.first->SetLayer(LayerAlwaysOnTop);
    if (InRange(m_Selected)) {
        const Panel& old = m_Panels[m_Selected];
        old.second->AddFlags(FlagHidden | FlagDisabled);
        old.first->DisableButton(false);
        // The old button returns to its load layer. Panel i was loaded on the tab count plus 2
        // minus i, and this gives the same value when that count equals the number of panels.
        old.first->SetLayer(static_cast<unsigned>(m_Panels.size()) - m_Selected + 2);
    }
    m_Selected = index;
    OnPanelSelected();
}

void CTabWidget::OnPanelSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("panel_selected", this);
}

misc::Vector<float> CTabWidget::GetPreferredSize() const
{
    if (m_Panels.empty())
        return misc::Vector<float>(0, 0);
    // After ArrangePanels every content has the same size, so the last panel stands for all of
    // them.
    const misc::Vector<float> content = m_Panels.back().second->GetSize();
    const misc::Vector<float> tab = m_Panels.back().first->GetSize();
    if (m_AlignmentLeft)
        return misc::Vector<float>(content.x + tab.x, content.y);
    return misc::Vector<float>(content.x, content.y + tab.y);
}

void CTabWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // The action is matched without regard to case; any other action stops once the base class has
    // seen it.
    if (strcasecmp(action, "pressed") != 0)
        return;
    for (size_t i = 0; i < m_Panels.size(); ++i) {
        if (m_Panels[i].first.get() == sender) {
            SelectPanel(static_cast<int>(i));
            return;
        }
    }
}

void CTabWidget::ArrangePanels()
{
    const misc::Vector<float> back = m_Back ? m_Back->GetSize() : misc::Vector<float>(0, 0);
    const CButtonWidget& last = *m_Panels.back().first;
    misc::Vector<float> size;
    if (m_AlignmentLeft) {
        // With tabs on the left, the width starts from the background's width less the bottom
        // offset, and the height must reach past the last tab plus the right offset. With tabs
        // across the top, the two roles swap.
        size.x = back.x - m_TabOffsetBottom;
        size.y = std::max(back.y, last.GetOffset().y + last.GetSize().y + m_TabOffsetRight);
    } else {
        size.x = std::max(back.x, last.GetOffset().x + last.GetSize().x + m_TabOffsetRight);
        size.y = back.y - m_TabOffsetBottom;
    }
    for (const Panel& panel : m_Panels) {
        panel.second->UpdateLayout();
        // The common size then grows to fit the largest content after its layout, and every
        // content is set to that size.
        size.x = std::max(size.x, panel.second->GetSize().x);
        size.y = std::max(size.y, panel.second->GetSize().y);
    }
    for (const Panel& panel : m_Panels) {
        panel.second->SetSize(size.x, size.y);
        panel.second->UpdateLayoutOffsets();
    }
}

void CTabWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "tab_template");
    const Insets<float> tabInsets = ReadInsets(tmpl.GetNamedChild("tab_insets"));
    tmpl.ReadValue("tab_offset_left", m_TabOffsetLeft);
    tmpl.ReadValue("tab_offset_right", m_TabOffsetRight);
    tmpl.ReadValue("tab_offset_bottom", m_TabOffsetBottom);
    const float tabSpace = tmpl.GetValueAs<float>("tab_space");
    tmpl.ReadValue("alignment_left", m_AlignmentLeft);
    String<char, 88> backImage;
    core::ReadSettingToFixedString(tmpl, "back_image", backImage);

    // A reload starts from no panels, so earlier tabs do not stay behind as ghosts.
    for (const Panel& panel : m_Panels) {
        RemoveWidget(panel.first.get());
        RemoveWidget(panel.second.get());
    }
    if (m_Back)
        RemoveWidget(m_Back.get());
    RemoveDeadWidgets();
    m_Panels.clear();
    m_Back.reset();
    m_Selected = -1;

    const core::CSettingsGroup& tabs = element.GetNamedChild("tabs");
    // Buttons get falling layers starting from the counted tabs plus 2. A count of 3 puts the
    // first tab on 5 and the last on 3, so earlier tabs lie over later ones.
    unsigned layer = tabs.EnumChildren("tab") + 2;
    float along = m_TabOffsetLeft;
    for (const core::CSettingsGroup* tab = tabs.GetFirstChildRef(); tab; tab = tab->GetNextSiblingRef()) {
        if (tab->GetId() != "tab")
            continue;
        CButtonWidget::Ptr button(new CButtonWidget(graphics::CImage(), CLabelWidget::Ptr(), Id(), layer--, 0));
        const CWidgetLoad buttonLoad(*button, tmpl, templates);
        button->SetAnchors(AnchorLeft | AnchorTop);
        std::wstring caption;
        tab->ReadValue("caption", caption);
        button->SetText(caption);
        const misc::Vector<float> preferred = button->GetPreferredSize();
        button->SetSize(preferred.x, preferred.y);
        if (m_AlignmentLeft) {
            button->SetOffset(0, along);
            // Each step goes back by tab_space so neighbouring tabs overlap. An offset of 10,
            // 80-wide tabs and a space of 5 give offsets 10, 85 and 160.
            along += button->GetSize().y - tabSpace;
        } else {
            button->SetOffset(along, 0);
            along += button->GetSize().x - tabSpace;
        }

        CWidget::Ptr content(new CWidget(Id(), 0, 0));
        // Each content loads from its own tab entry, while each button loads from the template.
        const CWidgetLoad contentLoad(*content, *tab, templates);
        content->SetInsets(tabInsets);
        if (m_AlignmentLeft)
            content->SetOffset(button->GetSize().x, 0);
        else
            content->SetOffset(0, button->GetSize().y);
        // Contents sit on layer 2, under every button and over the background on layer 1.
        content->SetLayer(2);
        m_Panels.emplace_back(button, content);
    }
    if (m_AlignmentLeft && !m_Panels.empty()) {
        // With tabs on the left, every button takes the widest one's width and every content moves
        // to the right of it.
        float widest = 0;
        for (const Panel& panel : m_Panels)
            widest = std::max(widest, panel.first->GetSize().x);
        for (const Panel& panel : m_Panels) {
            panel.first->SetSize(widest, panel.first->GetSize().y);
            panel.second->SetOffset(widest, 0);
        }
    }
    // Without tabs there is no background, no size change and no selection, and the common
    // settings are not read.
    if (m_Panels.empty())
        return;

    m_Back.reset(new CImageWidget(backImage, Id(), 0, 0));
    for (const Panel& panel : m_Panels) {
        panel.second->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
        AddWidget(panel.first);
    }
    ArrangePanels();
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);

    m_Back->SetLayer(1);
    m_Back->GetImage().SetFlags(m_Back->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                graphics::CImage::FlagIntDest);
    m_Back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    const misc::Vector<float> contentAt = m_Panels.back().second->GetOffset();
    const misc::Vector<float> size = GetSize();
    if (m_AlignmentLeft) {
        // The background starts tab_offset_bottom before the contents' edge and covers the rest of
        // the widget, so it reaches under the buttons by that amount.
        m_Back->SetOffset(contentAt.x - m_TabOffsetBottom, 0);
        m_Back->SetSize(size.x - contentAt.x + m_TabOffsetBottom, size.y);
    } else {
        m_Back->SetOffset(0, contentAt.y - m_TabOffsetBottom);
        m_Back->SetSize(size.x, size.y - contentAt.y + m_TabOffsetBottom);
    }
    AddWidget(m_Back);
    for (const Panel& panel : m_Panels) {
        // Every content starts hidden and disabled, so an out-of-range "selected" value leaves no
        // panel shown.
        panel.second->AddFlags(FlagHidden | FlagDisabled);
        AddWidget(panel.second);
    }
    // m_Selected is -1 at this point, so any valid index is shown and reported.
    SelectPanel(element.GetValueAs<int>("selected"));
    CWidget::Load(element, templates);
}

} // namespace zq::gui
