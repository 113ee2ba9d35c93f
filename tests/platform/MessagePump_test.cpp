#include "engine/platform/sys/Clock.h"
#include "engine/platform/win/MessagePump.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

using namespace zq::platform;

namespace {

constexpr WindowHandle kPumpWindow = 5;

TEST(MessagePump, PostedMessagesComeOutInOrderAndPeekingCanLeaveThem)
{
    FakeClock clock(1000.0);
    CMessagePump pump;
    pump.PostMessage(kPumpWindow, WM_USER, 1, 10);
    clock.Advance(5.0);
    pump.PostMessage(kPumpWindow, WM_USER + 1, 2, 20);

    Message m;
    ASSERT_TRUE(pump.PeekMessage(m, false));
    EXPECT_EQ(m.msg, WM_USER);
    ASSERT_TRUE(pump.PeekMessage(m, true));
    EXPECT_EQ(m.msg, WM_USER);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 10);
    EXPECT_EQ(m.time, 1000u);
    ASSERT_TRUE(pump.PeekMessage(m, true));
    EXPECT_EQ(m.msg, WM_USER + 1);
    EXPECT_EQ(m.time, 1005u);
    EXPECT_FALSE(pump.PeekMessage(m, true));
    EXPECT_EQ(pump.GetQueueLength(), 0u);
}

// Each level sends the next message from inside its handler, far deeper than 256 levels, and then
// checks that its own record, held by reference the whole time, is still its own.
TEST(MessagePump, CurrentMessageRecordsNestWithoutLimit)
{
    constexpr WParam kDepth = 1000;
    CMessagePump pump;
    std::size_t deepest = 0;
    int intact = 0;
    pump.SetWindowProc([&](CMessagePump& p) -> LResult {
        Message& mine = p.GetCurrentMessage();
        const WParam level = mine.wParam;
        deepest = std::max(deepest, p.GetDispatchDepth());
        if (level > 0) {
            const LResult inner = p.SendMessage(kPumpWindow, WM_USER, level - 1, static_cast<LParam>(level) * 2);
            EXPECT_EQ(inner, static_cast<LResult>(level - 1));
        }
        if (&p.GetCurrentMessage() == &mine && mine.msg == WM_USER && mine.wParam == level &&
            mine.lParam == static_cast<LParam>(level + 1) * 2)
            ++intact;
        return static_cast<LResult>(level);
    });

    EXPECT_EQ(pump.SendMessage(kPumpWindow, WM_USER, kDepth, static_cast<LParam>(kDepth + 1) * 2),
              static_cast<LResult>(kDepth));
    EXPECT_EQ(deepest, kDepth + 1);
    EXPECT_EQ(intact, static_cast<int>(kDepth + 1));
    EXPECT_EQ(pump.GetDispatchDepth(), 0u);
    EXPECT_EQ(pump.GetCurrentMessage().msg, WM_NULL);
}

