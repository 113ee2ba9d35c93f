#include "game/DrawWindowWidget.h"

namespace tavo {

CDrawWindowWidget::CDrawWindowWidget(const zq::gui::CBaseWindow::Ptr& window)
    : CWidget(Id(), 0, 0), m_Window(window)
{
    if (!m_Window)
        return;
    SetOffset(m_Window->GetOffset().x, m_Window->GetOffset().y);
    SetSize(m_Window->GetSize().x, m_Window->GetSize().y);
    m_Window->SetOffset(0.0f, 0.0f);
    if (zq::gui::CBaseWindow* parent = m_Window->GetParentWindow())
        parent->AddWidget(WidgetPtr(this));
}

void CDrawWindowWidget::DoDraw(zq::graphics::CRenderer& renderer)
{
    CWidget::DoDraw(renderer);
    if (m_Window)
        m_Window->Draw(renderer);
}

} // namespace tavo
