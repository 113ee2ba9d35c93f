#include "engine/gui/BaseWindow.h"

namespace zq::gui {

CBaseWindow::~CBaseWindow()
{
    if (m_ChildWindow)
        m_ChildWindow->m_ParentWindow = nullptr;
}

void CBaseWindow::AddChildWindow(const Ptr& window)
{
    if (!window)
        return;
    if (m_ChildWindow && m_ChildWindow != window)
        m_ChildWindow->m_ParentWindow = nullptr;
    m_ChildWindow = window;
    window->m_ParentWindow = this;
    window->OnShow();
}

void CBaseWindow::RemoveChildWindow()
{
    if (m_ChildWindow && m_ChildWindow->OnHide()) {
        // A dropped window must not reach back into a parent that may go before it.
        m_ChildWindow->m_ParentWindow = nullptr;
        m_ChildWindow.reset();
    }
}

void CBaseWindow::OnShow() {}

bool CBaseWindow::OnHide()
{
    return true;
}

} // namespace zq::gui
