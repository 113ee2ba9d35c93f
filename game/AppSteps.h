#pragma once

#include <memory>
#include <string>

namespace zq::core {
class CApplication;
class CSystemIntegration;
}
namespace zq::lua {
class CLua;
}

namespace tavo {

// What the game's start-up asks of the engine and the game layer, one call per step, so that the
// order of the start-up can be followed by a recording stand-in in tests. Each call does the real
// work here.
class CAppSteps {
public:
    virtual ~CAppSteps();

    virtual void SetMemoryPoolSize(std::size_t bytes);
    virtual void SetLoadAllClipObjects(bool loadAll);
    // The platform object the application drives.
    virtual std::unique_ptr<zq::core::CSystemIntegration> CreateSystemIntegration();
    virtual void LimitFPS(zq::core::CApplication& app, unsigned fps);
    // The engine's initialisation; false stops the start-up.
    virtual bool InitApplication(zq::core::CApplication& app);
    // Standard output and error into "tavo_stdout.txt" and "tavo_stderr.txt" in the working
    // folder, or in the application-data folder when the working folder takes no files; true when
    // they were redirected.
    virtual bool RedirectOutput(const std::wstring& appDataFolder);
    static std::wstring ChooseOutputFolder(const std::wstring& working, const std::wstring& appData);
    virtual void LoadProperties(zq::core::CApplication& app, const std::string& path);
    virtual std::unique_ptr<zq::lua::CLua> CreateLua(const std::string& name, bool watch);
    virtual void BindZQ(zq::lua::CLua& lua);
    virtual void BindGame(zq::lua::CLua& lua);
    virtual void BindQE(zq::lua::CLua& lua);
    // Makes the folder (with its parents) when it is missing.
    virtual void MakeSavesFolder(const std::wstring& folder);
    virtual void SetSourceResolution(zq::core::CApplication& app, int width, int height);
    // Options, profiles and records from the saves folder; the options applied.
    virtual void SetProfilesFolder(const std::wstring& folder);
    virtual void SetOptionsFolder(const std::wstring& folder);
    virtual void LoadOptions();
    virtual void LoadProfiles();
    virtual void ApplyOptionsChanges();
    virtual void ApplyMusicChanges();
    virtual void SetRecordsFolder(const std::wstring& folder);
    virtual void LoadRecords();
    virtual void LoadScript(zq::lua::CLua& lua, const std::string& path);
    virtual void CallLuaFunction(zq::lua::CLua& lua, const char* name);
    virtual void SetEditForbiddenChars(const wchar_t* characters);
    // The declarations, in the order the game needs them.
    virtual void LoadParticles();
    virtual void LoadClips();
    virtual void LoadFontDeclarations(zq::core::CApplication& app, const char* path);
    virtual void LoadTextures();
    virtual void LoadTexturesAlpha();
    virtual void LoadSounds();
    virtual void LoadFonts(zq::core::CApplication& app);
};

} // namespace tavo
