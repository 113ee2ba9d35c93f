#include "engine/core/Application.h"

#include "engine/core/FrameLimiter.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/WidgetManager.h"
#include "engine/misc/CallScope.h"
#include "engine/misc/StringTable.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/Random.h"
#include "engine/platform/win/Display.h"
#include "engine/sound/AudioManager.h"

#include <cstdint>
#include <cstdlib>

namespace zq::core {

CApplication* g_Application = nullptr;

namespace {

const char* kChannel = "app";

// Runs differ in their random sequences: the seed comes from the system's random source (when that
// fails, the clock and where the stack lies), not from the application time, which is about 0 here.
unsigned RandomSeed()
{
    unsigned seed = 0;
    if (platform::ReadRandomBytes(&seed, sizeof(seed)))
        return seed;
    return static_cast<unsigned>(platform::Clock::NowMs() * 1000.0) ^
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(&seed));
}

} // namespace

CApplication::CApplication()
    : m_Settings(std::make_unique<CSettings>()),
      m_ResourceDeclarations(std::make_unique<CResourceDeclarations>()),
      m_Renderer(std::make_unique<graphics::CRenderer>()),
      m_WidgetManager(std::make_unique<gui::CWidgetManager>())
{
    // Keeping the display on while the program runs; the video subsystem does the same once it starts.
    platform::CDisplay::KeepDisplayAwake(true);
    CTimeManager::Instance();
    std::srand(RandomSeed());
    g_Application = this;
    ReadGameSettings();
    OpenLog();
}

CApplication::~CApplication()
{
    // A copy that never learned whether another one runs keeps its lines all the same.
    diag::CLog::Instance().Claim();
    CApplication::DoShutdown();
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "app destroyed");
    diag::CLog::Instance().Flush();
    if (g_Application == this)
        g_Application = nullptr;
}

std::wstring CApplication::MakeWindowTitle(const std::wstring& product, const std::wstring& fullVersion,
                                           unsigned version)
{
    if (!fullVersion.empty())
        return product + L" " + fullVersion;
    return product + L" " + std::to_wstring(static_cast<int>(version / 100)) + L"." +
           std::to_wstring(static_cast<int>(version % 100));
}

void CApplication::ReadGameSettings()
{
    // The string table comes first: it is the first use of the pack, which picks the language then.
    misc::CStringTable& strings = misc::CStringTable::Instance();
    strings.Load();
    m_Settings->LoadXml("game.xml");
    const CSettingsGroup& settings = m_Settings->GetChild("settings");
    settings.ReadValue("debug", m_DebugLevel);
    std::string text;
    if (settings.ReadValue("company", text))
        m_Company = strings.FormatByStringsID(text);
    if (settings.ReadValue("product", text))
        m_Product = strings.FormatByStringsID(text);
    settings.ReadValue("version", m_Version);
    settings.ReadValue("full_version", m_FullVersion);
    if (settings.ReadValue("window_title", text))
        m_WindowTitle = strings.FormatByStringsID(text);
    if (m_WindowTitle.empty())
        m_WindowTitle = MakeWindowTitle(m_Product, m_FullVersion, m_Version);
}

bool CApplication::ReadAllOnDemand() const
{
    bool allOnDemand = true;
    m_Settings->GetChild("settings").ReadValue("all_on_demand", allOnDemand);
    return allOnDemand;
}

void CApplication::OpenLog()
{
    // The company and product come from game.xml; they must stay single folder names.
    std::wstring folder = AppendPath(GetAppDataPath(), MakeFolderName(m_Company));
    folder = AppendPath(folder, MakeFolderName(m_Product));
    m_AppDataFolder = folder;
    if (!CheckExistPath(folder))
        CreateDirectoryTree(folder);
    // A folder left by an earlier version, or made by hand, may be open to other users; what the
    // game keeps there is the user's alone. Without names the folder is the user's data folder
    // itself, which is not the game's to change.
    if (!MakeFolderName(m_Company).empty() || !MakeFolderName(m_Product).empty())
        platform::MakeFolderPrivate(misc::WideToUtf8(folder));
    // A second copy must not write into the first one's log before it learns that it is the second.
    diag::CLog::Instance().Open(AppendPath(folder, L"log.zqlog"), true);
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "app created");
}

