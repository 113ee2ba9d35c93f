#include "AppFixture.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"
#include "engine/platform/win/Messages.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdlib>

using namespace apptest;
using zq::core::CApplication;
using zq::graphics::Resolution;

namespace {

std::vector<std::string> Without(std::vector<std::string> events, const std::string& drop)
{
    events.erase(std::remove(events.begin(), events.end(), drop), events.end());
    return events;
}

} // namespace

TEST(ApplicationTitle, EmptyTitleIsProductAndVersion)
{
    struct Case {
        const wchar_t* product;
        const wchar_t* fullVersion;
        unsigned version;
        const wchar_t* title;
    };
    const Case cases[] = {
        {L"Quest", L"", 203, L"Quest 2.3"},
        {L"Quest", L"2.3 beta", 203, L"Quest 2.3 beta"},
        {L"Quest", L"", 105, L"Quest 1.5"},
        {L"Quest", L"", 110, L"Quest 1.10"},
        {L"Quest", L"", 7, L"Quest 0.7"},
        {L"", L"", 0, L" 0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CApplication::MakeWindowTitle(c.product, c.fullVersion, c.version), c.title) << c.version;
}

TEST_F(AppTest, ConstructionPublishesTheApplicationAndOpensTheLogInTheDataFolder)
{
    TestApplication& app = MakeApp();
    EXPECT_EQ(zq::core::g_Application, &app);
    EXPECT_TRUE(zq::diag::CLog::Instance().IsOpen());
    zq::diag::CLog::Instance().Flush();
    const std::string log = zqtest::ReadFile(m_Data.File("Vorlane Kestrin/log.zqlog"));
    EXPECT_NE(log.find("[app][1]: app created"), std::string::npos) << log;
    m_App.reset();
    EXPECT_EQ(zq::core::g_Application, nullptr);
}

TEST_F(AppTest, InitChecksTheSingleInstanceBeforeThePlatform)
{
    struct Case {
        bool singleInstance;
        bool platformInit;
        bool result;
        bool errorLogged;
    };
    const Case cases[] = {
        {true, true, true, false},
        {false, true, false, false},
        {true, false, false, true},
    };
    for (const Case& c : cases) {
        m_Platform.singleInstance = c.singleInstance;
        m_Platform.initResult = c.platformInit;
        TestApplication& app = MakeApp();
        EXPECT_EQ(app.Init(), c.result);
        zq::diag::CLog::Instance().Flush();
        const std::string log = zqtest::ReadFile(m_Data.File("Vorlane Kestrin/log.zqlog"));
        EXPECT_EQ(log.find("error in m_SystemIntegration->Init") != std::string::npos, c.errorLogged) << log;
        EXPECT_EQ(log.find("app init complete...") != std::string::npos, c.result) << log;
        m_App.reset();
    }
}

class ScreenModeTest : public AppTest {
protected:
    ScreenModeTest()
    {
        TestApplication& app = MakeApp();
        app.GetRenderer()->SetSourceResolution(1024, 768);
        app.GetRenderer()->SetAvailableResolutions(
            {Resolution(1280, 1024, true), Resolution(1920, 1080, true), Resolution(800, 600, false)});
    }
};

TEST_F(ScreenModeTest, FullScreenSizesComeFromTheModeList)
{
    using Mode = FakeSystemIntegration::ScreenMode;
    struct Case {
        bool fullscreen;
        bool bits32;
        unsigned width;
        unsigned height;
        Mode applied;
    };
    const Case cases[] = {
        // Width or height 0: the desktop in full screen with 32-bit colour.
        {false, false, 0, 600, {true, true, 1920, 1080}},
        {true, true, 1920, 1080, {true, true, 1920, 1080}},
        // A size offered only in the other depth switches the depth.
        {true, true, 800, 600, {true, false, 800, 600}},
        {true, false, 1280, 1024, {true, true, 1280, 1024}},
        // A size not offered takes the first mode.
        {true, false, 640, 480, {true, true, 1280, 1024}},
    };
    for (const Case& c : cases) {
        m_Platform.modes.clear();
        m_App->ChangeScreenMode(c.fullscreen, c.bits32, c.width, c.height);
        ASSERT_EQ(m_Platform.modes.size(), 1u);
        EXPECT_EQ(m_Platform.modes[0], c.applied) << c.width << "x" << c.height;
    }
}

TEST_F(ScreenModeTest, AnEmptyModeListKeepsTheRequestedSize)
{
    m_App->GetRenderer()->SetAvailableResolutions({});
    m_App->ChangeScreenMode(true, true, 640, 480);
    ASSERT_EQ(m_Platform.modes.size(), 1u);
    EXPECT_EQ(m_Platform.modes[0], (FakeSystemIntegration::ScreenMode{true, true, 640, 480}));
}

TEST_F(ScreenModeTest, WindowedSizesFollowTheDpiAndFitTheWorkArea)
{
    struct Case {
        float dpi;
        Rect<int> work;
        Vector<int> frame;
        unsigned width;
        unsigned height;
        Vector<int> client;
    };
    const Case cases[] = {
        // 120 DPI: the client area grows with the scale.
        {1.25f, {0, 0, 1920, 1040}, {16, 38}, 1024, 768, {1280, 960}},
        // Too big for the work area: shrunk by the scaled 15-pixel margin, then to the design aspect
        // by narrowing (1241 x 834 is wider than 4:3).
        {1.25f, {0, 0, 1280, 900}, {16, 38}, 1024, 768, {1112, 834}},
        // Taller than 4:3 after the margin: the height shrinks.
        {1.0f, {0, 0, 1000, 760}, {0, 0}, 1024, 768, {985, 738}},
        // Within 0.01 of 4:3 after the margin: left as it is, never taller than the work area.
        {1.0f, {0, 0, 1010, 760}, {0, 0}, 1024, 768, {995, 745}},
        // Fits: unchanged.
        {1.0f, {0, 0, 1920, 1040}, {16, 38}, 800, 600, {800, 600}},
    };
    for (const Case& c : cases) {
        m_Platform.dpi = Vector<float>(c.dpi, c.dpi);
        m_Platform.workArea = c.work;
        m_Platform.frame = c.frame;
        m_Platform.modes.clear();
        m_App->ChangeScreenMode(false, true, c.width, c.height);
        ASSERT_EQ(m_Platform.modes.size(), 1u);
        EXPECT_EQ(Vector<int>(m_Platform.modes[0].width, m_Platform.modes[0].height), c.client)
            << c.work.width << "x" << c.work.height << " at " << c.dpi;
        EXPECT_LE(m_Platform.modes[0].height + c.frame.y * c.dpi, c.work.height);
        EXPECT_FALSE(m_Platform.modes[0].fullscreen);
    }
}

// The window manager tells the frame only once the window it made shows: the window is fitted
// again with it, so that on a screen the size of the design the whole window still fits, and the
// renderer takes the size the window ends with.
TEST_F(ScreenModeTest, AWindowFramedOnlyOnceShownIsFittedAgainWithItsFrame)
{
    m_Platform.workArea = Rect<int>(0, 0, 1024, 768);
    m_Platform.frame = Vector<int>(2, 21);
    m_Platform.frameOnceShown = true;
    m_App->ChangeScreenMode(false, true, 1024, 768);
    ASSERT_FALSE(m_Platform.modes.empty());
    const FakeSystemIntegration::ScreenMode last = m_Platform.modes.back();
    EXPECT_EQ(Vector<int>(last.width, last.height), Vector<int>(976, 732));
    EXPECT_FALSE(last.fullscreen);
    EXPECT_EQ(m_App->GetRenderer()->GetWidth(), 976);
    EXPECT_EQ(m_App->GetRenderer()->GetHeight(), 732);

    // Known from the start, it takes one change.
    m_Platform.modes.clear();
    m_App->ChangeScreenMode(false, true, 800, 600);
    EXPECT_EQ(m_Platform.modes.size(), 1u);
}

TEST_F(ScreenModeTest, ResultTellsWhetherTheRendererChangedAndTimeResumesEitherWay)
{
    EXPECT_TRUE(m_App->ChangeScreenMode(false, true, 800, 600));
    EXPECT_EQ(m_App->GetRenderer()->GetWidth(), 800);
    EXPECT_FALSE(m_App->ChangeScreenMode(false, true, 800, 600));

    m_App->allowScreenMode = false;
    m_Platform.modes.clear();
    EXPECT_FALSE(m_App->ChangeScreenMode(false, true, 1024, 768));
    EXPECT_TRUE(m_Platform.modes.empty());
    m_App->allowScreenMode = true;

    m_Platform.applyResult = false;
    EXPECT_FALSE(m_App->ChangeScreenMode(false, true, 1024, 768));
    EXPECT_EQ(m_App->GetRenderer()->GetWidth(), 800);
    EXPECT_EQ(zq::core::CTimeManager::Instance().GetRoot()->GetPauseCount(), 0);
}

TEST_F(AppTest, LoadEndsLoadedUnlessShutDownMeanwhile)
{
    TestApplication& app = MakeApp();
    EXPECT_EQ(app.GetState(), CApplication::StateCreated);
    int during = -1;
    app.onLoad = [&] { during = app.GetState(); };
    app.Load();
    EXPECT_EQ(during, CApplication::StateLoading);
    EXPECT_EQ(app.GetState(), CApplication::StateLoaded);

    app.onLoad = [&] { app.DoShutdown(); };
    app.Load();
    EXPECT_EQ(app.GetState(), CApplication::StateShutDown);
}

TEST_F(AppTest, DoShutdownRunsOnceAndEndsTheLoopWithoutTheCloseHook)
{
    TestApplication& app = MakeApp();
    app.DoShutdown();
    app.DoShutdown();
    EXPECT_EQ(m_Events, (std::vector<std::string>{"shutdown", "platform shutdown", "platform stop"}));
    EXPECT_EQ(app.GetState(), CApplication::StateShutDown);
}

TEST_F(AppTest, TickRunsItsStepsInOrder)
{
    TestApplication& app = MakeApp();
    m_Platform.client = Rect<int>(0, 0, 800, 600);
    m_Platform.mouse = Vector<int>(10, 10);
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    m_Events.clear();

    // A recorded click due now, application time read by the game's update, a shutdown request.
    zq::replay::CRecord& record = zq::replay::CRecord::Instance();
    record.Start();
    record.RecordMouseDown(Vector<int>(5, 6), 0, 0);
    record.Stop();
    ASSERT_TRUE(record.SaveEvents(L"replay"));
    ASSERT_TRUE(zq::replay::CPlayback::Instance().LoadEvents(L"replay"));
    zq::replay::CPlayback::Instance().Start();
    // The player steps before time moves on in a tick: its event at 0 is due in the next one.
    Frame();
    m_Events.clear();
    int timeInUpdate = -1;
    app.onUpdate = [&] {
        timeInUpdate = zq::core::CTimeManager::Instance().GetAppTime();
        app.Shutdown();
    };
    m_Clock.Advance(20.0);
    app.Tick();

    EXPECT_EQ(m_Events, (std::vector<std::string>{"down 5 6 0 0 @20", "window update", "update", "mouse position",
                                                  "cursor kind", "shutdown", "platform shutdown", "platform stop"}));
    EXPECT_EQ(timeInUpdate, 40);
}

TEST_F(AppTest, TheCursorShapeIsUpdatedOnlyWithThePointerInTheClientArea)
{
    struct Case {
        Vector<int> mouse;
        bool shape;
    };
    const Case cases[] = {
        {{100, 50}, true}, {{100 + 799, 50 + 599}, true}, {{99, 50}, false}, {{100 + 800, 60}, false},
        {{120, 50 + 600}, false},
    };
    TestApplication& app = MakeApp();
    m_Platform.client = Rect<int>(0, 0, 800, 600);
    m_Platform.windowOrigin = Vector<int>(100, 50);
    for (const Case& c : cases) {
        m_Platform.mouse = c.mouse;
        m_Events.clear();
        app.Tick();
        EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "cursor kind"), c.shape ? 1 : 0)
            << c.mouse.x << "," << c.mouse.y;
    }
}

