#pragma once

#include "game/AppSteps.h"

#include "engine/core/Application.h"
#include "engine/core/GroupTimerWrapper.h"
#include "engine/core/TimerWrapper.h"
#include "engine/misc/FileWatcher.h"

#include <cstdio>
#include <memory>
#include <string>

namespace zq::graphics {
class CFont;
}

namespace tavo {

// The game's application: the start-up (Lua host "main" with the engine's and the game's APIs,
// saves, options, profiles, records, "scripts/main.lua", declarations), the per-frame game update,
// the FPS overlay, the debug keys for the frame limit, the closing call into the scripts, and the
// start of the game once loading is complete.
class CApp : public zq::core::CApplication {
public:
    static constexpr std::size_t kLuaPoolSize = 10485760;
    static constexpr unsigned kFps = 50;
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 768;
    // The characters edit fields refuse (names and texts end up in file names and XML).
    static const wchar_t* const kEditForbiddenChars;

    // The steps are those of the engine unless a test hands in its own.
    explicit CApp(std::unique_ptr<CAppSteps> steps = nullptr);
    ~CApp() override;

    bool DoInit() override;
    void OnClose() override;
    zq::platform::LResult OnMessage() override;
    void Draw(zq::graphics::CRenderer& renderer) override;
    void Update() override;

    // Custom cursors on, then the scripts' "Run".
    void RunGame();

    zq::lua::CLua* GetLua() const { return m_Lua.get(); }
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
    zq::misc::CFileWatcher& GetPropertyWatcher() { return m_PropertyWatcher; }
    bool IsShowFps() const { return m_ShowFps; }
    const std::wstring& GetFpsFontName() const { return m_FpsFontName; }
    unsigned GetFpsLimitStep() const { return m_FpsLimitStep; }
    int GetShownFps() const { return m_ShownFps; }

private:
    void ReadFpsSettings();
    void ReloadChangedProperties();

    std::unique_ptr<CAppSteps> m_Steps;
    std::unique_ptr<zq::core::CSystemIntegration> m_System;
    zq::core::CGroupTimerWrapper m_MainTimer;
    std::unique_ptr<zq::lua::CLua> m_Lua;
    zq::misc::CFileWatcher m_PropertyWatcher{true, 1000};
    std::wstring m_SavesFolder;

    bool m_ShowFps = false;
    std::wstring m_FpsFontName = L"white_font_16";
    const zq::graphics::CFont* m_FpsFont = nullptr;
    int m_FrameCount = 0;
    int m_ShownFps = 0;
    zq::core::CTimerWrapper m_FpsTimer;
    float m_LastCount = 0;
    unsigned m_FpsLimitStep = kFps;
    bool m_OutputRedirected = false;
};

} // namespace tavo
