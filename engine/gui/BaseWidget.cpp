#include "engine/gui/BaseWidget.h"

namespace zq::gui {

void CBaseWidget::SetFlags(unsigned flags)
{
    const unsigned changed = flags ^ m_Flags;
    if (changed & FlagHidden)
        OnHiddenChanged((flags & FlagHidden) != 0);
    if (changed & FlagDisabled)
        OnDisabledChanged((flags & FlagDisabled) != 0);
    m_Flags = flags;
}

void CBaseWidget::Update()
{
    if (!(m_Flags & FlagDisabled))
        DoUpdate();
}

void CBaseWidget::Draw(graphics::CRenderer& renderer)
{
    DoDraw(renderer);
}

void CBaseWidget::OnHiddenChanged(bool) {}
void CBaseWidget::OnDisabledChanged(bool) {}

bool CBaseWidget::OnChar(uint16_t, unsigned, int, bool) { return false; }
bool CBaseWidget::OnKeyDown(int, unsigned, int, bool) { return false; }
bool CBaseWidget::OnKeyUp(int, unsigned, int, bool) { return false; }
bool CBaseWidget::OnMouseMove(const misc::Vector<int>&, unsigned, bool) { return false; }
bool CBaseWidget::OnMouseDown(const misc::Vector<int>&, int, unsigned, bool) { return false; }
bool CBaseWidget::OnMouseUp(const misc::Vector<int>&, int, unsigned, bool) { return false; }
bool CBaseWidget::OnDoubleClick(const misc::Vector<int>&, unsigned, bool) { return false; }
bool CBaseWidget::OnMouseWheel(const misc::Vector<int>&, int, unsigned, bool) { return false; }

void CBaseWidget::DoDraw(graphics::CRenderer&) {}
void CBaseWidget::DoUpdate() {}

} // namespace zq::gui
