#pragma once

#include <memory>
#include <string>

namespace tavo {

class CApp;

// What the program's entry asks of the game, one call per step, so that tests can follow the order
// with a recording stand-in. Each call does the real work here.
class CEntrySteps {
public:
    virtual ~CEntrySteps();

    // Relative paths (game.xml, game.pack, properties, scripts, branch) resolve beside the program.
    virtual void EnterExecutableFolder();
    virtual void SetFileWatchingDisabled(bool disabled);
    virtual std::unique_ptr<CApp> CreateApp();
    virtual bool InitApp(CApp& app);
    // False when a cache built in this run could not be written (a cache read in is not written).
    virtual bool WriteTexturesCache();
    // Sounds, clips, particles, the string table's images and the fonts; false as above.
    virtual bool WriteOtherCaches();
    // The loading window as the main window, then the frame loop until the game closes.
    virtual void RunLoadingWindow(CApp& app);
    virtual void Shutdown(CApp& app);
};

// The program: the saves folder and its language file, the application, then either the binary
// caches ("--create-dumps", "--dump-textures" anywhere in the command line) or the game. 0, or 1 when
// a cache could not be written: the build that runs it must not pack the earlier file.
int WinMain(const std::string& commandLine, CEntrySteps& steps);

// The attribute product of the settings element of the loose game.xml; empty without one.
std::string ReadProduct(const std::wstring& gameXml);
// <data folder>/Vorlane Kestrin/<product>/saves, the product made a single safe folder name.
std::wstring MakeSavesFolder(const std::wstring& dataFolder, const std::string& product);
// The language file "lang" in the saves folder (made first when missing): two lower-case letters
// force that language for this run; anything else is replaced by the interface language's code. The
// code in force is returned.
std::string PrepareLanguage(const std::wstring& savesFolder);

} // namespace tavo
