#include "game/ProgramEntry.h"

#include "game/App.h"
#include "game/LoadWindow.h"
#include "game/SavesFile.h"

#include "engine/anim/ClipsLoader.h"
#include "engine/anim/ParticlesLoader.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Language.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/misc/FileWatcher.h"
#include "engine/misc/StringTable.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/MappedFile.h"
#include "engine/platform/sys/StopSignals.h"
#include "engine/sound/AudioManager.h"
#include "engine/sound/SoundsLoader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavo {

namespace {

const char* kChannel = "game";
// The saves live under this folder whatever company game.xml names.
const wchar_t* const kSavesCompany = L"Vorlane Kestrin";

bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// Written as the saves are: whole or not at all, for the user alone, and a link planted at the name
// is replaced, never written through; a failure is told as theirs is.
void WriteLanguageFile(const std::wstring& path, const std::string& code)
{
    zq::platform::AtomicFile file;
    zq::diag::CLog& log = zq::diag::CLog::Instance();
    if (!file.Open(zq::misc::WideToUtf8(path), zq::platform::AtomicFile::OwnerOnly) ||
        !file.Write(code.data(), code.size()) || !file.Commit()) {
        log.PrintW(kChannel, zq::diag::LogError, L"cannot write the language file %ls: %hs", path.c_str(),
                   std::strerror(file.GetError()));
        CSavesFile::NoteUnwritten(path, file.GetError());
    } else if (!file.IsSynced())
        log.PrintW(kChannel, zq::diag::LogWarning, L"the language file %ls is written, but not synced: %hs",
                   path.c_str(), std::strerror(file.GetError()));
}

// A loader's image is written when it was built from XML in this run; one read from a cache stays.
template <class Loader> bool SaveOwned(const Loader& loader)
{
    return !loader.IsOwned() || loader.SaveDump();
}

} // namespace

CEntrySteps::~CEntrySteps() = default;

void CEntrySteps::EnterExecutableFolder()
{
    std::string folder;
    if (zq::platform::GetExecutableFolder(folder))
        zq::platform::SetWorkingFolder(folder);
}

void CEntrySteps::SetFileWatchingDisabled(bool disabled)
{
    zq::misc::SetFileWatchingDisabled(disabled);
}

std::unique_ptr<CApp> CEntrySteps::CreateApp()
{
    return std::make_unique<CApp>();
}

bool CEntrySteps::InitApp(CApp& app)
{
    return app.Init();
}

bool CEntrySteps::WriteTexturesCache()
{
    zq::graphics::CTexturesLoader textures;
    textures.Load();
    const bool saved = SaveOwned(textures);
    textures.Release();
    return saved;
}

bool CEntrySteps::WriteOtherCaches()
{
    zq::core::CSoundsLoader sounds;
    sounds.Load();
    bool saved = SaveOwned(sounds);
    saved = SaveOwned(*zq::misc::anim::CClipsLoader::Instance()) && saved;
    saved = SaveOwned(zq::graphics::CParticlesLoader::Instance()) && saved;
    const zq::misc::CStringTable& strings = zq::misc::CStringTable::Instance();
    saved = (!strings.IsLoaded() || strings.SaveBinaryImages()) && saved;
    saved = zq::core::CFontManager::Instance().SaveDumps() && saved;
    sounds.Release();
    return saved;
}

void CEntrySteps::RunLoadingWindow(CApp& app)
{
    const zq::core::CSettingsGroup& templates = app.GetSettings().GetChild("GUITemplates");
    const zq::core::CSettingsGroup* element = app.GetSettings().GetChildByAttributeRef("window", "id", "loading", true);
    {
        CLoadWindow::Ptr window(new CLoadWindow());
        if (element) {
            const zq::gui::CWidgetLoad load(*window, *element, templates);
        } else {
            zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "no window 'loading' in the settings");
        }
        app.SetMainWindow(window);
    }
    app.Run();
}

void CEntrySteps::Shutdown(CApp& app)
{
    app.DoShutdown();
}

std::string ReadProduct(const std::wstring& gameXml)
{
    zq::core::CSettings settings;
    settings.LoadXmlDirect(gameXml);
    std::string product;
    settings.GetChild("settings").ReadValue("product", product);
    return product;
}

std::wstring MakeSavesFolder(const std::wstring& dataFolder, const std::string& product)
{
    std::wstring folder = zq::core::AppendPath(dataFolder, kSavesCompany);
    // The product comes from a file: one folder name, never a path out of the company's folder.
    folder = zq::core::AppendPath(folder, zq::core::MakeFolderName(zq::misc::Utf8ToWide(product)));
    return zq::core::AppendPath(folder, L"saves");
}

