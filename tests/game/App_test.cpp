/*
 * Tests the game application's start-up and its run-time controls without doing real work. A
 * CAppSteps subclass records each step as text in a vector that the fixture owns, and hands out a
 * fake platform and plain Lua hosts. The fixture writes the settings into game.xml, reopens the
 * game pack, and builds a CApp that takes ownership of the steps. It keeps a raw pointer to the
 * steps so that tests can reach the fake platform. Tests compare the recorded order, the effects
 * of the debug level, the FPS overlay settings, the frame-limit keys, the script calls on run and
 * stop, and the choice of output files.
 */
#include "game/App.h"

#include "core/AppFixture.h"
#include "support/FifoAtName.h"

#include "engine/core/FrameLimiter.h"
#include "engine/gui/Cursor.h"
#include "engine/lua/Lua.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/win/VirtualKeys.h"

#include <lua.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using apptest::FakeSystemIntegration;
using tavo::CApp;
using zq::misc::WideToUtf8;

namespace {

// Writes down every start-up step in the shared list and does nothing else, except that it hands
// out a fake platform object and real (unbound) Lua hosts.
class RecordingSteps : public tavo::CAppSteps {
public:
    // The events live in the fixture, so the record outlives the steps object once the app owns
    // it. initResult becomes InitApplication's return value.
    RecordingSteps(std::vector<std::string>& events, bool initResult) : m_Events(events), m_InitResult(initResult)
    {
    }

    // Set by CreateSystemIntegration and owned by the app. It stays valid only while that app
    // exists.
    FakeSystemIntegration* platform = nullptr;

    void SetMemoryPoolSize(std::size_t bytes) override { Add("SetMemoryPoolSize " + std::to_string(bytes)); }
    void SetLoadAllClipObjects(bool all) override { Add(std::string("SetLoadAllClipObjects ") + (all ? "1" : "0")); }
    std::unique_ptr<zq::core::CSystemIntegration> CreateSystemIntegration() override
    {
        Add("CreateSystemIntegration");
        auto made = std::make_unique<FakeSystemIntegration>(m_Platform);
        platform = made.get();
        return made;
    }
    void LimitFPS(zq::core::CApplication&, unsigned fps) override { Add("LimitFPS " + std::to_string(fps)); }
    bool InitApplication(zq::core::CApplication& app) override
    {
        // Records whether the application already holds the platform object made just before. A
        // reordered start-up would log "without".
        Add(std::string("InitApplication ") + (app.GetSystemIntegration() == platform ? "with platform" : "without"));
        return m_InitResult;
    }
    // Only records the step. The real redirection is tested separately below through a plain
    // CAppSteps.
    bool RedirectOutput(const std::wstring&) override
    {
        Add("RedirectOutput");
        return false;
    }
    void LoadProperties(zq::core::CApplication&, const std::string& path) override { Add("LoadProperties " + path); }
    std::unique_ptr<zq::lua::CLua> CreateLua(const std::string& name, bool watch) override
    {
        Add("CreateLua " + name + (watch ? " watched" : ""));
        // A real Lua host under the requested name. The later binding and script steps log its id
        // from it, and tests can run code in it.
        return std::make_unique<zq::lua::CLua>(name, false);
    }
    void BindZQ(zq::lua::CLua& lua) override { Add("BindZQ " + lua.GetId()); }
    void BindGame(zq::lua::CLua& lua) override { Add("BindGame " + lua.GetId()); }
    void BindQE(zq::lua::CLua& lua) override { Add("BindQE " + lua.GetId()); }
    void MakeSavesFolder(const std::wstring& folder) override { Add("MakeSavesFolder " + WideToUtf8(folder)); }
    void SetSourceResolution(zq::core::CApplication&, int w, int h) override
    {
        Add("SetSourceResolution " + std::to_string(w) + "x" + std::to_string(h));
    }
    void SetProfilesFolder(const std::wstring& f) override { Add("SetProfilesFolder " + WideToUtf8(f)); }
    void SetOptionsFolder(const std::wstring& f) override { Add("SetOptionsFolder " + WideToUtf8(f)); }
    void LoadOptions() override { Add("LoadOptions"); }
    void LoadProfiles() override { Add("LoadProfiles"); }
    void ApplyOptionsChanges() override { Add("ApplyOptionsChanges"); }
    void ApplyMusicChanges() override { Add("ApplyMusicChanges"); }
    void SetRecordsFolder(const std::wstring& f) override { Add("SetRecordsFolder " + WideToUtf8(f)); }
    void LoadRecords() override { Add("LoadRecords"); }
    void LoadScript(zq::lua::CLua&, const std::string& path) override { Add("LoadScript " + path); }
    void CallLuaFunction(zq::lua::CLua& lua, const char* name) override
    {
        Add(std::string("CallLuaFunction ") + name);
        // Unlike the other steps, this one still calls the base version after recording.
        tavo::CAppSteps::CallLuaFunction(lua, name);
    }
    void SetEditForbiddenChars(const wchar_t* c) override { Add("SetEditForbiddenChars " + WideToUtf8(c)); }
    void LoadParticles() override { Add("LoadParticles"); }
    void LoadClips() override { Add("LoadClips"); }
    void LoadFontDeclarations(zq::core::CApplication&, const char* path) override
    {
        Add(std::string("LoadFontDeclarations ") + path);
    }
    void LoadTextures() override { Add("LoadTextures"); }
    void LoadTexturesAlpha() override { Add("LoadTexturesAlpha"); }
    void LoadSounds() override { Add("LoadSounds"); }
    void LoadFonts(zq::core::CApplication&) override { Add("LoadFonts"); }

private:
    void Add(const std::string& event) { m_Events.push_back(event); }

