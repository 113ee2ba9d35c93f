#include "AppFixture.h"

#include "engine/core/ChangedFiles.h"
#include "engine/core/StandaloneApplicationWindows.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/MappedFile.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/NativeWindow.h"
#include "engine/platform/win/PlatformWindow.h"
#include "support/AsPlayer.h"
#include "support/KeptInputs.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>

using namespace apptest;
using zq::core::CStandaloneApplicationWindows;
namespace gfx = zq::platform::gfx;

namespace {

class WindowedAppTest : public AppTest {
protected:
    WindowedAppTest()
    {
        // Mesa's EGL allocates when loaded and SDL unloads it with the last GL window; keep it loaded
        // so that the leak checker still sees its pointers.
        dlopen("libEGL.so.1", RTLD_NOW | RTLD_NODELETE);
        m_Env.Set("XDG_RUNTIME_DIR", m_Runtime.Path().c_str());
    }
    ~WindowedAppTest() override
    {
        m_App.reset();
        m_Second.reset();
        m_Windows.reset();
    }

    TestApplication& MakeWindowedApp()
    {
        TestApplication& app = MakeApp();
        m_Windows = std::make_unique<CStandaloneApplicationWindows>(false);
        app.SetSystemIntegration(m_Windows.get());
        return app;
    }

    void Pump(CStandaloneApplicationWindows& windows)
    {
        zq::platform::Message m;
        while (windows.GetMessagePump().PeekMessage(m, true))
            windows.GetMessagePump().DispatchMessage(m);
    }

    zqtest::TempDir m_Runtime;
    std::unique_ptr<CStandaloneApplicationWindows> m_Windows;
    std::unique_ptr<CStandaloneApplicationWindows> m_Second;
};

} // namespace

TEST_F(WindowedAppTest, TheLoopRunsFramesInAnOpenGlWindowUntilStopped)
{
    gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
    TestApplication& app = MakeWindowedApp();
    app.SetWindowTitle(L"Quest 2.3");
    ASSERT_TRUE(app.Init());
    app.GetRenderer()->SetSourceResolution(1024, 768);
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 640, 480));
    if (!zq::graphics::CDirect3D::Instance().GetDevice())
        GTEST_SKIP() << "no OpenGL device: " << SDL_GetError();
    SDL_Window* window = zq::platform::CPlatformWindow::FromHandle(m_Windows->GetWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Quest 2.3");
    EXPECT_EQ(app.GetRenderer()->GetWidth(), 640);

    int updates = 0;
    app.onUpdate = [&] {
        if (++updates == 25)
            app.Stop();
    };
    m_Events.clear();
    app.Run();
    EXPECT_EQ(updates, 25);
    // Each pass draws once; the window's paint requests may add frames of their own.
    EXPECT_GE(std::count(m_Events.begin(), m_Events.end(), "draw"), 25);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "close"), 1);

    app.DoShutdown();
    EXPECT_EQ(m_Windows->GetWindowHandle(), 0u);
    EXPECT_EQ(zq::graphics::CDirect3D::Instance().GetDevice(), nullptr);
}

TEST_F(WindowedAppTest, QuitEndsTheInnermostLoopStopEndsThemAll)
{
    TestApplication& app = MakeWindowedApp();
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 320, 240));
    std::vector<std::string> trace;
    int frame = 0;
    int depth = 0;
    app.onUpdate = [&] {
        const int current = ++frame;
        trace.push_back(std::to_string(current) + "@" + std::to_string(depth));
        if (current == 2 || current == 8) {
            // A modal window: frames go on inside the nested loop.
            ++depth;
            m_Windows->RunLoop();
            --depth;
            trace.push_back("back in " + std::to_string(current));
        }
        if (current == 5)
            m_Windows->Quit();
        if (current == 10)
            m_Windows->Stop();
    };
    app.Run();
    EXPECT_EQ(trace, (std::vector<std::string>{"1@0", "2@0", "3@1", "4@1", "5@1", "back in 2", "6@0", "7@0", "8@0",
                                                "9@1", "10@1", "back in 8"}));
}

TEST_F(WindowedAppTest, PaintRendersOneExtraFrame)
{
    TestApplication& app = MakeWindowedApp();
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 320, 240));
    Pump(*m_Windows);
    m_Events.clear();
    const zq::platform::LResult result =
        m_Windows->GetMessagePump().SendMessage(m_Windows->GetWindowHandle(), zq::platform::WM_PAINT, 0, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"draw"}));
}