TEST_F(AppTest, ShutdownRequestTakesEffectAtTheEndOfATickAndEndsTheLoop)
{
    TestApplication& app = MakeApp();
    int updates = 0;
    app.onUpdate = [&] {
        if (++updates == 3)
            app.Shutdown();
    };
    app.Run();
    EXPECT_EQ(m_Platform.frames, 3);
    EXPECT_TRUE(app.IsShutDown());
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "close"), 0);

    // Nothing runs after the shutdown, neither ticks nor renders.
    m_Events.clear();
    Frame();
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(AppTest, ShutdownRequestedByAMessageTakesEffectAtTheEndOfTheNextTick)
{
    TestApplication& app = MakeApp();
    Frame();
    app.Shutdown();
    EXPECT_FALSE(app.IsShutDown());
    m_Events.clear();
    Frame();
    EXPECT_TRUE(app.IsShutDown());
    EXPECT_EQ(Without(m_Events, "mouse position"),
              (std::vector<std::string>{"update", "shutdown", "platform shutdown", "platform stop"}));
}

TEST_F(AppTest, GetTopWindowFollowsTheChildWindows)
{
    TestApplication& app = MakeApp();
    EXPECT_EQ(app.GetTopWindow(), nullptr);
    boost::intrusive_ptr<zq::gui::CBaseWindow> main(new zq::gui::CBaseWindow("main"));
    boost::intrusive_ptr<zq::gui::CBaseWindow> dialog(new zq::gui::CBaseWindow("dialog"));
    boost::intrusive_ptr<zq::gui::CBaseWindow> question(new zq::gui::CBaseWindow("question"));
    app.SetMainWindow(main);
    EXPECT_EQ(app.GetTopWindow(), nullptr);
    Frame();
    EXPECT_EQ(app.GetTopWindow(), main);
    main->AddChildWindow(dialog);
    dialog->AddChildWindow(question);
    EXPECT_EQ(app.GetTopWindow(), question);
    EXPECT_EQ(app.GetMainWindow(), main);
}

