/*
 * Implements the game's application. DoInit runs every start-up step through m_Steps in a fixed
 * order: system integration, application init, properties, the "main" Lua host with its bindings,
 * then saves, options, profiles and records, then "scripts/main.lua" with its "Init", then
 * particles, clips, fonts, textures and sounds. Each frame, Update polls Lua file changes, script
 * threads, effects and changed property files before the base update. Draw adds the FPS overlay,
 * and OnMessage handles the debug frame-limit keys. The destructor undoes what DoInit set up.
 */
#include "game/App.h"

#include "qe/EffectsList.h"
#include "qe/LuaThreadManager.h"

#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Cursor.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <cstdio>

namespace tavo {


const wchar_t* const CApp::kEditForbiddenChars = L"~`!@#$%^&*()_+=-?/.,|\"';:[{]}\\<>";

// A null argument is replaced by the default steps, so m_Steps is never null and the other methods
// use it without checking.
CApp::CApp(std::unique_ptr<CAppSteps> steps) : m_Steps(steps ? std::move(steps) : std::make_unique<CAppSteps>()) {}

CApp::~CApp()
{
    // The platform object is ours and goes before the base's destructor: shut down while it lives.
    DoShutdown();
    // Set only when DoInit redirected the output, which happens at debug level DebugLight or
    // above.
    if (m_OutputRedirected) {
        std::fclose(stdout);
        std::fclose(stderr);
    }
    m_Lua.reset();
    // A host its script let go of in the last frame has ended its script by now.
    zq::lua::CLua::DeleteReleasedHosts();
    // The registered system integration points into m_System, a member destroyed after this body,
    // so the pointer is cleared here first.
    m_MainTimer.Reset();
    SetSystemIntegration(nullptr);
}

bool CApp::DoInit()
{
    m_Steps->SetMemoryPoolSize(kLuaPoolSize);
    m_Steps->SetLoadAllClipObjects(false);
    m_System = m_Steps->CreateSystemIntegration();
    SetSystemIntegration(m_System.get());
    m_Steps->LimitFPS(*this, kFps);
    // On failure this returns before the Lua host exists, so m_Lua stays null; Update, OnClose and
    // RunGame check for that.
    if (!m_Steps->InitApplication(*this))
        return false;
    if (GetDebugLevel() >= DebugLight)
        m_OutputRedirected = m_Steps->RedirectOutput(GetAppDataFolder());
    m_MainTimer.Reset(zq::core::CTimeManager::Instance().AttachGroupTimer("main", nullptr));
    for (const char* file : {"properties/constants.xml", "properties/effects.xml", "properties/guitemplates.xml",
                             "properties/gui.xml"})
        m_Steps->LoadProperties(*this, file);
    // The engine, game and QE bindings are all in place before any script is loaded.
    m_Lua = m_Steps->CreateLua("main", true);
    m_Steps->BindZQ(*m_Lua);
    m_Steps->BindGame(*m_Lua);
    m_Steps->BindQE(*m_Lua);

    // Options, profiles and records all live in this one folder under the application data folder.
    m_SavesFolder = zq::core::AppendPath(GetAppDataFolder(), L"saves");
    m_Steps->MakeSavesFolder(m_SavesFolder);
    m_Steps->SetSourceResolution(*this, kDesignWidth, kDesignHeight);
    m_Steps->SetProfilesFolder(m_SavesFolder);
    m_Steps->SetOptionsFolder(m_SavesFolder);
    m_Steps->LoadOptions();
    m_Steps->LoadProfiles();
    m_Steps->ApplyOptionsChanges();
    m_Steps->ApplyMusicChanges();
    m_Steps->SetRecordsFolder(m_SavesFolder);
    m_Steps->LoadRecords();

    // The scripts' "Init" runs before the FPS settings are read and before any resource is loaded.
    m_Steps->LoadScript(*m_Lua, "scripts/main.lua");
    m_Steps->CallLuaFunction(*m_Lua, "Init");
    ReadFpsSettings();
    m_Steps->SetEditForbiddenChars(kEditForbiddenChars);

    m_Steps->LoadParticles();
    m_Steps->LoadClips();
    // Font declarations are read before textures and sounds; the fonts themselves load last.
    m_Steps->LoadFontDeclarations(*this, "properties/fonts.xml");
    m_Steps->LoadTextures();
    m_Steps->LoadTexturesAlpha();
    m_Steps->LoadSounds();
    m_Steps->LoadFonts(*this);
    return true;
}

void CApp::ReadFpsSettings()
{
    const zq::core::CSettingsGroup& settings = GetSettings().GetChild("settings");
    // A missing "show_fps" key means no overlay. A missing or empty font key keeps the default
    // "white_font_16".
    m_ShowFps = false;
    settings.ReadValue("show_fps", m_ShowFps);
    if (!m_ShowFps)
        return;
    std::wstring font;
    if (settings.ReadValue("show_fps_font", font) && !font.empty())
        m_FpsFontName = font;
}

void CApp::Update()
{
    if (m_Lua)
        m_Lua->CheckFileChanges();
    qe::CLuaThreadManager::Instance().ManageThreads();
    qe::CEffectsList::Instance().Update();
    ReloadChangedProperties();
    CApplication::Update();
}

// A changed property file replaces its part of the settings: the element it holds at its top is
// dropped from the settings and the file merged in again.
void CApp::ReloadChangedProperties()
{
    if (!m_PropertyWatcher.IsFilesChanged())
        return;
    for (const zq::misc::CFileWatcher::WatchEntry& changed : m_PropertyWatcher.GetChangedFiles()) {
        const std::string path = zq::misc::WideToUtf8(changed.path);
        zq::core::CSettings file;
        // The file is read on its own only to learn its top element's id. A file with no top
        // element removes nothing but is still merged in.
        file.LoadXml(path);
        const zq::core::CSettingsGroup* top = file.GetFirstChildRef();
        if (top) {
            if (const zq::core::CSettingsGroup* old = GetSettings().GetChildRef(top->GetId()))
                GetSettings().RemoveChild(*old);
        }
        GetSettings().LoadXml(path);
    }
    // Clearing the changes stops the same files from being reloaded on the next frame.
    m_PropertyWatcher.ResetChanges();
}

void CApp::Draw(zq::graphics::CRenderer& renderer)
{
    CApplication::Draw(renderer);
    if (GetDebugLevel() == DebugNone || !m_ShowFps)
        return;
    // Looked up again each frame until it exists; nothing is drawn meanwhile.
    if (!m_FpsFont) {
        m_FpsFont = GetFontManager().GetItem(zq::misc::WideToUtf8(m_FpsFontName).c_str());
        if (!m_FpsFont)
            return;
    }
    ++m_FrameCount;
    const zq::core::CTimer* timer = m_FpsTimer.Get();
    // The timer is attached on the first frame the overlay is drawn, and counting starts at its
    // current time.
    if (!timer) {
        m_FpsTimer.Reset(GetTimeManager().AttachTimer(nullptr));
        timer = m_FpsTimer.Get();
        m_LastCount = static_cast<float>(timer->GetTime());
    }
    const float now = static_cast<float>(timer->GetTime());
    // The number shown is the count of frames drawn since the last refresh. For example, 52 frames
    // with now - m_LastCount = 1003 shows 52 and restarts the count at zero.
    if (now - m_LastCount > 1000) {
        m_ShownFps = m_FrameCount;
        m_FrameCount = 0;
        m_LastCount = now;
    }
    renderer.RenderString(m_FpsFont, std::to_wstring(m_ShownFps), 0, 0, -1, -1, 0,
                          zq::graphics::Color(0xFFFFFFFFu), zq::graphics::Color(0u));
}

zq::platform::LResult CApp::OnMessage()
{
    if (GetSystemIntegration() && GetDebugLevel() >= DebugLight) {
        const zq::platform::Message& message = GetSystemIntegration()->GetCurrentMessage();
        if (message.msg == zq::platform::WM_KEYDOWN &&
            (message.wParam == zq::platform::VK_PRIOR || message.wParam == zq::platform::VK_NEXT)) {
            // Page Up and Page Down move the limit in steps of 5, within 5 to 50. From the default
            // of 50, Page Down gives 45. At either bound the step stays put, but LimitFPS is still
            // called.
            if (message.wParam == zq::platform::VK_PRIOR && m_FpsLimitStep < 50)
                m_FpsLimitStep += 5;
            else if (message.wParam == zq::platform::VK_NEXT && m_FpsLimitStep > 5)
                m_FpsLimitStep -= 5;
            LimitFPS(m_FpsLimitStep);
        }
    }
    return CApplication::OnMessage();
}

void CApp::OnClose()
{
    // The scripts' "quest.OnClose" runs before the base class closes.
    if (m_Lua)
        mluabind::CallLuaFunctionNoArgsWithResult(*m_Lua, "quest.OnClose");
    CApplication::OnClose();
}

void CApp::RunGame()
{
    zq::gui::CCursor::Instance().EnableCustomCursors(true);
    zq::gui::CCursor::Instance().LoadCursors();
    if (m_Lua)
        m_Steps->CallLuaFunction(*m_Lua, "Run");
}

} // namespace tavo