TEST_F(WindowedAppTest, ASecondCopyAsksTheFirstToComeToTheFront)
{
    TestApplication& app = MakeWindowedApp();
    app.SetProduct(L"Quest: the \u00e9dition/2");
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 320, 240));
    Pump(*m_Windows);

    // The second copy, here in the same process, finds the guard taken and fails its Init quietly.
    m_Second = std::make_unique<CStandaloneApplicationWindows>(false);
    app.SetSystemIntegration(m_Second.get());
    EXPECT_FALSE(app.Init());
    app.SetSystemIntegration(m_Windows.get());
    zq::diag::CLog::Instance().Flush();
    const std::string log = zqtest::ReadFile(m_Data.File("Vorlane Kestrin/log.zqlog"));
    EXPECT_EQ(log.find("error in m_SystemIntegration->Init"), std::string::npos);

    m_Events.clear();
    Pump(*m_Windows);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "registered message"), 1);
    EXPECT_NE(m_Windows->GetNotifyMessage(), 0u);
}

// Without a runtime folder for the session's guard, the data folder's lock still keeps a second copy
// off the first one's saves; it is refused, not sent to the first.
TEST_F(WindowedAppTest, WithoutASessionGuardTheDataFolderStillKeepsASecondCopyOut)
{
    TestApplication& app = MakeWindowedApp();
    app.SetProduct(L"Quest");
    // Neither the runtime folder nor a folder in the temporary one can hold the guard.
    const std::string file = m_Runtime.File("file");
    ASSERT_TRUE(zqtest::WriteFile(file, ""));
    m_Env.Set("XDG_RUNTIME_DIR", "relative");
    m_Env.Set("TMPDIR", file.c_str());
    ASSERT_EQ(zq::platform::CSingleInstance::DefaultFolder(), "");

    EXPECT_TRUE(m_Windows->CheckSingleInstance());
    m_Second = std::make_unique<CStandaloneApplicationWindows>(false);
    EXPECT_FALSE(m_Second->CheckSingleInstance());
    EXPECT_FALSE(m_Second->HandedOver());
}

// A file read in place beside the pack (a video, say) cut short on disk while the game reads it: the
// guard answers what it lost with zeros, and the message loop hands the file to the player's notice.
TEST_F(WindowedAppTest, TheMessageLoopHandsAFileFoundCutShortToTheNotice)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string movie = m_Game.File("intro.ogv");
    ASSERT_TRUE(zqtest::WriteFile(movie, std::string(3 * page, 'v')));
    EXPECT_EQ(zqtest::InChildProcess([&]() -> std::string {
                  zq::platform::MappedFile::OutliveCutShortFiles();
                  zq::core::CChangedFiles& changed = zq::core::CChangedFiles::Instance();
                  changed.Forget();
                  CStandaloneApplicationWindows windows(false);
                  zq::core::CGamePack& pack = zq::core::CGamePack::Instance();
                  std::size_t size = 0;
                  const uint8_t* data = pack.GetFileData("intro.ogv", &size);
                  if (!data || size != 3 * page)
                      return "not mapped";
                  Pump(windows);
                  if (!changed.TakeUntold().empty())
                      return "told before the cut";
                  if (::truncate(movie.c_str(), 100) != 0)
                      return "cannot cut";
                  if (static_cast<const volatile uint8_t*>(data)[2 * page] != 0)
                      return "the lost part does not read as zeros";
                  Pump(windows);
                  const std::wstring told = changed.TakeUntold();
                  pack.ReleaseFileData(data);
                  if (told != zq::misc::Utf8ToWide(movie))
                      return "told \"" + zq::misc::WideToUtf8(told) + "\"";
                  return changed.WasCutShort() ? "" : "not told as cut short";
              }),
              "");
}

TEST_F(WindowedAppTest, WithoutAProductAnyNumberOfCopiesRun)
{
    TestApplication& app = MakeWindowedApp();
    EXPECT_TRUE(m_Windows->CheckSingleInstance());
    m_Second = std::make_unique<CStandaloneApplicationWindows>(false);
    EXPECT_TRUE(m_Second->CheckSingleInstance());
    EXPECT_EQ(m_Windows->GetNotifyMessage(), 0u);
    (void)app;
}

