#pragma once

#include "game/Branch.h"

#include "engine/gui/Window.h"

namespace tavo {

// The first main window: transparent while the logo slideshow runs over it, then the application's
// load step, then the window with its clips from their start, then the game.
class CLoadWindow : public zq::gui::CWindow {
public:
    using Ptr = boost::intrusive_ptr<CLoadWindow>;

    // The standard logos.
    CLoadWindow();
    explicit CLoadWindow(const CBranch::Ptr& slideshow);
    ~CLoadWindow() override;

    // Null once the slideshow left the window (a script emptied it): it shows nothing any more.
    CBranch* GetSlideshow() const;
    bool IsStarted() const { return m_Started; }

    void DoUpdate() override;

protected:
    void Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates) override;

private:
    void RestartClips();

    // Held: a script may take it out of the window, and this one reads it at every update.
    CBranch::Ptr m_Branch;
    bool m_Started = false;
};

} // namespace tavo
