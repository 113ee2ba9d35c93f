/*
 * Makes a timeline button that works as a latch. A press that the base button accepts and leaves
 * in the pressed state records the key modifiers and selects the button, which tells the parent
 * "selected". Releases are swallowed, so only SetSelected changes the picture back.
 */
#include "engine/gui/extra/TimeLineSelectable.h"

namespace zq::gui {

CTimeLineWidget::CSelectable::CSelectable(const graphics::CImage& image, const Id& id)
    : CButtonWidget(image, CLabelWidget::Ptr(), id, 0, 0)
{
}

CTimeLineWidget::CSelectable::~CSelectable() = default;

void CTimeLineWidget::CSelectable::SetSelected(bool selected, bool notify)
{
    m_Selected = selected;
    ChangeState(GetButtonStateInt(), selected ? StatePressed : StateNormal);
    if (selected && notify)
        OnSelected();
}

void CTimeLineWidget::CSelectable::OnSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selected", this);
}

bool CTimeLineWidget::CSelectable::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers,
                                               bool broadcast)
{
    const bool taken = CButtonWidget::OnMouseDown(pos, button, modifiers, broadcast);
    if (taken && GetButtonState() == StatePressed) {
        // The modifiers are stored before SetSelected, because the parent's "selected" handler
        // runs inside that call and may read them through GetPressModifiers.
        m_PressModifiers = static_cast<int>(modifiers);
        SetSelected(true, true);
    }
    return taken;
}

bool CTimeLineWidget::CSelectable::OnMouseUp(const misc::Vector<int>&, int, unsigned, bool)
{
    // Swallowed: the button keeps its pressed look while selected and never reports "pressed".
    return true;
}

} // namespace zq::gui