TEST_F(WindowedAppTest, WindowedModesAreCentredAndKeepTheirPlaceWhileTheyFitTheWorkArea)
{
    TestApplication& app = MakeWindowedApp();
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(m_Windows->ApplyScreenMode(false, true, 800, 600));
    zq::misc::Rect<int> work;
    ASSERT_TRUE(zq::platform::CDisplay::GetWorkArea(work));
    zq::platform::CPlatformWindow& window = m_Windows->GetWindow();
    const zq::platform::WindowFrame frame = window.GetFrame();
    EXPECT_EQ(window.GetClientArea(), zq::misc::Rect<int>(0, 0, 800, 600));
    EXPECT_EQ(window.GetPosition().x, work.width / 2 + work.x - (800 + frame.left + frame.right) / 2 + frame.left);
    const zq::misc::Vector<int> placed = window.GetPosition();

    ASSERT_TRUE(m_Windows->ApplyScreenMode(false, true, 640, 480));
    EXPECT_EQ(window.GetClientArea(), zq::misc::Rect<int>(0, 0, 640, 480));
    EXPECT_EQ(window.GetPosition(), placed);
    EXPECT_EQ(zq::platform::CPlatformWindow::GetStyle(window.GetMode()), 0x90CA0000u);

    // In the work area's corner, a larger size would leave part of it off the work area: centred.
    ASSERT_TRUE(window.SetPosition(work.x + work.width - 640 - frame.right, work.y + work.height - 480 - frame.bottom));
    ASSERT_TRUE(m_Windows->ApplyScreenMode(false, true, 800, 600));
    EXPECT_EQ(window.GetPosition().x, work.width / 2 + work.x - (800 + frame.left + frame.right) / 2 + frame.left);
    EXPECT_EQ(window.GetPosition().y, work.height / 2 + work.y - (600 + frame.top + frame.bottom) / 2 + frame.top);
}

