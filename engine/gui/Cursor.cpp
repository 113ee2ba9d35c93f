#include "engine/gui/Cursor.h"

#include "engine/core/Application.h"
#include "engine/core/SystemIntegration.h"

namespace zq::gui {

CCursor& CCursor::Instance()
{
    static CCursor cursor;
    return cursor;
}

void CCursor::SetPosition(const misc::Vector<int>& pos)
{
    if (!m_Hidden)
        m_Kind = CursorPointer;
    m_Position = pos;
}

void CCursor::UpdateShape()
{
    core::CApplication* app = core::g_Application;
    core::CSystemIntegration* system = app ? app->GetSystemIntegration() : nullptr;
    if (!system)
        return;
    const int kind = (m_Kind >= CursorPointer && m_Kind <= CursorHourglass) ? static_cast<int>(m_Kind) : 0;
    system->SetCursorKind(kind, true);
}

void CCursor::Draw(graphics::CRenderer&)
{
    // Only custom cursors are drawn by the engine; the system cursor draws itself.
}

} // namespace zq::gui
