#pragma once

#include "engine/gui/Widget.h"
#include "engine/misc/LocalString.h"

#include <string>

namespace zq::gui {

// Laid invisibly over a widget by AddToolTip: once the pointer has rested over the widget for more
// than 500 ms, the window holding it shows the text in its tool-tip label, 30 units below the
// pointer; leaving the widget hides it again. It never takes an event, so the widget below works
// as usual.
class CToolTipHelperWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CToolTipHelperWidget>;

    static constexpr int kDelayMs = 500;

    CToolTipHelperWidget();
    ~CToolTipHelperWidget() override;

    void SetToolTipText(const std::wstring& text) { m_Text = text; }
    const std::wstring& GetToolTipText() const { return m_Text.GetText(); }
    // A pending tip is not shown.
    void StopShowToolTip() { m_HoverStart = 0; }

    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    void DoUpdate() override;
    // Keeps covering the parent when the parent is resized.
    void SetParentWidget(CBaseWidget* parent) override;
    // A tip shown for a widget that goes away is hidden with it.
    void ResetParentWidget() override;

private:
    int m_HoverStart = 0;
    bool m_Shown = false;
    misc::Vector<int> m_LastPosition;
    misc::CLocalString m_Text;
};

} // namespace zq::gui