    std::vector<std::string>& m_Events;
    std::vector<std::string> m_Platform;
    bool m_InitResult;
};

class GameAppTest : public apptest::AppTest {
protected:
    // Destroys the app, and the steps it owns, before the fixture's base class is torn down.
    ~GameAppTest() override { m_Game_.reset(); }

    // The settings text is inserted as attributes of the settings element. The pack is reopened so
    // the new file is read. Tests that build several apps reset the previous one first.
    CApp& MakeGame(const std::string& settings, bool initResult = true)
    {
        WriteGameFile("game.xml", "<?xml version=\"1.0\"?><settings company=\"Kestrel\" product=\"Tavo Test\" " +
                                      settings + "/>");
        zq::core::CGamePack::Reopen(m_Game.Path());
        auto steps = std::make_unique<RecordingSteps>(m_Events, initResult);
        m_Steps = steps.get();
        m_Game_ = std::make_unique<CApp>(std::move(steps));
        return *m_Game_;
    }

    RecordingSteps* m_Steps = nullptr;
    std::unique_ptr<CApp> m_Game_;
};

TEST_F(GameAppTest, StartUpRunsItsStepsInOrder)
{
    CApp& app = MakeGame("");
    ASSERT_TRUE(app.Init());
    // The saves folder is the application data folder plus "/saves". Profiles, options and records
    // all use it.
    const std::string saves = WideToUtf8(app.GetAppDataFolder()) + "/saves";
    EXPECT_EQ(WideToUtf8(app.GetSavesFolder()), saves);
    const std::vector<std::string> expected = {
        "SetMemoryPoolSize 10485760",
        "SetLoadAllClipObjects 0",
        "CreateSystemIntegration",
        "LimitFPS 50",
        "InitApplication with platform",
        "LoadProperties properties/constants.xml",
        "LoadProperties properties/effects.xml",
        "LoadProperties properties/guitemplates.xml",
        "LoadProperties properties/gui.xml",
        "CreateLua main watched",
        "BindZQ main",
        "BindGame main",
        "BindQE main",
        "MakeSavesFolder " + saves,
        "SetSourceResolution 1024x768",
        "SetProfilesFolder " + saves,
        "SetOptionsFolder " + saves,
        "LoadOptions",
        "LoadProfiles",
        "ApplyOptionsChanges",
        "ApplyMusicChanges",
        "SetRecordsFolder " + saves,
        "LoadRecords",
        "LoadScript scripts/main.lua",
        "CallLuaFunction Init",
        "SetEditForbiddenChars ~`!@#$%^&*()_+=-?/.,|\"';:[{]}\\<>",
        "LoadParticles",
        "LoadClips",
        "LoadFontDeclarations properties/fonts.xml",
        "LoadTextures",
        "LoadTexturesAlpha",
        "LoadSounds",
        "LoadFonts",
    };
    EXPECT_EQ(m_Events, expected);
    // The start-up must register a group timer named main with the time manager.
    EXPECT_NE(zq::core::CTimeManager::Instance().GetTimer("main"), nullptr);

    // From debug level 2 the output streams go to files, right after the engine's start.
    m_Game_.reset();
    m_Events.clear();
    ASSERT_TRUE(MakeGame("debug=\"2\"").Init());
    // Index 4 is InitApplication, so the redirection must come at index 5, before the first
    // properties file is loaded.
    ASSERT_GT(m_Events.size(), 6u);
    EXPECT_EQ(m_Events[5], "RedirectOutput");
    EXPECT_EQ(m_Events[6], "LoadProperties properties/constants.xml");
}

// Scripts reach the group timer "main" by name and may destroy it: the game's end then leaves alone
// a group made later at the freed place.
TEST_F(GameAppTest, TheMainGroupTimerGoneTakesNoLaterGroupWithIt)
{
    ASSERT_TRUE(MakeGame("").Init());
    zq::core::CTimeManager& time = zq::core::CTimeManager::Instance();
    // This destroys main through the manager, the way a script could. A group made afterwards may
    // then occupy the freed address.
    time.GetTimer("main")->Destroy();
    time.AttachGroupTimer("later", nullptr);
    m_Game_.reset();
    EXPECT_NE(time.GetTimer("later"), nullptr);
}

TEST_F(GameAppTest, AFailedEngineStartStopsTheStartUp)
{
    CApp& app = MakeGame("", false);
    // When the engine fails to start, Init stops right after InitApplication and no Lua host is
    // created.
    EXPECT_FALSE(app.Init());
    ASSERT_FALSE(m_Events.empty());
    EXPECT_EQ(m_Events.back(), "InitApplication with platform");
    EXPECT_EQ(app.GetLua(), nullptr);
}

TEST_F(GameAppTest, FpsOverlaySettings)
{
    struct Case {
        const char* settings;
        bool show;
        const char* font;
    };
    // An empty font name falls back to the default. When the overlay is off, the configured font
    // is ignored and the default is reported.
    const Case cases[] = {
        {"", false, "white_font_16"},
        {"show_fps=\"true\" show_fps_font=\"title_font_32\"", true, "title_font_32"},
        {"show_fps=\"true\" show_fps_font=\"\"", true, "white_font_16"},
        {"show_fps=\"false\" show_fps_font=\"title_font_32\"", false, "white_font_16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        m_Game_.reset();
        CApp& app = MakeGame(c.settings);
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(app.IsShowFps(), c.show);
        EXPECT_EQ(WideToUtf8(app.GetFpsFontName()), c.font);
    }
}

TEST_F(GameAppTest, PageUpAndPageDownMoveTheFrameLimitOnlyFromDebugLevelTwo)
{
    using zq::platform::VK_NEXT;
    using zq::platform::VK_PRIOR;
    struct Case {
        int debug;
        std::vector<int> keys;
        unsigned limit;
    };
    // Page Down lowers the limit by 5 and Page Up raises it, within 5 to 50. For example, 50 − 5 ×
    // 5 = 25, and 50 − 5 − 5 + 5 = 45. Twelve presses stop at 5. At debug level 1 the keys change
    // nothing.
    const Case cases[] = {
        {1, {VK_NEXT, VK_NEXT}, 50},
        {2, {VK_NEXT, VK_NEXT, VK_NEXT, VK_NEXT, VK_NEXT}, 25},
        {2, {VK_PRIOR}, 50},
        {2, std::vector<int>(12, VK_NEXT), 5},
        {3, {VK_NEXT, VK_NEXT, VK_PRIOR}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug);
        m_Game_.reset();
        CApp& app = MakeGame("debug=\"" + std::to_string(c.debug) + "\"");
        ASSERT_TRUE(app.Init());
        for (int key : c.keys)
            m_Steps->platform->Send(zq::platform::WM_KEYDOWN, static_cast<zq::platform::WParam>(key));
        EXPECT_EQ(app.GetFpsLimitStep(), c.limit);
        if (c.debug >= 2) {
            // The limiter follows the step, also when the key changed nothing.
            EXPECT_EQ(zq::core::CFrameLimiter::Instance().GetPeriod(), 1000 / c.limit);
        }
    }
}

TEST_F(GameAppTest, ClosingCallsTheScriptsAndRunGameStartsThem)
{
    CApp& app = MakeGame("");
    ASSERT_TRUE(app.Init());
    // The script logs each call into a global, so the order of Run and quest.OnClose can be read
    // back after Stop.
    ASSERT_TRUE(app.GetLua()->Run(std::string("calls = '' quest = {} function quest.OnClose() calls = calls .. 'close;' "
                                              "return 1 end function Run() calls = calls .. 'run;' end")));
    app.RunGame();
    // Running the game turns on custom cursors in the cursor singleton.
    EXPECT_TRUE(zq::gui::CCursor::Instance().IsCustomCursorsEnabled());
    app.Stop();
    lua_State* L = app.GetLua()->GetLuaState();
    lua_getglobal(L, "calls");
    EXPECT_STREQ(lua_tostring(L, -1), "run;close;");
    lua_pop(L, 1);
    // The singleton outlives the app, so the test turns custom cursors off again for the tests
    // that follow.
    zq::gui::CCursor::Instance().EnableCustomCursors(false);
}

// A FIFO at either output file's name in the game folder neither holds the start nor takes the
// output: both files go to the application's data folder.
TEST_F(GameAppTest, AFifoAtAnOutputFileNeitherHoldsTheStartNorTakesTheOutput)
{
    for (const char* name : {"tavo_stdout.txt", "tavo_stderr.txt"}) {
        SCOPED_TRACE(name);
        zqtest::TempDir appData;
        const std::string path = m_Game.File(name);
        {
            zqtest::FifoAtName fifo(path);
            ASSERT_TRUE(fifo.IsMade());
            // Copies of the original descriptors let the test restore stdout and stderr once the
            // redirection has taken them.
            const int out = ::dup(STDOUT_FILENO);
            const int err = ::dup(STDERR_FILENO);
            tavo::CAppSteps steps;
            const bool redirected = steps.RedirectOutput(zq::misc::Utf8ToWide(appData.Path()));
            std::fputs("out\n", stdout);
            std::fputs("err\n", stderr);
            // The flush pushes the buffered text into the redirected files before the descriptors
            // are restored.
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::close(out);
            ::close(err);
            EXPECT_TRUE(redirected);
        }
        // The files are read only after the original streams are back.
        EXPECT_EQ(zqtest::ReadFile(appData.File("tavo_stdout.txt")), "out\n");
        EXPECT_EQ(zqtest::ReadFile(appData.File("tavo_stderr.txt")), "err\n");
        // The FIFO path is removed before the next name is tried.
        std::filesystem::remove(path);
    }
}

TEST_F(GameAppTest, OutputGoesToTheApplicationDataWhenTheWorkingFolderTakesNoFiles)
{
    const std::wstring working = zq::misc::Utf8ToWide(m_Game.Path());
    const std::wstring appData = zq::misc::Utf8ToWide(m_Data.Path());
    // A working folder that exists is used. A folder that does not exist falls back to the
    // application data folder.
    EXPECT_EQ(tavo::CAppSteps::ChooseOutputFolder(working, appData), working);
    EXPECT_EQ(tavo::CAppSteps::ChooseOutputFolder(working + L"/not_there", appData), appData);
}

} // namespace