TEST(MessagePump, DefaultProcessingStoresItsResultAndTurnsAltF4IntoClose)
{
    CMessagePump pump;
    std::vector<std::pair<uint32_t, std::size_t>> seen; // message and dispatch depth
    LResult storedResult = -1;
    pump.SetWindowProc([&](CMessagePump& p) -> LResult {
        seen.emplace_back(p.GetCurrentMessage().msg, p.GetDispatchDepth());
        const LResult result = p.DefaultMessageHandler();
        storedResult = p.GetCurrentMessage().result;
        return result;
    });

    EXPECT_EQ(pump.SendMessage(kPumpWindow, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(storedResult, 1);

    // F4 without Alt is only a key.
    pump.SendMessage(kPumpWindow, WM_SYSKEYDOWN, VK_F4, 0x003E0001);
    EXPECT_EQ(pump.GetQueueLength(), 0u);

    pump.SendMessage(kPumpWindow, WM_SYSKEYDOWN, VK_F4, static_cast<LParam>(0x003E0001 | KF_ALTDOWN_BIT));
    Message m;
    ASSERT_TRUE(pump.PeekMessage(m, true));
    EXPECT_EQ(m.window, kPumpWindow);
    EXPECT_EQ(m.msg, WM_SYSCOMMAND);
    EXPECT_EQ(m.wParam, SC_CLOSE);
    seen.clear();
    pump.DispatchMessage(m);
    const std::vector<std::pair<uint32_t, std::size_t>> expected = {{WM_SYSCOMMAND, 1}, {WM_CLOSE, 2}};
    EXPECT_EQ(seen, expected);
}

TEST(MessagePump, RegisteredMessageNumbersAreStablePerName)
{
    const uint32_t a = CMessagePump::RegisterMessage(L"NotifyQuest");
    const uint32_t b = CMessagePump::RegisterMessage(L"NotifyOther");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_LE(a, kLastRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(CMessagePump::RegisterMessage(L"NotifyQuest"), a);
    EXPECT_EQ(CMessagePump::RegisterMessage(L""), 0u);
}

// An outer loop whose handler runs a modal loop: Quit ends only the modal loop, Stop ends both,
// and a message queued when Stop came is left undelivered by both.
TEST(MessagePump, QuitEndsTheInnermostLoopAndStopEndsEveryLoop)
{
    CMessagePump pump;
    bool stop = false;
    bool quit = false;
    int outerFrames = 0;
    int innerFrames = 0;
    std::vector<uint32_t> handled;
    const uint32_t kModalQuit = WM_USER + 1;
    const uint32_t kModalStop = WM_USER + 2;
    const uint32_t kAfterStop = WM_USER + 3;

    pump.SetWindowProc([&](CMessagePump& p) -> LResult {
        const uint32_t msg = p.GetCurrentMessage().msg;
        handled.push_back(msg);
        if (msg == kModalQuit || msg == kModalStop) {
            innerFrames = 0;
            p.RunLoop(stop, quit, [&] {
                ++innerFrames;
                if (innerFrames == 3) {
                    if (msg == kModalQuit) {
                        quit = true;
                    } else {
                        p.PostMessage(kPumpWindow, kAfterStop, 0, 0);
                        stop = true;
                    }
                }
            });
            // The modal loop ran inside this dispatch; the record must still be this message's.
            EXPECT_EQ(p.GetCurrentMessage().msg, msg);
        }
        return 0;
    });

    pump.RunLoop(stop, quit, [&] {
        ++outerFrames;
        if (outerFrames == 2)
            pump.PostMessage(kPumpWindow, kModalQuit, 0, 0);
        if (outerFrames == 4)
            pump.PostMessage(kPumpWindow, kModalStop, 0, 0);
        ASSERT_LT(outerFrames, 100) << "the loop did not end";
    });

    EXPECT_TRUE(stop);
    EXPECT_FALSE(quit);
    EXPECT_EQ(outerFrames, 4);
    EXPECT_EQ(innerFrames, 3);
    EXPECT_EQ(handled, (std::vector<uint32_t>{kModalQuit, kModalStop}));
    EXPECT_EQ(pump.GetQueueLength(), 1u);
}

TEST(MessagePump, EventSourcesArePolledWhenTheQueueRunsDry)
{
    CMessagePump pump;
    int polls = 0;
    pump.AddEventSource([&](CMessagePump& p) {
        if (++polls == 2)
            p.PostMessage(kPumpWindow, WM_USER, 0, 0);
    });
    Message m;
    EXPECT_FALSE(pump.PeekMessage(m, true));
    ASSERT_TRUE(pump.PeekMessage(m, true));
    EXPECT_EQ(m.msg, WM_USER);
    EXPECT_EQ(polls, 2);
}

// A closed terminal (SIGHUP), its quit key (SIGQUIT), SIGUSR1 and SIGUSR2 close the program as
// SIGTERM does through SDL: a quit request for the main window once the queue runs dry, and the process goes on. A process
// that ignores the signal (nohup) or handles it itself keeps it so; the default action is back once
// the pump is gone.
TEST(MessagePump, AHangUpQuitKeyOrUserSignalIsAQuitRequestWhereTheSignalHadItsDefaultAction)
{
    static volatile std::sig_atomic_t ownHandler = 0;
    const struct {
        const char* what;
        void (*before)(int);
        bool quits;
    } cases[] = {
        {"the default action", SIG_DFL, true},
        {"ignored", SIG_IGN, false},
        {"a handler of the program's", [](int) { ownHandler = ownHandler + 1; }, false},
    };
    for (const int signal : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + c.what);
            ownHandler = 0;
            struct sigaction before {};
            before.sa_handler = c.before;
            sigemptyset(&before.sa_mask);
            ASSERT_EQ(::sigaction(signal, &before, nullptr), 0);
            {
                CMessagePump pump;
                pump.SetMainWindow(kPumpWindow);
                ASSERT_EQ(::raise(signal), 0);
                Message m;
                const bool queued = pump.PeekMessage(m, true);
                EXPECT_EQ(queued, c.quits);
                if (queued) {
                    EXPECT_EQ(m.msg, WM_QUIT);
                    EXPECT_EQ(m.window, kPumpWindow);
                }
                // Once: the next pump finds nothing.
                EXPECT_FALSE(pump.PeekMessage(m, true));
                EXPECT_EQ(ownHandler, c.before == SIG_DFL || c.before == SIG_IGN ? 0 : 1);
            }
            struct sigaction after {};
            ASSERT_EQ(::sigaction(signal, nullptr, &after), 0);
            EXPECT_EQ(after.sa_handler, c.before);
        }
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        ::sigaction(signal, &defaults, nullptr);
    }
    // A hang-up that no loop took goes with the pump: the next program's loop does not close on it.
    {
        CMessagePump pump;
        ASSERT_EQ(::raise(SIGHUP), 0);
    }
    CMessagePump next;
    Message m;
    EXPECT_FALSE(next.PeekMessage(m, true));
}

class SdlEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
            GTEST_SKIP() << "SDL events unavailable: " << SDL_GetError();
        m_Init = true;
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        if (m_Init)
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    bool m_Init = false;
};