TEST_F(AppTest, TickStepsTheCollectorsOfTheNamedLuaHosts)
{
    MakeApp();
    Frame();
    // Whatever an earlier test left, the last step is now at most 1000 ms before application time 0.
    zq::lua::CLua::StepGarbageCollectors();
    zq::lua::CLua host("main", false);
    // The step comes before the time update in a tick: the twelfth tick sees 1100 ms.
    for (int i = 0; i < 12; ++i)
        Frame(100.0);
    ASSERT_EQ(zq::core::CTimeManager::Instance().GetAppTime(), 1200);
    // The ticks stepped within the last 1000 ms; without them this call would step the host.
    EXPECT_EQ(zq::lua::CLua::StepGarbageCollectors(), 0);
    for (int i = 0; i < 11; ++i) {
        m_Clock.Advance(100.0);
        zq::core::CTimeManager::Instance().Update();
    }
    EXPECT_EQ(zq::lua::CLua::StepGarbageCollectors(), 1);
}

TEST_F(AppTest, EachRunSeedsTheRandomGeneratorDifferently)
{
    // Seeded from the application time, which is about 0 at construction, every run would repeat.
    std::vector<int> firsts;
    for (int run = 0; run < 3; ++run) {
        MakeApp();
        firsts.push_back(std::rand());
        m_App.reset();
    }
    EXPECT_FALSE(firsts[0] == firsts[1] && firsts[1] == firsts[2]);
}

