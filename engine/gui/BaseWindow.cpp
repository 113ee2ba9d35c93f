#include "engine/gui/BaseWindow.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SystemIntegration.h"
#include "engine/misc/TreeDepth.h"

#include <algorithm>
#include <vector>

namespace zq::gui {

namespace {

bool TakesInput(const CBaseWidget& widget)
{
    return !(widget.GetFlags() & (CBaseWidget::FlagDisabled | CBaseWidget::FlagDead));
}

// Whether the widget is still in this window's tree: its parents lead up to the window.
bool IsInside(const CWidget& widget, const CBaseWidget* window)
{
    for (const CBaseWidget* parent = widget.GetParentWidget(); parent;) {
        if (parent == window)
            return true;
        const CWidget* up = dynamic_cast<const CWidget*>(parent);
        parent = up ? up->GetParentWidget() : nullptr;
    }
    return false;
}

core::CSystemIntegration* Platform()
{
    return core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
}

// The windows whose modal loop runs, the innermost last; each lives while its DoModal runs.
std::vector<CBaseWindow*>& RunningModals()
{
    static auto* modals = new std::vector<CBaseWindow*>;
    return *modals;
}

// A modal loop under way, however it ends.
class CRunningModal {
public:
    explicit CRunningModal(CBaseWindow* window) { RunningModals().push_back(window); }
    ~CRunningModal() { RunningModals().pop_back(); }
    CRunningModal(const CRunningModal&) = delete;
    CRunningModal& operator=(const CRunningModal&) = delete;
};

} // namespace

CBaseWindow::CBaseWindow(const Id& id) : CBaseWidget(id) {}

CBaseWindow::~CBaseWindow()
{
    if (m_ChildWindow)
        m_ChildWindow->m_ParentWindow = nullptr;
}

int CBaseWindow::DoModal(const Ptr& window)
{
    if (!window)
        return 0;
    if (!CanTakeChildWindow(*window))
        return 0;
    AddChildWindow(window);
    if (core::CSystemIntegration* system = Platform()) {
        window->m_ModalEnded = false;
        {
            const CRunningModal running(window.get());
            system->RunLoop();
        }
        // A window under this one that was ended while this one was up ends its loop now.
        const std::vector<CBaseWindow*>& modals = RunningModals();
        if (!modals.empty() && modals.back()->m_ModalEnded)
            system->Quit();
    } else {
        diag::CLog::Instance().Print("gui", diag::LogError, "CBaseWindow::DoModal: no platform to run the loop");
    }
    RemoveChildWindow();
    return window->m_ModalResult;
}

void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    // Only the window's own loop ends: a quit asked of the platform ends the innermost loop, which
    // is another window's, or the main loop, when this one runs none or has others over it.
    const std::vector<CBaseWindow*>& modals = RunningModals();
    if (m_ModalEnded || std::find(modals.begin(), modals.end(), this) == modals.end())
        return;
    m_ModalEnded = true;
    core::CSystemIntegration* system = Platform();
    if (system && modals.back() == this)
        system->Quit();
}

misc::Vector<float> CBaseWindow::GetAbsPos(bool throughWindows) const
{
    if (!throughWindows)
        return misc::Vector<float>();
    return m_ParentWindow ? GetOffset() + m_ParentWindow->GetAbsPos(true) : GetOffset();
}

void CBaseWindow::SetChildFocused(CWidget* widget)
{
    if (widget == m_FocusedWidget.get())
        return;
    const CWidget::Ptr old = m_FocusedWidget;
    const CWidget::Ptr focused(widget);
    // Taken first: a handler the old widget runs as it loses the focus may move the focus on, and
    // that later move stands.
    m_FocusedWidget = focused;
    if (old && TakesInput(*old))
        old->SetFocused(false);
    if (focused && m_FocusedWidget == focused && TakesInput(*focused))
        focused->SetFocused(true);
}

bool CBaseWindow::ChildTakesInput(Ptr& child) const
{
    if (!m_ChildWindow)
        return false;
    child = TakesInput(*m_ChildWindow) ? m_ChildWindow : Ptr();
    return true;
}

CWidget::Ptr CBaseWindow::KeyTarget() const
{
    // A focused widget that left the tree meanwhile gets no more keys.
    return m_FocusedWidget && TakesInput(*m_FocusedWidget) && IsInside(*m_FocusedWidget, this) ? m_FocusedWidget
                                                                                                : CWidget::Ptr();
}

// Keys: the child window takes them all; otherwise the focused widget, then the broadcast to the
// children that asked for them.

bool CBaseWindow::OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast)
{
    Ptr child;
    if (ChildTakesInput(child)) {
        if (child)
            child->OnChar(character, modifiers, keyData, broadcast);
        return true;
    }
    const CWidget::Ptr focused = KeyTarget();
    const bool result = focused && focused->OnChar(character, modifiers, keyData, broadcast);
    CBaseWidget::OnChar(character, modifiers, keyData, broadcast);
    return result;
}

