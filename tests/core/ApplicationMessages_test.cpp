/*
 * Drives the application's message handler with window messages through the fake platform, then
 * checks the side effects. These are the pause count of the root time node, media pause, the
 * application state, which hook events reach the shared list, and the replay player. Messages are
 * sent between Frame calls, so each check sees the state that one message left before the next
 * tick.
 */
#include "AppFixture.h"
#include "support/LogCapture.h"

#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <SDL.h>

#include <algorithm>

using namespace apptest;
using namespace zq::platform;
using zq::core::CApplication;
using zq::core::CTimeManager;

namespace {

int RootPauses()
{
    // Counts the pauses held on the root of the time tree, which is where inactivity pauses
    // application time.
    return CTimeManager::Instance().GetRoot()->GetPauseCount();
}

// Ctrl and Alt as the live key-state queries see them, for one scope.
class HeldModifiers {
public:
    // Sets the live SDL modifier state for this scope and restores the previous state on
    // destruction, so a test can make the live keys differ from a message's recorded modifiers.
    explicit HeldModifiers(SDL_Keymod mods) : m_Old(SDL_GetModState()) { SDL_SetModState(mods); }
    ~HeldModifiers() { SDL_SetModState(m_Old); }

private:
    SDL_Keymod m_Old;
};

} // namespace

TEST_F(AppTest, MinimisingAndDeactivationPauseTimeAndMediaOnceInAnyOrder)
{
    struct Step {
        uint32_t msg;
        WParam wParam;
    };
    const Step minimize{WM_SIZE, SIZE_MINIMIZED};
    const Step restore{WM_SIZE, SIZE_RESTORED};
    const Step lose{WM_ACTIVATEAPP, 0};
    const Step gain{WM_ACTIVATEAPP, 1};
    // All four interleavings of minimise/restore with deactivate/reactivate, plus each pair alone.
    // The pause must not be doubled or released early by whichever event comes second.
    const std::vector<std::vector<Step>> orders = {
        {minimize, lose, gain, restore},
        {minimize, lose, restore, gain},
        {lose, minimize, gain, restore},
        {lose, minimize, restore, gain},
        {lose, gain},
        {minimize, restore},
    };
    for (const auto& order : orders) {
        TestApplication& app = MakeApp();
        Frame();
        for (std::size_t i = 0; i < order.size(); ++i) {
            m_Platform.Send(order[i].msg, order[i].wParam);
            const bool last = i + 1 == order.size();
            EXPECT_EQ(app.IsActive(), last);
            // While anything keeps the application inactive, time is paused exactly once.
            EXPECT_EQ(RootPauses(), last ? 0 : 1);
            if (i == 0) {
                EXPECT_TRUE(app.IsMediaPaused());
            }
        }
        EXPECT_FALSE(app.IsMediaPaused());
        // However many causes overlap, OnActivate is called once with false and once with true.
        EXPECT_EQ(app.activations, (std::vector<bool>{false, true}));
        m_App.reset();
        // Each order needs a fresh application and a fresh time tree, or the pause count and
        // activations would carry over.
        CTimeManager::DestroyInstance();
    }
}

TEST_F(AppTest, InactiveTimeDoesNotCount)
{
    MakeApp();
    Frame();
    const int before = CTimeManager::Instance().GetAppTime();
    m_Platform.Send(WM_ACTIVATEAPP, 0);
    m_Events.clear();
    Frame(500.0);
    // An inactive tick sleeps and returns: no update, and the clock's 500 ms are not application time.
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "update"), 0);
    m_Platform.Send(WM_ACTIVATEAPP, 1);
    Frame(20.0);
    // Only the 20 ms after reactivation are added; the 500 ms inactive frame adds nothing.
    EXPECT_EQ(CTimeManager::Instance().GetAppTime(), before + 20);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "update"), 1);
}

