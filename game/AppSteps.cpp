/*
 * Each start-up step is a thin call into an engine or game object, mostly a singleton, so a
 * subclass can override any single step. Only output redirection has logic of its own. CanWriteIn
 * probes a folder for both output files, ChooseOutputFolder prefers the working folder, and
 * RedirectOutput probes the chosen folder again before reopening the streams. The loaders hand
 * their results straight on: the texture loader's dump goes to the texture manager, and a local
 * sounds loader passes its declarations to the audio manager. LoadFonts reads the declarations
 * LoadFontDeclarations put into the application, so it must come after that step.
 */
#include "game/AppSteps.h"

#include "game/GameOptions.h"
#include "game/GameLuaApi.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "qe/luaapi/BindQE.h"

#include "engine/anim/Clip.h"
#include "engine/anim/ClipsLoader.h"
#include "engine/anim/ParticlesLoader.h"
#include "engine/core/Application.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/EditWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/misc/TextConvert.h"
#include "engine/sound/AudioManager.h"
#include "engine/sound/SoundsLoader.h"

#include <cstdio>

namespace tavo {

namespace {

// The stdout name comes first and the stderr name second; RedirectOutput relies on this order by
// using indexes 0 and 1.
constexpr const wchar_t* kOutputFiles[] = {L"tavo_stdout.txt", L"tavo_stderr.txt"};

// Whether the output files can be made in the folder (a game folder under /usr is not the user's to
// write; a FIFO or a folder at either name does not take them).
bool CanWriteIn(const std::wstring& folder)
{
    // Both names must take a file; the probe stops with false at the first one that cannot be
    // opened.
    for (const wchar_t* name : kOutputFiles) {
        // Mode "a" creates a missing file but keeps an existing one's contents, so the probe does
        // not wipe the last run's output. The file is closed again at once.
        std::FILE* file = zq::core::FileOpenW(zq::core::AppendPath(folder, name), L"a");
        if (!file)
            return false;
        std::fclose(file);
    }
    return true;
}

} // namespace

CAppSteps::~CAppSteps() = default;

std::wstring CAppSteps::ChooseOutputFolder(const std::wstring& working, const std::wstring& appData)
{
    // The application-data folder is returned without being probed; RedirectOutput probes whatever
    // folder comes back.
    return CanWriteIn(working) ? working : appData;
}

bool CAppSteps::RedirectOutput(const std::wstring& appDataFolder)
{
    // "." is the process's current directory.
    const std::wstring folder = ChooseOutputFolder(L".", appDataFolder);
    // A reopen that fails closes the stream for good: only a folder that takes the file is used.
    if (!CanWriteIn(folder)) {
        zq::diag::CLog::Instance().Print("game", zq::diag::LogWarning,
                                         "standard output stays: no folder takes tavo_stdout.txt");
        return false;
    }
    // The wide paths are converted to UTF-8 because freopen takes a narrow path.
    const std::string out = zq::misc::WideToUtf8(zq::core::AppendPath(folder, kOutputFiles[0]));
    const std::string err = zq::misc::WideToUtf8(zq::core::AppendPath(folder, kOutputFiles[1]));
    // Mode "wt" truncates, so each run starts the files empty.
    const bool redirected = std::freopen(out.c_str(), "wt", stdout) != nullptr;
    // The stderr reopen is evaluated before the stdout result is looked at, so it is tried even
    // when stdout failed. The result is true only when both reopens succeeded.
    return std::freopen(err.c_str(), "wt", stderr) != nullptr && redirected;
}

void CAppSteps::SetMemoryPoolSize(std::size_t bytes)
{
    mluabind::CHost::SetMemoryPoolSize(bytes);
}

void CAppSteps::SetLoadAllClipObjects(bool loadAll)
{
    zq::misc::anim::SetLoadAllClipObjects(loadAll);
}

std::unique_ptr<zq::core::CSystemIntegration> CAppSteps::CreateSystemIntegration()
{
    return std::make_unique<zq::core::CStandaloneApplicationWindows>(false);
}

void CAppSteps::LimitFPS(zq::core::CApplication& app, unsigned fps)
{
    app.LimitFPS(fps);
}

bool CAppSteps::InitApplication(zq::core::CApplication& app)
{
    // The qualified call runs CApplication's own DoInit and skips any override in the
    // application's dynamic type.
    return app.zq::core::CApplication::DoInit();
}

void CAppSteps::LoadProperties(zq::core::CApplication& app, const std::string& path)
{
    app.GetSettings().LoadXml(path);
}

std::unique_ptr<zq::lua::CLua> CAppSteps::CreateLua(const std::string& name, bool watch)
{
    return std::make_unique<zq::lua::CLua>(name, watch);
}

void CAppSteps::BindZQ(zq::lua::CLua& lua)
{
    zq::lua::BindZQ(lua);
}

void CAppSteps::BindGame(zq::lua::CLua& lua)
{
    tavo::BindGame(lua);
}

void CAppSteps::BindQE(zq::lua::CLua& lua)
{
    qe::BindQE(lua);
}

void CAppSteps::MakeSavesFolder(const std::wstring& folder)
{
    // A non-zero result is taken as "missing". An existing folder is left as it is, access
    // included.
    if (zq::core::FileAccessW(folder, 0) != 0) {
        zq::core::CreateDirectoryTree(folder);
        zq::core::SetNamedFullAccess(folder, false);
    }
}

void CAppSteps::SetSourceResolution(zq::core::CApplication& app, int width, int height)
{
    app.GetRenderer()->SetSourceResolution(width, height);
}

void CAppSteps::SetProfilesFolder(const std::wstring& folder)
{
    CProfileManager::Instance().SetSavesFolder(folder);
}

void CAppSteps::SetOptionsFolder(const std::wstring& folder)
{
    CGameOptions::Instance().SetSavesFolder(folder);
}

void CAppSteps::LoadOptions()
{
    CGameOptions::Instance().Load();
}

void CAppSteps::LoadProfiles()
{
    CProfileManager::Instance().Load();
}

void CAppSteps::ApplyOptionsChanges()
{
    CGameOptions::Instance().ApplyOptionsChanges();
}

void CAppSteps::ApplyMusicChanges()
{
    CGameOptions::Instance().ApplyMusicChanges();
}

void CAppSteps::SetRecordsFolder(const std::wstring& folder)
{
    CRecordTable::Instance().SetSavesFolder(folder);
}

void CAppSteps::LoadRecords()
{
    CRecordTable::Instance().Load();
}

void CAppSteps::LoadScript(zq::lua::CLua& lua, const std::string& path)
{
    lua.LoadScript(path);
}

void CAppSteps::CallLuaFunction(zq::lua::CLua& lua, const char* name)
{
    mluabind::CallLuaFunctionNoArgs(lua, name);
}

void CAppSteps::SetEditForbiddenChars(const wchar_t* characters)
{
    zq::gui::SetEditForbiddenChars(characters);
}

void CAppSteps::LoadParticles()
{
    zq::graphics::CParticlesLoader::Instance().Load();
}

void CAppSteps::LoadClips()
{
    zq::misc::anim::CClipsLoader::Instance()->Load();
}

void CAppSteps::LoadFontDeclarations(zq::core::CApplication& app, const char* path)
{
    app.GetResourceDeclarations().LoadFile(path, nullptr);
}

void CAppSteps::LoadTextures()
{
    zq::graphics::CTexturesLoader& textures = zq::graphics::CTexturesLoader::Instance();
    textures.Load();
    // The loader must be filled by Load before the texture manager builds from it.
    zq::core::CTextureManager::Instance().BuildFromDump(textures);
}

void CAppSteps::LoadTexturesAlpha()
{
    zq::graphics::CTexturesAlpha::Instance().Load();
}

void CAppSteps::LoadSounds()
{
    zq::core::CSoundsLoader sounds;
    sounds.Load();
    zq::core::CAudioManager::Instance().LoadSoundDeclarations(sounds);
    // Release is called only after the audio manager has taken the declarations from the loader.
    sounds.Release();
}

void CAppSteps::LoadFonts(zq::core::CApplication& app)
{
    // Fonts are made from the root group of the application's resource declarations, which
    // LoadFontDeclarations fills.
    zq::core::CFontManager::Instance().LoadAll(app.GetResourceDeclarations().GetRootGroup());
}

} // namespace tavo