LanguageChoice ChooseLanguage(const std::wstring& savesFolder)
{
    const std::wstring path = zq::core::AppendPath(savesFolder, L"lang");
    // Only a regular file is read: a FIFO at the name would hold the start before any window.
    std::FILE* file = zq::core::FileOpenW(path, L"rb");
    const int openError = file ? 0 : errno;
    if (!file && openError != ENOENT)
        zq::diag::CLog::Instance().PrintW(kChannel, zq::diag::LogWarning,
                                          L"cannot read the language file %ls (%hs); the language is chosen again", path.c_str(),
                                          openError == EINVAL ? "not a regular file" : std::strerror(openError));
    if (file) {
        char code[3] = {0, 0, 0};
        const size_t read = std::fread(code, 1, 2, file);
        std::fclose(file);
        if (read == 2 && IsLowerLetter(code[0]) && IsLowerLetter(code[1])) {
            zq::core::SetForcedLanguage(code);
            return {code, false};
        }
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning,
                                         "the language file holds no two-letter code: written anew");
    }
    // The interface language sticks for later runs through the file; this run uses it anyway.
    std::string code = "aa";
    std::string user;
    if (zq::core::GetUserLanguageCode(user) && user.size() == 2)
        code = user;
    return {code, true};
}

void KeepLanguage(const std::wstring& savesFolder, const LanguageChoice& choice)
{
    if (zq::core::FileAccessW(savesFolder, 0) != 0) {
        zq::core::CreateDirectoryTree(savesFolder);
        zq::core::SetNamedFullAccess(savesFolder, false);
    }
    if (choice.write)
        WriteLanguageFile(zq::core::AppendPath(savesFolder, L"lang"), choice.code);
}

std::string PrepareLanguage(const std::wstring& savesFolder)
{
    const LanguageChoice choice = ChooseLanguage(savesFolder);
    KeepLanguage(savesFolder, choice);
    return choice.code;
}

int WinMain(const std::string& commandLine, CEntrySteps& steps)
{
    // A pipe closed under the game's output, or a limit on file sizes, fails the write it hits, which
    // is told as a full disk is; the game does not end in it with the level unsaved.
    const zq::platform::CFailedWritesNotFatal failedWrites;
    // Nor does it end when a file it reads in place is cut short on disk (an update copied over it).
    zq::platform::MappedFile::OutliveCutShortFiles();
    // The log opens with the application; what the steps before it say is written then.
    zq::diag::CLog::Instance().HoldEarlyLines();
    steps.EnterExecutableFolder();
    steps.SetFileWatchingDisabled(true);
    // The language is read before the application, whose string table takes it; nothing is written
    // into the saves before this copy holds them (a second copy is refused by the application's start).
    const std::wstring savesFolder = MakeSavesFolder(zq::core::GetAppDataPath(), ReadProduct(L"game.xml"));
    const LanguageChoice language = ChooseLanguage(savesFolder);

    std::unique_ptr<CApp> app = steps.CreateApp();
    bool written = true;
    const bool dumps = commandLine.find("--create-dumps") != std::string::npos;
    const bool textures = commandLine.find("--dump-textures") != std::string::npos;
    if (steps.InitApp(*app)) {
        KeepLanguage(savesFolder, language);
        if (dumps || textures) {
            written = steps.WriteTexturesCache();
            if (dumps)
                written = steps.WriteOtherCaches() && written;
        } else {
            steps.RunLoadingWindow(*app);
        }
    } else {
        // A start sent to the copy already running did what was asked; a refused one did not. Caches
        // are written by this copy alone: a build that asked for them is told they are not.
        const zq::core::CSystemIntegration* system = app->GetSystemIntegration();
        const bool handedOver = system && system->HandedOver();
        written = handedOver && !dumps && !textures;
        if (dumps || textures) {
            const char* why = handedOver ? "another copy of the game runs (it was asked to come to the front)"
                                         : "the game did not start (its log and the lines above say why)";
            zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "no cache is written: %s", why);
            std::fprintf(stderr, "tavo: no cache is written: %s\n", why);
        }
    }
    // A game without a display to show it on has said so; it ends as a failed start.
    const bool noDisplay = app->GetSystemIntegration() && app->GetSystemIntegration()->HasNoDisplay();
    steps.Shutdown(*app);
    app.reset();
    // The audio device's thread would otherwise go on mixing into the static destructors' end.
    zq::core::CAudioManager::DestroyInstance();
    return written && !noDisplay ? 0 : 1;
}

} // namespace tavo
