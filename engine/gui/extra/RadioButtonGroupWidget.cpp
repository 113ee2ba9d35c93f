/*
 * Keeps an ordered list of check boxes, owned as children, and treats them as a radio group. Check
 * unchecks every button, then checks at most one and reports it to the parent. A press is
 * hit-tested against each button in list order. Loading rebuilds the list from the "buttons"
 * children, unchecks them all and lays them out in columns.
 */
#include "engine/gui/extra/RadioButtonGroupWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/AddressWalk.h"

#include <algorithm>

namespace zq::gui {

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const Id& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask)
{
}

CRadioButtonGroupWidget::~CRadioButtonGroupWidget() = default;

int CRadioButtonGroupWidget::GetChecked() const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        // The index is the button's place in the list, which is also its load order.
        if (m_Buttons[i]->IsChecked())
            return static_cast<int>(i);
    }
    return -1;
}

void CRadioButtonGroupWidget::Check(int index)
{
    // Each button reports as it is unchecked, to whatever parent it has now, whose handler may load
    // the group again: the walk goes over the buttons it started with, passing over those the group
    // let go of meanwhile.
    const auto isStillIn = [this](CCheckboxWidget* button) {
        return std::find(m_Buttons.begin(), m_Buttons.end(), button) != m_Buttons.end();
    };
    misc::WalkByAddress(m_Buttons, isStillIn, [](CCheckboxWidget* button) { button->Check(false, true); });
    // An out-of-range index, -1 included, leaves every button unchecked and reports nothing.
    if (index < 0 || index >= static_cast<int>(m_Buttons.size()))
        return;
    m_Buttons[index]->Check(true, true);
    OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("change_checked", this);
}

void CRadioButtonGroupWidget::OnChildAction(const char* action, CWidget* sender)
{
    (void)action;
    (void)sender;
}

misc::Vector<float> CRadioButtonGroupWidget::GetPreferredSize() const
{
    misc::Vector<float> size;
    for (const CCheckboxWidget::Ptr& button : m_Buttons) {
        // The size reaches the furthest right and bottom edges of the buttons, measured from the
        // group's origin.
        size.x = std::max(size.x, button->GetOffset().x + button->GetSize().x);
        size.y = std::max(size.y, button->GetOffset().y + button->GetSize().y);
    }
    return size;
}

void CRadioButtonGroupWidget::ArrangeButtons()
{
    const int count = static_cast<int>(m_Buttons.size());
    // Buttons per column is the count divided by the columns, rounded up. Five buttons in two
    // columns gives 3, so the columns hold 3 and 2.
    const int perColumn = count / m_ColumnsCount + (count % m_ColumnsCount ? 1 : 0);
    float x = 0, y = 0, columnWidth = 0;
    int inColumn = 0;
    for (const CCheckboxWidget::Ptr& button : m_Buttons) {
        button->SetOffset(x, y);
        y += button->GetSize().y;
        columnWidth = std::max(columnWidth, button->GetSize().x);
        if (++inColumn == perColumn) {
            // The next column starts 10 past the widest button of the column just filled.
            x += columnWidth + 10;
            y = 0;
            columnWidth = 0;
            inColumn = 0;
        }
    }
    const misc::Vector<float> size = GetPreferredSize();
    SetSize(size.x, size.y);
}

bool CRadioButtonGroupWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers,
                                          bool broadcast)
{
    // Not routed to the buttons: inside a group a click never unchecks, and sounds nothing.
    (void)button;
    (void)modifiers;
    (void)broadcast;
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        const CCheckboxWidget::Ptr& b = m_Buttons[i];
        if (!b->GetPoly().IsContains(static_cast<float>(pos.x), static_cast<float>(pos.y)))
            continue;
        // A press on the button that is already checked is left unhandled.
        if (b->IsChecked())
            return false;
        Check(static_cast<int>(i));
        return true;
    }
    return false;
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& buttons = element.GetChild("buttons");
    // Fewer than one column would put every button into one endless column; one column is meant.
    m_ColumnsCount = std::max(1, element.GetValueAs<int>("columns_count"));
    // Old buttons leave the child list before the list is cleared, so a reload does not keep them.
    for (const CCheckboxWidget::Ptr& button : m_Buttons)
        RemoveWidget(button.get());
    RemoveDeadWidgets();
    m_Buttons.clear();
    for (const core::CSettingsGroup* child = buttons.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        CCheckboxWidget::Ptr button(
            new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::wstring(), Id(), 0, 0));
        // Every button is loaded from the group's own element and templates; only its caption
        // comes from its child entry.
        const CWidgetLoad load(*button, element, templates);
        std::wstring caption;
        child->ReadValue("caption", caption);
        button->SetText(caption);
        button->SetCheckTime(5);
        AddWidget(button);
        m_Buttons.push_back(button);
    }
    // All buttons start unchecked, so GetChecked returns -1 right after a load.
    for (const CCheckboxWidget::Ptr& button : m_Buttons)
        button->Check(false, true);
    ArrangeButtons();
    // The common settings are read after the buttons are arranged and the group is sized.
    CWidget::Load(element, templates);
}

} // namespace zq::gui
