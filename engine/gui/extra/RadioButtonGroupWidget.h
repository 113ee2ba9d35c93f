#pragma once

#include "engine/gui/Widget.h"
#include "engine/gui/extra/CheckboxWidget.h"

#include <vector>

namespace zq::gui {

// Check boxes of which at most one is checked, laid out in columns. A click on an unchecked button
// checks it alone and reports "change_checked"; the buttons' own reports stop at the group.
class CRadioButtonGroupWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CRadioButtonGroupWidget>;

    explicit CRadioButtonGroupWidget(const Id& id = Id(), unsigned layer = LayerTop, int broadcastMask = 0);
    ~CRadioButtonGroupWidget() override;

    // The first checked button, -1 when none.
    int GetChecked() const;
    // Unchecks all, then checks and reports the button at index when there is one.
    void Check(int index);
    virtual void OnChangeChecked();
    const std::vector<CCheckboxWidget::Ptr>& GetButtons() const { return m_Buttons; }
    int GetColumnsCount() const { return m_ColumnsCount; }

    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    void ArrangeButtons();

    std::vector<CCheckboxWidget::Ptr> m_Buttons;
    int m_ColumnsCount = 1;
};

} // namespace zq::gui