// SDL gives text and mouse events without modifiers or buttons: the pump carries them over from
// the events before, in order, and gives typed characters the lParam of their key. Each message
// carries the modifiers held with its input, whatever the keyboard holds when it is read.
TEST_F(SdlEvents, ArriveTranslatedWithTheStateOfTheEventsBefore)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = kPumpWindow;
    key.key.keysym.scancode = SDL_SCANCODE_P;
    key.key.keysym.sym = 'p';
    key.key.keysym.mod = KMOD_LALT;
    Push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = kPumpWindow;
    text.text.text[0] = 'p';
    Push(text);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = kPumpWindow;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.clicks = 1;
    Push(press);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = kPumpWindow;
    wheel.wheel.y = 1;
    Push(wheel);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);

    SDL_SetModState(KMOD_NONE);
    CMessagePump pump;
    pump.SetMainWindow(9);
    std::vector<Message> got;
    Message m;
    while (pump.PeekMessage(m, true))
        got.push_back(m);

    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].msg, WM_SYSKEYDOWN);
    EXPECT_EQ(got[1].msg, WM_SYSCHAR);
    EXPECT_EQ(got[1].wParam, static_cast<WParam>('p'));
    EXPECT_EQ(got[1].lParam, got[0].lParam);
    EXPECT_EQ(got[2].msg, WM_RBUTTONDOWN);
    EXPECT_EQ(got[3].msg, WM_MOUSEWHEEL);
    EXPECT_EQ(GetKeyStateWParam(got[3].wParam), MK_RBUTTON);
    EXPECT_EQ(got[4].msg, WM_QUIT);
    EXPECT_EQ(got[4].window, 9u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(got[i].modifiers, KMOD_LALT) << i;
}

} // namespace

// A frame that sets quit for its own loop and then runs a nested loop (a modal window ended, and
// another opened, in one frame): the nested loop runs until its own quit, and the outer one ends
// once it returns.
TEST(MessagePump, AQuitSetBeforeANestedLoopBeginsEndsTheLoopItWasSetIn)
{
    CMessagePump pump;
    bool stop = false;
    bool quit = false;
    int outerFrames = 0;
    int innerFrames = 0;
    pump.RunLoop(stop, quit, [&] {
        // A second frame means the quit set below was lost: stop, so that the test ends.
        if (++outerFrames > 1) {
            stop = true;
            return;
        }
        quit = true;
        pump.RunLoop(stop, quit, [&] {
            if (++innerFrames == 3)
                quit = true;
            stop = innerFrames > 10;
        });
    });
    EXPECT_EQ(innerFrames, 3);
    EXPECT_EQ(outerFrames, 1);
    EXPECT_FALSE(stop);
    EXPECT_FALSE(quit);
}