// Every piece of work the engine itself starts that can run a script is a running call: a handler
// in it lets go of the last holder of what the work reads next, and that still lives, reading as
// gone, until the work is done; then it is deleted. Programs on the engine get this without opening
// anything themselves.
TEST_F(AppTest, TheEnginesOwnWorkKeepsWhatItsHandlersLetGoOfUntilItIsDone)
{
    struct Probe : zq::misc::CRefCountedObj {
        explicit Probe(bool& deleted) : m_Deleted(deleted) {}
        ~Probe() override { m_Deleted = true; }
        bool& m_Deleted;
    };
    TestApplication& app = MakeApp();
    app.GetRenderer()->SetSourceResolution(1024, 768);
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 1024, 768));
    std::function<void()> onDraw;
    app.onDraw = [&](zq::graphics::CRenderer&) { onDraw(); };
    const struct {
        const char* work;
        std::function<void()>& handler;
        std::function<void()> run;
    } cases[] = {
        {"the start", app.onInit, [&] { ASSERT_TRUE(app.Init()); }},
        {"the load", app.onLoad, [&] { app.Load(); }},
        {"a frame step", app.onUpdate, [&] { app.Tick(); }},
        {"the drawing of a frame", onDraw, [&] { app.Render(); }},
        {"a message", app.onMessage, [&] { m_Platform.Send(zq::platform::WM_MOUSEMOVE); }},
    };
    for (const auto& c : cases) {
        bool deleted = false;
        boost::intrusive_ptr<Probe> probe(new Probe(deleted));
        Probe* read = probe.get();
        bool livedThrough = false;
        bool readAsGone = false;
        c.handler = [&] {
            probe.reset();
            livedThrough = !deleted;
            readAsGone = read->IsRetired();
        };
        c.run();
        c.handler = nullptr;
        EXPECT_TRUE(livedThrough) << c.work << ": deleted under the work";
        EXPECT_TRUE(readAsGone) << c.work;
        EXPECT_TRUE(deleted) << c.work << ": still waiting after the work";
    }
}
