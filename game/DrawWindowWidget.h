#pragma once

#include "engine/gui/BaseWindow.h"
#include "engine/gui/Widget.h"

namespace tavo {

// Stands in for a window that has been taken away, so its picture can still shrink and fade: it
// takes the window's place and size in the window's parent and draws the window as its own content.
class CDrawWindowWidget : public zq::gui::CWidget {
public:
    explicit CDrawWindowWidget(const zq::gui::CBaseWindow::Ptr& window);

    const zq::gui::CBaseWindow::Ptr& GetWindow() const { return m_Window; }

    void DoDraw(zq::graphics::CRenderer& renderer) override;

private:
    zq::gui::CBaseWindow::Ptr m_Window;
};

} // namespace tavo