namespace {

// A BMP picture of the size, as SDL writes one: 32-bit with an alpha channel.
std::string BmpPicture(int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, 0x80FF8000u);
    std::string bytes(static_cast<size_t>(width * height * 4 + 1024), '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_SaveBMP_RW(surface, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

} // namespace

TEST_F(WindowedAppTest, TheMainWindowTakesTheIconOfTheGameData)
{
    const struct {
        const char* name;
        std::string file;  // icon.bmp; empty for none
        zq::misc::Vector<int> size;
        const char* warning; // what the log says; null for nothing
    } cases[] = {
        {"a picture", BmpPicture(48, 32), {48, 32}, nullptr},
        {"no file", "", {0, 0}, nullptr},
        {"no picture", "BM not a bitmap at all", {0, 0}, "the window icon is no picture: "},
        {"a cut picture", BmpPicture(48, 32).substr(0, 60), {0, 0}, "the window icon is no picture: "},
        // Refused from its header, before the loader takes memory for what it claims.
        {"a picture of 16384x16384 in 54 bytes",
         zqtest::ReadFile(zqtest::TestDataPath("images") + "/invalid-pixels-past-end.bmp"), {0, 0},
         "the window icon is no picture: 54 bytes cannot hold the rows of a picture of 16384x16384 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.empty())
            WriteGameFile("icon.bmp", c.file);
        TestApplication& app = MakeWindowedApp();
        ASSERT_TRUE(app.Init());
        ASSERT_TRUE(m_Windows->ApplyScreenMode(false, true, 320, 240));
        EXPECT_EQ(m_Windows->GetWindow().GetIconSize(), c.size);
        zq::diag::CLog::Instance().Flush();
        const std::string log = zqtest::ReadFile(m_Data.File("Vorlane Kestrin/log.zqlog"));
        EXPECT_EQ(log.find("the window icon is no picture") != std::string::npos, c.warning != nullptr)
            << log;
        if (c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
        m_App.reset();
        m_Windows.reset();
        std::remove(m_Game.File("icon.bmp").c_str());
    }
}

namespace {

// The X server as a bare one (a kiosk) or one with a window manager answers: the window's real size,
// whether a window manager runs, and what became of the application's own placing.
class FullScreenFakeServer : public zq::platform::CNativeWindow {
public:
    FullScreenFakeServer() { zq::platform::CNativeWindow::SetForTests(this); }
    ~FullScreenFakeServer() override { zq::platform::CNativeWindow::SetForTests(nullptr); }

    bool GetClientSize(SDL_Window*, zq::misc::Vector<int>& size) override
    {
        ++asked;
        size = real;
        return true;
    }
    bool HasWindowManager(SDL_Window*) override { return manager; }
    bool MoveResize(SDL_Window*, const zq::misc::Rect<int>& area) override
    {
        placed.push_back(area);
        if (obeys)
            real = zq::misc::Vector<int>(area.width, area.height);
        return obeys;
    }

    zq::misc::Vector<int> real;
    bool manager = false;
    bool obeys = false;
    std::vector<zq::misc::Rect<int>> placed;
    int asked = 0;
};

// A user's click at a window point, through SDL's queue and the application's message pump.
void StandaloneWindowsClick(zq::core::CStandaloneApplicationWindows& windows, int x, int y)
{
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = windows.GetWindowHandle();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// Every library loaded now stays loaded for the rest of the run: with a GL window open that is the
// driver Mesa loaded for it, wherever it lies, which SDL unloads with the last GL window. Reading the
// back buffer leaves allocations in it that the leak checker must still see. (Video is not kept up
// for this: other tests of the program need it down.)
int StandaloneWindowsPinLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The back buffer of the frame just drawn, row by row; empty when it cannot be read.
std::vector<uint32_t> StandaloneWindowsPixels()
{
    dl_iterate_phdr(StandaloneWindowsPinLibrary, nullptr);
    zq::graphics::CDirect3D& d3d = zq::graphics::CDirect3D::Instance();
    std::vector<uint32_t> pixels;
    if (d3d.GetDevice()->ReadSurfacePixels(d3d.GetBackBuffer(), pixels) != gfx::D3D_OK)
        pixels.clear();
    return pixels;
}

} // namespace

// Full screen asked of a server that does not carry it out keeps the window at its size; the
// picture and the clicks follow the size the window really has. Without a window manager the window
// places itself over the display, which a bare server does at once.
TEST_F(WindowedAppTest, FullScreenDrawsAndMapsClicksAtTheWindowsRealSize)
{
    const struct {
        const char* name;
        bool manager;
        bool obeys;
        zq::misc::Vector<int> size; // what the renderer takes
        size_t placed;              // the window's own placing
    } cases[] = {
        {"a window manager, which made it full screen", true, true, {1024, 768}, 0},
        {"no window manager, the window covers the display", false, true, {1024, 768}, 1},
        {"no window manager, the window stays as it was", false, false, {800, 600}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
        TestApplication& app = MakeWindowedApp();
        ASSERT_TRUE(app.Init());
        app.GetRenderer()->SetSourceResolution(1024, 768);
        app.GetRenderer()->SetAvailableResolutions({{1024, 768, true}});
        ASSERT_TRUE(app.ChangeScreenMode(false, true, 800, 600));
        if (!zq::graphics::CDirect3D::Instance().GetDevice())
            GTEST_SKIP() << "no OpenGL device: " << SDL_GetError();
        FullScreenFakeServer server;
        server.manager = c.manager;
        server.obeys = c.obeys;
        server.real = c.manager ? zq::misc::Vector<int>(1024, 768) : zq::misc::Vector<int>(800, 600);
        app.ChangeScreenMode(true, true, 1024, 768);
        Pump(*m_Windows);
        EXPECT_TRUE(app.GetRenderer()->IsFullscreen());
        EXPECT_EQ(zq::misc::Vector<int>(app.GetRenderer()->GetWidth(), app.GetRenderer()->GetHeight()), c.size);
        EXPECT_EQ(zq::graphics::CDirect3D::Instance().GetDevice()->GetBackBufferWidth(), uint32_t(c.size.x));
        ASSERT_EQ(server.placed.size(), c.placed);
        if (c.placed) {
            EXPECT_EQ(server.placed[0], zq::misc::Rect<int>(0, 0, 1024, 768));
        }

        // The click in the middle of the window is the middle of the design area.
        auto window = zq::gui::CBaseWindow::Ptr(new RecordingWindow(m_Events));
        app.GetWidgetManager().SetMainWindow(window);
        Frame();
        m_Events.clear();
        StandaloneWindowsClick(*m_Windows, c.size.x / 2, c.size.y / 2);
        Pump(*m_Windows);
        ASSERT_FALSE(m_Events.empty());
        EXPECT_EQ(m_Events.front().rfind("down 512 384 ", 0), 0u) << m_Events.front();

        if (c.size.x == 800) {
            // The window the offscreen driver made holds 800 x 600: the picture fills it, no bars.
            app.onDraw = [](zq::graphics::CRenderer& renderer) {
                renderer.RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 0, 1024, 768)),
                                           zq::graphics::Color(0xFFFFFFFFu));
            };
            app.Render();
            const std::vector<uint32_t> pixels = StandaloneWindowsPixels();
            ASSERT_EQ(pixels.size(), 800u * 600u);
            for (const auto& p : {zq::misc::Vector<int>(2, 2), zq::misc::Vector<int>(797, 597),
                                  zq::misc::Vector<int>(400, 300)})
                EXPECT_EQ(pixels[p.y * 800 + p.x] & 0xFFFFFFu, 0xFFFFFFu) << p.x << "," << p.y;
        }
        m_App.reset();
        m_Windows.reset();
    }
}

// The server is asked the window's size once for the events of one pump, not for each event of a
// moving mouse (a round trip each); a window event asks again.
TEST_F(WindowedAppTest, AFullScreenWindowsSizeIsAskedOnceForTheEventsOfAPump)
{
    gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
    TestApplication& app = MakeWindowedApp();
    ASSERT_TRUE(app.Init());
    app.GetRenderer()->SetSourceResolution(1024, 768);
    app.GetRenderer()->SetAvailableResolutions({{1024, 768, true}});
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 800, 600));
    if (!zq::graphics::CDirect3D::Instance().GetDevice())
        GTEST_SKIP() << "no OpenGL device: " << SDL_GetError();
    FullScreenFakeServer server;
    server.manager = true;
    server.real = zq::misc::Vector<int>(1024, 768);
    app.ChangeScreenMode(true, true, 1024, 768);
    auto window = zq::gui::CBaseWindow::Ptr(new RecordingWindow(m_Events));
    app.GetWidgetManager().SetMainWindow(window);
    Frame();
    Pump(*m_Windows);