TEST_F(AppTest, LosingFocusWhileLoadingInFullScreenKeepsLoading)
{
    TestApplication& app = MakeApp();
    // A fullscreen mode is applied only if it is among the renderer's available resolutions.
    app.GetRenderer()->SetAvailableResolutions({zq::graphics::Resolution(1024, 768, true)});
    app.ChangeScreenMode(true, true, 1024, 768);
    ASSERT_TRUE(app.GetRenderer()->IsFullscreen());
    Frame();
    app.SetState(CApplication::StateLoading);

    m_Platform.Send(WM_ACTIVATEAPP, 0);
    // During loading, deactivation switches to the inactive-loading state instead of pausing time,
    // but media is still paused.
    EXPECT_EQ(app.GetState(), CApplication::StateLoadingInactive);
    EXPECT_EQ(RootPauses(), 0);
    EXPECT_TRUE(app.IsMediaPaused());
    m_Events.clear();
    const int before = CTimeManager::Instance().GetAppTime();
    Frame(60.0);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "update"), 1);
    // Loading keeps running: the frame updates once and the full 60 ms count as application time.
    EXPECT_EQ(CTimeManager::Instance().GetAppTime(), before + 60);

    m_Platform.Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(app.GetState(), CApplication::StateLoading);
    EXPECT_EQ(RootPauses(), 0);
    EXPECT_FALSE(app.IsMediaPaused());
}

TEST_F(AppTest, MinimisedDrawsNothingButStillCloses)
{
    TestApplication& app = MakeApp();
    app.ChangeScreenMode(false, true, 640, 480);
    Frame();
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "draw"), 1);

    m_Platform.Send(WM_SIZE, SIZE_MINIMIZED);
    m_Events.clear();
    Frame();
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "draw"), 0);

    m_Platform.Send(WM_CLOSE);
    // Close handling still runs while minimised: OnClose, then a platform stop, then default
    // processing, as the last three events.
    EXPECT_EQ(std::vector<std::string>(m_Events.end() - 3, m_Events.end()),
              (std::vector<std::string>{"close", "platform stop", "default processing"}));
    EXPECT_TRUE(m_Platform.stopped);
}

TEST_F(AppTest, CloseRequestsStopTheLoop)
{
    for (uint32_t msg : {WM_CLOSE, WM_QUIT, WM_ENDSESSION}) {
        MakeApp();
        // The previous iteration left stopped set, so it is cleared to make each message prove it
        // stops the loop itself.
        m_Platform.stopped = false;
        m_Events.clear();
        m_Platform.Send(msg);
        EXPECT_TRUE(m_Platform.stopped) << msg;
        EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "close"), 1) << msg;
        m_App.reset();
    }
}

TEST_F(AppTest, AfterShutdownMessagesGetDefaultProcessingOnly)
{
    TestApplication& app = MakeApp();
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    app.DoShutdown();
    m_Events.clear();
    for (uint32_t msg : {WM_CLOSE, WM_LBUTTONDOWN, WM_ACTIVATEAPP, WM_SIZE})
        m_Platform.Send(msg, msg == WM_SIZE ? SIZE_MINIMIZED : 0);
    // After shutdown, every message, including close, input, activation and resize, only falls
    // through to default processing, which reaches neither hooks nor widgets.
    EXPECT_EQ(m_Events, std::vector<std::string>(4, "default processing"));
    // The deactivation sent after shutdown is ignored, so the application stays active.
    EXPECT_TRUE(app.IsActive());
}

TEST_F(AppTest, InputReachesTheWidgetsOnlyWhileActive)
{
    TestApplication& app = MakeApp();
    app.ChangeScreenMode(false, true, 1024, 768);
    app.GetRenderer()->SetSourceResolution(1024, 768);
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    m_Events.clear();
    m_Platform.Send(WM_KEYDOWN, 'A', 0x001E0001);
    m_Platform.Send(WM_ACTIVATEAPP, 0);
    m_Platform.Send(WM_KEYDOWN, 'B', 0x00300001);
    ASSERT_FALSE(m_Events.empty());
    // The window writes the key as 65 and keyData 0x001E0001 in decimal (1966081), which shows the
    // message reached it unchanged before deactivation.
    EXPECT_EQ(m_Events[0].rfind("key down 65 1966081 0 0 @", 0), 0u) << m_Events[0];
    EXPECT_EQ(std::count_if(m_Events.begin(), m_Events.end(),
                            [](const std::string& e) { return e.rfind("key down 66", 0) == 0; }),
              0);

    // The click that brings the focus back comes right after the activation, in the same pump: it
    // is a click as any other.
    m_Events.clear();
    m_Platform.Send(WM_ACTIVATEAPP, 1);
    // Activation, window activation and focus come first, so the click that follows tests input
    // arriving in the same pump as reactivation.
    m_Platform.Send(WM_ACTIVATE, WA_ACTIVE);
    m_Platform.Send(WM_SETFOCUS);
    m_Platform.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(300, 200));
    m_Platform.Send(WM_LBUTTONUP, 0, MakeLParam(300, 200));
    const auto clicks = [&](const char* what) {
        return std::count_if(m_Events.begin(), m_Events.end(),
                             [&](const std::string& e) { return e.rfind(std::string(what) + " 300 200", 0) == 0; });
    };
    EXPECT_EQ(clicks("down"), 1);
    EXPECT_EQ(clicks("up"), 1);
}

