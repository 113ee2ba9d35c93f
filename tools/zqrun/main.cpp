// zqrun: runs the engine's application object on a game folder: the window titled from game.xml,
// the frame loop under the 50 fps limiter, the log in the application-data folder, and the engine's
// test card drawn through the renderer every frame. It stands in for the game's program entry until
// that exists. Before the first frame it loads the game's declarations as the game will: the fonts
// of "properties/fonts.xml", the textures of "properties/resources.xml" (or their cache), the
// texture alpha cache, then the fonts themselves. Over the card it opens the sample's widget
// gallery (the window "gallery" of properties/gui.xml, scripted by scripts/gallery.lua) as the main
// window: its buttons, scroll bar, list, combo box, edit and Lua widget take the mouse and keys.
//
//   zqrun [--frames N] [--level ID] [game folder]
//
// --frames N closes the window after N frames (smoke tests); without it the program runs until the
// window is closed. --level ID plays that level of the quest instead of showing the gallery: the
// level host "qe_level" with the engine's API, the level made from the quest cache (or the quest
// XML), started by scripts/game_engine/quest.lua in a full-screen window, with its inventory box,
// back arrow and game cursor; every frame runs the scripts' threads and the effects, as the game's
// update does. The game folder defaults to the current folder.

#include "engine/core/Application.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/Window.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/zqrun/SampleGallery.h"
#include "tools/zqrun/TestCard.h"
#include "qe/EffectsList.h"
#include "qe/Level.h"
#include "qe/LevelStart.h"
#include "qe/LuaThreadManager.h"
#include "qe/Quest.h"
#include "qe/QuestData.h"
#include "qe/SceneWidget.h"
#include "tools/common/ToolMain.h"

#include <lua.hpp>

#include <memory>

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The application of this program: the base behaviour, the test card under the widget gallery, and
// the optional frame limit.
class CRunApplication : public zq::core::CApplication {
public:
    CRunApplication(unsigned long frameLimit, std::string level) : m_FrameLimit(frameLimit), m_LevelId(std::move(level)) {}
    ~CRunApplication() override
    {
        qe::CLuaThreadManager::Instance().Clear();
        m_LevelLua.reset();
    }

    void Update() override
    {
        if (m_FrameLimit != 0 && ++m_Frames == m_FrameLimit)
            Stop();
        if (m_LevelLua) {
            qe::CLuaThreadManager::Instance().ManageThreads();
            qe::CEffectsList::Instance().Update();
        }
    }

    void DoLoad() override
    {
        CApplication::DoLoad();
        zq::tools::LoadSampleDeclarations(*this);
        m_Card.SetFonts(zq::core::CFontManager::Instance().GetItem("title_font_32"),
                        zq::core::CFontManager::Instance().GetItem("white_font_16"));
        if (!m_LevelId.empty())
            StartLevel();
        else if (m_Gallery.Open(GetSettings()))
            SetMainWindow(m_Gallery.GetWindow());
    }

    void Draw(zq::graphics::CRenderer& renderer) override
    {
        m_Card.Draw(renderer);
        CApplication::Draw(renderer);
    }

private:
    void StartLevel()
    {
        qe::CQuestData& data = qe::CQuestData::Instance();
        data.Load();
        m_Level = data.CreateLevel(m_LevelId.c_str());
        if (!m_Level) {
            std::fprintf(stderr, "zqrun: the quest has no level %s\n", m_LevelId.c_str());
            Stop();
            return;
        }
        m_Window.reset(new zq::gui::CWindow);
        m_Window->SetSize(1024, 768);
        SetMainWindow(m_Window);
        m_LevelLua = std::make_unique<zq::lua::CLua>("qe_level", true);
        zq::lua::BindZQ(*m_LevelLua);
        // The scripts put the level's widgets into the window.
        qe::StartLevel(m_LevelLua.get(), m_Window.get(), m_Level.get(), "", nullptr, "", L"", "", false);
        // Whatever the scripts left in the global: only a scene widget is read as one.
        if (const auto* scene = mluabind::GlobalHeld<qe::CSceneWidget>(*m_LevelLua, "quest.scene_widget"))
            zq::tools::PrintOutput("level %s shows scene %s\n", m_LevelId.c_str(), scene->GetSceneId().c_str());
    }

    unsigned long m_FrameLimit;
    std::string m_LevelId;
    unsigned long m_Frames = 0;
    boost::intrusive_ptr<qe::CLevel> m_Level;
    boost::intrusive_ptr<zq::gui::CWindow> m_Window;
    std::unique_ptr<zq::lua::CLua> m_LevelLua;
    zq::tools::CTestCard m_Card;
    zq::tools::CSampleGallery m_Gallery;
};

int Usage()
{
    std::fprintf(stderr, "usage: zqrun [--frames N] [--level ID] [game folder]\n");
    return 2;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    // Wide texts go to the log as UTF-8 through the C library.
    std::setlocale(LC_CTYPE, "C.UTF-8");

    unsigned long frames = 0;
    std::string folder;
    std::string level;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtoul(argv[++i], &end, 10);
            if (!end || *end != '\0' || frames == 0)
                return Usage();
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc && argv[i + 1][0] != '\0') {
            level = argv[++i];
        } else if (argv[i][0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[i];
        }
    }
    // Every relative data path (game.xml, game.pack, properties) resolves in the game folder.
    if (!folder.empty() && !zq::platform::SetWorkingFolder(folder)) {
        std::fprintf(stderr, "zqrun: cannot enter %s\n", folder.c_str());
        return 1;
    }

    // Mesa's libraries stay loaded until the process ends: unloaded with the window, the blocks they
    // keep for the process would be reported as leaks from unknown code under the sanitizers.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_GL_LoadLibrary(nullptr);

    int result = 0;
    std::wstring log;
    {
        // The platform object outlives the application, whose shutdown still talks to it.
        zq::core::CStandaloneApplicationWindows windows(false);
        CRunApplication app(frames, level);
        app.SetSystemIntegration(&windows);
        log = app.GetAppDataFolder() + L"/log.zqlog";
        app.LimitFPS(50);
        if (!app.Init()) {
            std::fprintf(stderr, "zqrun: not started: another copy runs, or no window can be made\n");
            result = 1;
        } else {
            app.GetRenderer()->SetSourceResolution(1024, 768);
            app.ChangeScreenMode(false, true, 1024, 768);
            if (windows.GetWindowHandle() == 0) {
                std::fprintf(stderr, "zqrun: the window could not be made\n");
                result = 1;
            } else {
                app.Load();
                app.Run();
            }
        }
        app.DoShutdown();
    }
    zq::tools::PrintOutput("log: %s\n", zq::misc::WideToUtf8(log).c_str());
    return result;
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqrun", argc, argv, ToolMain);
}