    const auto move = [this](int x) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_Windows->GetWindowHandle();
        e.motion.x = x;
        e.motion.y = 300;
        SDL_PushEvent(&e);
    };
    for (int x = 100; x < 140; ++x)
        move(x);
    server.asked = 0;
    Pump(*m_Windows);
    EXPECT_EQ(server.asked, 1);

    for (int x = 100; x < 120; ++x)
        move(x);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = m_Windows->GetWindowHandle();
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_PushEvent(&moved);
    move(200);
    server.asked = 0;
    Pump(*m_Windows);
    EXPECT_EQ(server.asked, 2);
}

// A tiling window manager, or the user, gives the window another size: the picture is letterboxed
// into it and clicks map into the design area, as at start-up.
TEST_F(WindowedAppTest, AWindowResizedFromOutsideIsFollowedWithTheLetterbox)
{
    gfx::CGfxDriver::SetDefaultBackend(gfx::Backend::OpenGL);
    TestApplication& app = MakeWindowedApp();
    ASSERT_TRUE(app.Init());
    app.GetRenderer()->SetSourceResolution(1024, 768);
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 1024, 768));
    if (!zq::graphics::CDirect3D::Instance().GetDevice())
        GTEST_SKIP() << "no OpenGL device: " << SDL_GetError();
    auto window = zq::gui::CBaseWindow::Ptr(new RecordingWindow(m_Events));
    app.GetWidgetManager().SetMainWindow(window);
    app.onDraw = [](zq::graphics::CRenderer& renderer) {
        renderer.RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(0, 0, 1024, 768)),
                                   zq::graphics::Color(0xFFFFFFFFu));
    };
    Frame();
    Pump(*m_Windows);

    // 800 x 400 holds the 4:3 picture 533 wide, 133.5 from the left.
    SDL_SetWindowSize(zq::platform::CPlatformWindow::FromHandle(m_Windows->GetWindowHandle()), 800, 400);
    Pump(*m_Windows);
    EXPECT_EQ(app.GetRenderer()->GetWidth(), 800);
    EXPECT_EQ(app.GetRenderer()->GetHeight(), 400);
    EXPECT_EQ(app.GetRenderer()->GetActiveRect(), zq::misc::Rect<float>(133.5f, 0, 533, 400));
    EXPECT_EQ(app.GetWidgetManager().GetScreenArea(), app.GetRenderer()->GetActiveRect());

    m_Events.clear();
    StandaloneWindowsClick(*m_Windows, 400, 200);
    Pump(*m_Windows);
    ASSERT_FALSE(m_Events.empty());
    EXPECT_EQ(m_Events.front().rfind("down 512 384 ", 0), 0u) << m_Events.front();

    app.Render();
    const std::vector<uint32_t> pixels = StandaloneWindowsPixels();
    ASSERT_EQ(pixels.size(), 800u * 400u);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {{60, 200, 0x000000u}, {140, 10, 0xFFFFFFu}, {400, 390, 0xFFFFFFu}, {660, 200, 0xFFFFFFu},
                  {740, 200, 0x000000u}};
    for (const auto& p : probes)
        EXPECT_EQ(pixels[p.y * 800 + p.x] & 0xFFFFFFu, p.rgb) << p.x << "," << p.y;
}
