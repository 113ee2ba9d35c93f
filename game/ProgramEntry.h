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

// The program: the language read from the saves, the application, the saves folder and its language
// file once the application holds them, then either the binary caches ("--create-dumps",
// "--dump-textures" anywhere in the command line) or the game. 0; 1 when a cache could not be written
// (the build that runs it must not pack the earlier file) or when the application refused to start,
// unless it was because a copy of this session runs and came to the front instead.
int WinMain(const std::string& commandLine, CEntrySteps& steps);

// The attribute product of the settings element of the loose game.xml; empty without one.
std::string ReadProduct(const std::wstring& gameXml);
// <data folder>/Vorlane Kestrin/<product>/saves, the product made a single safe folder name.
std::wstring MakeSavesFolder(const std::wstring& dataFolder, const std::string& product);
// The language file "lang" in the saves folder: two lower-case letters force that language for this
// run; anything else is to be replaced by the interface language's code, which is chosen. Reads only.
struct LanguageChoice {
    std::string code;
    bool write = false; // the file is to be written with the code
};
LanguageChoice ChooseLanguage(const std::wstring& savesFolder);
// Makes the saves folder when missing and writes the language file when the choice says so.
void KeepLanguage(const std::wstring& savesFolder, const LanguageChoice& choice);
// Both; the code in force is returned.
std::string PrepareLanguage(const std::wstring& savesFolder);

} // namespace tavo
