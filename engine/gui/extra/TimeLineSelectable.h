#pragma once

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"

namespace zq::gui {

// A button of the timeline that stays down while selected: a press selects it (the bar or the
// timeline decides what else happens), a release does nothing, so it never reports "pressed".
class CTimeLineWidget::CSelectable : public CButtonWidget {
public:
    CSelectable(const graphics::CImage& image, const Id& id);
    ~CSelectable() override;

    // Shows the pressed picture when selected, the normal one when not; with selected and notify
    // the parent hears "selected".
    void SetSelected(bool selected, bool notify);
    bool IsSelected() const { return m_Selected; }
    // The key modifiers of the press that selected it.
    int GetPressModifiers() const { return m_PressModifiers; }

    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

    virtual void OnSelected();

private:
    bool m_Selected = false;
    int m_PressModifiers = 0;
};

} // namespace zq::gui
