#pragma once

#include "engine/platform/win/Message.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace zq::graphics {
class CRenderer;
}
namespace zq::gui {
class CBaseWindow;
class CWidgetManager;
}
namespace zq::lua {
class CLua;
}

namespace zq::core {

class CAudioManager;
class CFontManager;
class CResourceDeclarations;
class CSettings;
class CSystemIntegration;
class CTextureManager;
class CTimeManager;

class CApplication;
// The process-wide application, set by its constructor.
extern CApplication* g_Application;

// The base of the game's application object. It owns the settings document, the renderer and the
// widget manager, reads the settings element of game.xml, opens the log in the application-data
// folder, and drives the program through a platform object: initialisation, loading, the frame loop
// (Tick and Render, called by the platform's message loop), screen-mode changes and shutdown.
// Main thread only.
class CApplication {
public:
    enum DebugLevel : unsigned {
        DebugNone = 0,
        DebugCheats = 1,
        DebugLight = 2,
        DebugHeavy = 3,
    };
    enum State : int {
        StateCreated = 0,
        StateLoading = 1,
        // Loading while deactivated in full screen.
        StateLoadingInactive = 2,
        StateLoaded = 3,
        StateShutDown = 4,
    };

    using WindowPtr = boost::intrusive_ptr<gui::CBaseWindow>;

    CApplication();
    // Runs the base DoShutdown and logs "app destroyed".
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Starts the application (DoInit) as a running call (misc::CCallScope): what the scripts of the
    // start let go of is deleted when it is done.
    bool Init();
    // The platform's services, the single-instance check and the managers; false on a second
    // instance (asked to come to the front) or when the platform cannot make a window.
    virtual bool DoInit();
    // Once only: releases the windows and the device, destroys the main window, stops the frame
    // limiter. Afterwards Tick and Render do nothing and the message loop ends.
    virtual void DoShutdown();
    // Called by Stop before the message loop is told to end.
    virtual void OnClose();
    // Handles the platform's current message (OnMessage) as a frame of the loop (misc::CFrameScope)
    // and returns its result: the platform's window procedure calls it.
    platform::LResult HandleMessage();
    // Handles the platform's current message and returns its result.
    virtual platform::LResult OnMessage();
    // Called last when the engine's Lua API is registered into a host, for the game's own bindings.
    virtual void OnBindLua(lua::CLua& lua);
    // Asked before a screen-mode change; the change is dropped on false.
    virtual bool CanChangeScreenMode(bool fullscreen, bool bits32, unsigned width, unsigned height);
    // After every change of the active state.
    virtual void OnActivate(bool active);
    // The frame's content; the base draws the widget tree.
    virtual void Draw(graphics::CRenderer& renderer);
    // The game's per-frame update, once per tick.
    virtual void Update();
    // The loading work, called by Load.
    virtual void DoLoad();

    // The platform object; the caller keeps it alive for as long as the application uses it.
    void SetSystemIntegration(CSystemIntegration* system) { m_SystemIntegration = system; }
    CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }

    // Runs the platform's message loop until it is stopped.
    void Run();
    // DoLoad, as a running call (misc::CCallScope).
    void Load();
    // OnClose, then the message loop ends after the current dispatch.
    void Stop();
    // The next tick ends with DoShutdown.
    void Shutdown() { m_ShutdownRequested = true; }

    // True when the mode actually changed. A width or height of 0 asks for the desktop resolution
    // in full screen; full-screen sizes are taken from the renderer's list of modes; windowed sizes
    // follow the display's DPI and are fitted into the desktop's work area.
    bool ChangeScreenMode(bool fullscreen, bool bits32, unsigned width, unsigned height);
    // Frame limiter period 1000 / fps ms; 0 stops it.
    void LimitFPS(unsigned fps);

    // The window becomes the root of the widget tree at the next widget update.
    void SetMainWindow(const WindowPtr& window);
    WindowPtr GetMainWindow() const;
    // The main window followed through its child windows; null without a main window.
    WindowPtr GetTopWindow() const;

    // A frame step and the drawing of a frame, each a frame of the loop (misc::CFrameScope).
    void Tick();
    void Render();
    bool IsActive() const { return !m_Minimized && m_Focused; }
    void UpdateActiveState();

    int GetState() const { return m_State; }
    const std::wstring& GetAppDataFolder() const { return m_AppDataFolder; }
    const std::wstring& GetProduct() const { return m_Product; }
    const std::wstring& GetCompany() const { return m_Company; }
    unsigned GetVersion() const { return m_Version; }
    const std::wstring& GetFullVersion() const { return m_FullVersion; }
    const std::wstring& GetWindowTitle() const { return m_WindowTitle; }
    unsigned GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(unsigned level) { m_DebugLevel = level; }

    CSettings& GetSettings() { return *m_Settings; }
    const CSettings& GetSettings() const { return *m_Settings; }
    graphics::CRenderer* GetRenderer() { return m_Renderer.get(); }
    const graphics::CRenderer* GetRenderer() const { return m_Renderer.get(); }
    gui::CWidgetManager& GetWidgetManager() { return *m_WidgetManager; }
    const gui::CWidgetManager& GetWidgetManager() const { return *m_WidgetManager; }
    CTimeManager& GetTimeManager();
    CTextureManager& GetTextureManager();
    CAudioManager& GetAudioManager();
    CFontManager& GetFontManager();
    CResourceDeclarations& GetResourceDeclarations() { return *m_ResourceDeclarations; }
    const CResourceDeclarations& GetResourceDeclarations() const { return *m_ResourceDeclarations; }

    // The title for an empty window_title: the product, a space, then the full version, or the
    // version as its hundreds, a point and the remainder (105 shows as 1.5).
    static std::wstring MakeWindowTitle(const std::wstring& product, const std::wstring& fullVersion,
                                        unsigned version);

protected:
    int m_State = StateCreated;
    std::wstring m_Company = L"Vorlane Kestrin";
    std::wstring m_Product;
    unsigned m_Version = 0;
    std::wstring m_FullVersion;
    std::wstring m_WindowTitle;
    std::unique_ptr<CSettings> m_Settings;
    std::unique_ptr<CResourceDeclarations> m_ResourceDeclarations;
    CSystemIntegration* m_SystemIntegration = nullptr;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
    std::unique_ptr<gui::CWidgetManager> m_WidgetManager;
    bool m_Minimized = false;
    bool m_Focused = true;
    bool m_Active = true;
    bool m_MediaPaused = false;
    unsigned m_DebugLevel = DebugNone;
    bool m_ShutDown = false;
    bool m_ShutdownRequested = false;
    std::wstring m_AppDataFolder;

private:
    void ReadGameSettings();
    bool ReadAllOnDemand() const;
    void OpenLog();
    void PauseMedia(bool pause);
    void DrawLetterbox();
    // The window was resized from outside (a tiling window manager, the user): the renderer and the
    // letterbox take its new size, as at start-up.
    void FollowWindowSize();
    bool TogglePlaybackKey(const platform::Message& message);
    void FitWindowToWorkArea(unsigned& width, unsigned& height);
    bool FitToFrame(bool bits32, unsigned askedWidth, unsigned askedHeight, unsigned& width, unsigned& height);
};

} // namespace zq::core
