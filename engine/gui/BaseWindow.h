#pragma once

#include "engine/gui/BaseWidget.h"

#include <boost/intrusive_ptr.hpp>

namespace zq::gui {

// A root of a widget subtree: the main window of the widget manager, or the child window shown
// over another window (dialogs).
//
// So far it is the part the application and the widget manager call; modal loops, focus and the
// routing of input to the child window arrive with the widget framework.
class CBaseWindow : public CBaseWidget {
public:
    using Ptr = boost::intrusive_ptr<CBaseWindow>;

    explicit CBaseWindow(const Id& id) : CBaseWidget(id) {}
    ~CBaseWindow() override;

    // Null does nothing; otherwise the window replaces the child window (the old one without
    // OnHide), this window becomes its parent and it gets OnShow.
    virtual void AddChildWindow(const Ptr& window);
    // The child window's OnHide; when that allows it, the child window is dropped.
    virtual void RemoveChildWindow();
    // The window is shown as the main window or as a child window.
    virtual void OnShow();
    // The window is to be taken away; true when it may be dropped now.
    virtual bool OnHide();

    Ptr GetChildWindow() const { return m_ChildWindow; }
    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }

private:
    // Not owning: the parent holds this window through its child pointer.
    CBaseWindow* m_ParentWindow = nullptr;
    Ptr m_ChildWindow;
};

} // namespace zq::gui