bool CBaseWindow::OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast)
{
    Ptr child;
    if (ChildTakesInput(child)) {
        if (child)
            child->OnKeyDown(key, modifiers, keyData, broadcast);
        return true;
    }
    const CWidget::Ptr focused = KeyTarget();
    const bool result = focused && focused->OnKeyDown(key, modifiers, keyData, broadcast);
    CBaseWidget::OnKeyDown(key, modifiers, keyData, broadcast);
    return result;
}

bool CBaseWindow::OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast)
{
    Ptr child;
    if (ChildTakesInput(child)) {
        if (child)
            child->OnKeyUp(key, modifiers, keyData, broadcast);
        return true;
    }
    const CWidget::Ptr focused = KeyTarget();
    const bool result = focused && focused->OnKeyUp(key, modifiers, keyData, broadcast);
    CBaseWidget::OnKeyUp(key, modifiers, keyData, broadcast);
    return result;
}

// Mouse: the child window swallows everything, whether it takes it or not.

bool CBaseWindow::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    Ptr child;
    if (!ChildTakesInput(child))
        return CBaseWidget::OnMouseMove(pos, modifiers, broadcast);
    if (child)
        child->OnMouseMove(child->AdaptPos(pos), modifiers, broadcast);
    return true;
}

bool CBaseWindow::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    Ptr child;
    if (!ChildTakesInput(child))
        return CBaseWidget::OnMouseDown(pos, button, modifiers, broadcast);
    if (child)
        child->OnMouseDown(child->AdaptPos(pos), button, modifiers, broadcast);
    return true;
}

bool CBaseWindow::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    Ptr child;
    if (!ChildTakesInput(child))
        return CBaseWidget::OnMouseUp(pos, button, modifiers, broadcast);
    if (child)
        child->OnMouseUp(child->AdaptPos(pos), button, modifiers, broadcast);
    return true;
}

bool CBaseWindow::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    Ptr child;
    if (!ChildTakesInput(child))
        return CBaseWidget::OnDoubleClick(pos, modifiers, broadcast);
    if (child)
        child->OnDoubleClick(child->AdaptPos(pos), modifiers, broadcast);
    return true;
}

bool CBaseWindow::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    Ptr child;
    if (!ChildTakesInput(child))
        return CBaseWidget::OnMouseWheel(pos, delta, modifiers, broadcast);
    if (child)
        child->OnMouseWheel(child->AdaptPos(pos), delta, modifiers, broadcast);
    return true;
}

void CBaseWindow::DoDraw(graphics::CRenderer& renderer)
{
    if (!(GetFlags() & FlagHidden))
        CBaseWidget::DoDraw(renderer);
    if (const Ptr child = m_ChildWindow)
        child->Draw(renderer);
}

void CBaseWindow::DoUpdate()
{
    // The focus goes with a focused widget that was dropped from the tree.
    if (m_FocusedWidget && !IsInside(*m_FocusedWidget, this)) {
        const CWidget::Ptr gone = m_FocusedWidget;
        m_FocusedWidget.reset();
        gone->SetFocused(false);
    }
    if (m_ChildWindow && (m_ChildWindow->GetFlags() & FlagDead))
        RemoveChildWindow();
    if (const Ptr child = m_ChildWindow)
        child->Update();
}

bool CBaseWindow::CanTakeChildWindow(const CBaseWindow& window) const
{
    int below = 0;
    for (const CBaseWindow* shown = &window; shown; shown = shown->m_ChildWindow.get()) {
        if (shown == this) {
            diag::CLog::Instance().Print("gui", diag::LogError,
                                         "window %s: %s shows it and cannot become its child window",
                                         GetId().c_str(), window.GetId().c_str());
            return false;
        }
        ++below;
    }
    // Shown by two windows, it would be updated and drawn by both, and the depth above it would be
    // the deeper of two chains; it has one parent window.
    if (window.m_ParentWindow && window.m_ParentWindow != this) {
        diag::CLog::Instance().Print("gui", diag::LogError, "window %s: %s is the child window of %s already",
                                     GetId().c_str(), window.GetId().c_str(), window.m_ParentWindow->GetId().c_str());
        return false;
    }
    int level = 0; // this window's, below the window at the top
    for (const CBaseWindow* up = m_ParentWindow; up; up = up->m_ParentWindow)
        ++level;
    if (level + below > misc::kMaxTreeDepth) {
        diag::CLog::Instance().Print("gui", diag::LogError,
                                     "window %s: %s would make the child windows nest deeper than %d levels",
                                     GetId().c_str(), window.GetId().c_str(), misc::kMaxTreeDepth);
        return false;
    }
    return true;
}

void CBaseWindow::AddChildWindow(const Ptr& window)
{
    if (!window || !CanTakeChildWindow(*window))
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
