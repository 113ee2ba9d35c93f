#include "game/LoadWindow.h"

#include "game/App.h"

#include "engine/core/Application.h"
#include "engine/gui/extra/ClipWidget.h"

namespace tavo {

CLoadWindow::CLoadWindow() : CLoadWindow(CBranch::Ptr(new CBranch())) {}

CLoadWindow::CLoadWindow(const CBranch::Ptr& slideshow) : m_Branch(slideshow)
{
    if (!slideshow)
        return;
    slideshow->SetLayer(zq::gui::CWidget::LayerAlwaysOnTop);
    AddWidget(slideshow);
}

CLoadWindow::~CLoadWindow() = default;

CBranch* CLoadWindow::GetSlideshow() const
{
    return m_Branch && m_Branch->GetListedIn() == this ? m_Branch.get() : nullptr;
}

void CLoadWindow::Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates)
{
    CWindow::Load(element, templates);
    // The window and its template children wait unseen under the slideshow.
    SetColor(zq::graphics::Color(0u));
}

// Clips start when the window appears, not when it was made; the progress clip stays at its start.
void CLoadWindow::RestartClips()
{
    for (const WidgetPtr& child : GetWidgetList()) {
        auto* clip = dynamic_cast<zq::gui::CClipWidget*>(child.get());
        if (!clip)
            continue;
        clip->GetClip().SetTime(0);
        clip->GetClip().Stop();
        clip->GetClip().Play();
        if (clip->GetId() == Id("loading_progress"))
            clip->GetClip().Stop();
    }
}

void CLoadWindow::DoUpdate()
{
    CWindow::DoUpdate();
    zq::core::CApplication* app = zq::core::g_Application;
    if (!app)
        return;
    // A slideshow taken out of the window is over: nothing shows it any more.
    const CBranch* slideshow = GetSlideshow();
    if ((!slideshow || slideshow->IsFinished()) && app->GetState() == zq::core::CApplication::StateCreated) {
        app->Load();
        SetColor(zq::graphics::Color(0xFFFFFFFFu));
        RestartClips();
    }
    if (!m_Started && app->GetState() == zq::core::CApplication::StateLoaded) {
        m_Started = true;
        if (auto* game = dynamic_cast<CApp*>(app))
            game->RunGame();
    }
}

} // namespace tavo