bool CApplication::Init()
{
    const misc::CCallScope starting;
    return DoInit();
}

bool CApplication::DoInit()
{
    diag::CLog& log = diag::CLog::Instance();
    log.Print(kChannel, diag::LogInfo, "app init...");
    m_Renderer->EnumerateResolutions();
    const bool allOnDemand = ReadAllOnDemand();
    if (!m_SystemIntegration) {
        log.Claim();
        log.Print(kChannel, diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    // Only now does a copy know whether it is the second one: until here its log has not touched
    // a file another running copy writes.
    if (!m_SystemIntegration->CheckSingleInstance()) {
        log.Abandon();
        return false;
    }
    log.Claim();
    if (!m_SystemIntegration->Init()) {
        log.Print(kChannel, diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    CTextureManager::Instance().SetAllOnDemand(allOnDemand);
    CAudioManager::Instance().SetLoadOnDemand(allOnDemand);
    log.Print(kChannel, diag::LogInfo, "app init complete...");
    return true;
}

void CApplication::DoShutdown()
{
    if (m_ShutDown)
        return;
    diag::CLog::Instance().Print(kChannel, diag::LogTrace, "shutdown...");
    m_State = StateShutDown;
    m_WidgetManager->Reset();
    m_Renderer->ReleaseDeviceResources(false);
    if (m_SystemIntegration) {
        m_SystemIntegration->Shutdown();
        // Without a window nobody could end the loop any more: it ends here.
        m_SystemIntegration->Stop();
    }
    LimitFPS(0);
    m_ShutDown = true;
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "shutdown complete...");
}

void CApplication::OnClose() {}

void CApplication::OnBindLua(lua::CLua&) {}

bool CApplication::CanChangeScreenMode(bool, bool, unsigned, unsigned)
{
    return true;
}

void CApplication::OnActivate(bool) {}

void CApplication::Draw(graphics::CRenderer& renderer)
{
    m_WidgetManager->Draw(renderer);
}

void CApplication::Update() {}

void CApplication::DoLoad()
{
    diag::CLog::Instance().Print(kChannel, diag::LogTrace, "CApplication::DoLoad() start");
    diag::CLog::Instance().Print(kChannel, diag::LogTrace, "CApplication::DoLoad() end");
}

void CApplication::Run()
{
    if (m_SystemIntegration)
        m_SystemIntegration->Run();
}

void CApplication::Load()
{
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "loading...");
    m_State = StateLoading;
    {
        const misc::CCallScope loading;
        DoLoad();
    }
    if (m_State != StateShutDown)
        m_State = StateLoaded;
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "loading complete");
}

void CApplication::Stop()
{
    OnClose();
    if (m_SystemIntegration)
        m_SystemIntegration->Stop();
}

void CApplication::LimitFPS(unsigned fps)
{
    CFrameLimiter::Instance().SetFps(fps);
}

void CApplication::SetMainWindow(const WindowPtr& window)
{
    m_WidgetManager->SetMainWindow(window);
}

CApplication::WindowPtr CApplication::GetMainWindow() const
{
    return m_WidgetManager->GetMainWindow();
}

CApplication::WindowPtr CApplication::GetTopWindow() const
{
    WindowPtr window = GetMainWindow();
    while (window && window->GetChildWindow())
        window = window->GetChildWindow();
    return window;
}

CTimeManager& CApplication::GetTimeManager()
{
    return CTimeManager::Instance();
}

CTextureManager& CApplication::GetTextureManager()
{
    return CTextureManager::Instance();
}

CFontManager& CApplication::GetFontManager()
{
    return CFontManager::Instance();
}

CAudioManager& CApplication::GetAudioManager()
{
    return CAudioManager::Instance();
}

} // namespace zq::core