TEST_F(AppTest, CtrlAltPStartsAndStopsPlaybackCtrlPGoesToTheWidgets)
{
    TestApplication& app = MakeApp();
    boost::intrusive_ptr<RecordingWindow> window(new RecordingWindow(m_Events));
    app.SetMainWindow(window);
    Frame();
    zq::replay::CRecord& record = zq::replay::CRecord::Instance();
    record.Start();
    record.RecordKeyDown('X', 0, 0);
    record.RecordKeyDown('Y', 0, 0);
    // Two recorded key downs are saved as "replay", which the toggle loads, so the event count
    // below is 2.
    ASSERT_TRUE(record.SaveEvents(L"replay"));
    zq::replay::CPlayback& playback = zq::replay::CPlayback::Instance();

    // What counts is what was held with the key: Ctrl and Alt may be let go before its message is
    // handled, or pressed since.
    const uint16_t ctrlAlt = KMOD_LCTRL | KMOD_LALT;
    m_Events.clear();
    for (WParam key : {WParam('P'), WParam(VK_F1)}) {
        // Both P and F1 with Ctrl+Alt toggle playback; each press is consumed, with 1 returned and
        // stored as the message result.
        EXPECT_EQ(m_Platform.Send(WM_KEYDOWN, key, 0, ctrlAlt), 1);
        EXPECT_EQ(m_Platform.message.result, 1);
        EXPECT_TRUE(playback.IsPlaying());
        EXPECT_EQ(playback.GetEventCount(), 2u);
        EXPECT_EQ(m_Platform.Send(WM_KEYDOWN, key, 0, ctrlAlt), 1);
        EXPECT_FALSE(playback.IsPlaying());
    }
    // The toggle went nowhere else.
    EXPECT_TRUE(m_Events.empty());

    {
        // Ctrl+Alt are held live, but the message says only Ctrl was held with the key, so the
        // message's modifiers decide, and it goes to the window as an ordinary key down.
        HeldModifiers held(static_cast<SDL_Keymod>(ctrlAlt));
        m_Platform.Send(WM_KEYDOWN, 'P', 0, KMOD_LCTRL);
    }
    EXPECT_FALSE(playback.IsPlaying());
    ASSERT_EQ(m_Events.size(), 2u);
    // The window received 'P' as 80, with the message's modifiers rather than the live ones.
    EXPECT_EQ(m_Events[0].rfind("key down 80 0 0 2", 0), 0u) << m_Events[0];
}

// A game folder as built has no replay: the key then plays nothing, and the log says so and where
// it looked. A recording held from before plays again without a word.
TEST_F(AppTest, PlaybackStartsEvenWithoutAFileAndStopsAtItsFirstStep)
{
    MakeApp();
    Frame();
    {
        zqtest::LogCapture log;
        m_Platform.Send(WM_KEYDOWN, 'P', 0, KMOD_LCTRL | KMOD_LALT);
        // With no replay file in the game folder, the key still starts playback but logs where it
        // looked.
        EXPECT_TRUE(log.Contains("[app][2]: nothing to replay: no readable file \"replay\" in " + m_Game.Path()))
            << log.Text();
    }
    EXPECT_TRUE(zq::replay::CPlayback::Instance().IsPlaying());
    Frame();
    // An empty playback ends on the next frame.
    EXPECT_FALSE(zq::replay::CPlayback::Instance().IsPlaying());

    zq::replay::CRecord& record = zq::replay::CRecord::Instance();
    record.Start();
    record.RecordKeyDown('X', 0, 0);
    ASSERT_TRUE(record.SaveEvents(L"held"));
    // A recording loaded beforehand is played by the key without the missing-file message, with
    // its single event.
    ASSERT_TRUE(zq::replay::CPlayback::Instance().LoadEvents(L"held"));
    zqtest::LogCapture log;
    m_Platform.Send(WM_KEYDOWN, 'P', 0, KMOD_LCTRL | KMOD_LALT);
    EXPECT_FALSE(log.Contains("nothing to replay")) << log.Text();
    EXPECT_EQ(zq::replay::CPlayback::Instance().GetEventCount(), 1u);
}
