#pragma once

#include "engine/gui/BaseWidget.h"
#include "engine/gui/Widget.h"

#include <boost/intrusive_ptr.hpp>

namespace zq::gui {

// A root of a widget subtree: the main window of the widget manager, or the child window shown over
// another window (dialogs; DoModal runs a nested frame loop until the child ends it). A window with a
// child window hands all its input to the child; otherwise keys go to the focused widget and mouse
// events to the children under the point.
class CBaseWindow : public CBaseWidget {
public:
    using Ptr = boost::intrusive_ptr<CBaseWindow>;

    explicit CBaseWindow(const Id& id = Id());
    ~CBaseWindow() override;

    // Shows the window as the child window and runs frames until its EndModal or the application
    // stops; then takes it away and returns its modal result. A window AddChildWindow refuses gives 0.
    int DoModal(const Ptr& window);
    // On the modal window itself: stores the result and ends the window's own frame loop, at once
    // when it is the innermost, else once the loops of the windows opened over it have returned. A
    // window that runs no loop keeps the result, and no loop ends.
    void EndModal(int result);
    int GetModalResult() const { return m_ModalResult; }

    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }
    Ptr GetChildWindow() const { return m_ChildWindow; }
    CWidget* GetFocusedWidget() const { return m_FocusedWidget.get(); }

    // Offset plus the parent windows' positions for true; (0, 0) for false.
    misc::Vector<float> GetAbsPos(bool throughWindows) const override;
    // Moves the keyboard focus to the widget (null clears it).
    void SetChildFocused(CWidget* widget) override;

    bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;

    // The own content unless hidden, then the child window.
    void DoDraw(graphics::CRenderer& renderer) override;
    // Takes a dead child window away, then updates the child window.
    void DoUpdate() override;

    // Null does nothing, and refused (reported) are this window or one that shows it (through its
    // child windows), a window that is another window's child window, and one that would make the
    // child windows nest deeper than misc::kMaxTreeDepth; otherwise the window replaces the child
    // window (the old one without OnHide), this window becomes its parent and it gets OnShow.
    virtual void AddChildWindow(const Ptr& window);
    // The child window's OnHide; when that allows it, the child window is dropped.
    virtual void RemoveChildWindow();
    // The window is shown as the main window or as a child window.
    virtual void OnShow();
    // The window is to be taken away; true when it may be dropped now.
    virtual bool OnHide();

private:
    // False, reported, when the window is this one or shows it (the windows would update and draw
    // each other without end, and never be freed), has another parent window, or would nest too deep.
    bool CanTakeChildWindow(const CBaseWindow& window) const;
    // The window that takes this one's input, when it takes any (present, neither disabled nor dead).
    // Returns false when there is no child window.
    bool ChildTakesInput(Ptr& child) const;
    // The focused widget when it takes keys.
    CWidget::Ptr KeyTarget() const;

    int m_ModalResult = 0;
    // Its modal loop runs and was ended (EndModal): the loop ends when it is the innermost.
    bool m_ModalEnded = false;
    // Not owning: the parent holds this window through its child pointer and resets this when it
    // lets go or goes.
    CBaseWindow* m_ParentWindow = nullptr;
    Ptr m_ChildWindow;
    // Held, so that keys never reach a widget that was dropped from the tree meanwhile.
    CWidget::Ptr m_FocusedWidget;
};

} // namespace zq::gui
