#include "engine/platform/sys/StopSignals.h"

#include <atomic>
#include <csignal>

namespace zq::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = sizeof(kSignals) / sizeof(kSignals[0]);

volatile std::sig_atomic_t g_Noted = 0;
int g_Depth = 0;
struct sigaction g_Previous[kCount];
bool g_Installed[kCount] = {};

// Only what is safe in a handler: a flag set once.
extern "C" void NoteSignal(int signal)
{
    if (g_Noted == 0)
        g_Noted = signal;
}

// Lock-free, so that the handler may set it and the loop take it back at any moment.
std::atomic<bool> g_HungUp{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int g_HangUpDepth = 0;
struct sigaction g_HangUpPrevious;
bool g_HangUpInstalled = false;

extern "C" void NoteHangUp(int)
{
    g_HungUp.store(true);
}

} // namespace

CStopSignals::CStopSignals()
{
    if (g_Depth++ > 0)
        return;
    struct sigaction noting {};
    noting.sa_handler = NoteSignal;
    sigemptyset(&noting.sa_mask);
    // System calls under way go on: the writer looks at the flag between its steps.
    noting.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        g_Installed[i] = ::sigaction(kSignals[i], nullptr, &g_Previous[i]) == 0 &&
                         g_Previous[i].sa_handler != SIG_IGN && ::sigaction(kSignals[i], &noting, nullptr) == 0;
    }
}

CStopSignals::~CStopSignals()
{
    if (--g_Depth > 0)
        return;
    for (int i = 0; i < kCount; ++i) {
        if (g_Installed[i])
            ::sigaction(kSignals[i], &g_Previous[i], nullptr);
        g_Installed[i] = false;
    }
}

int CStopSignals::Noted()
{
    return g_Noted;
}

const char* CStopSignals::Name(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

CHangUpAsClose::CHangUpAsClose()
{
    if (g_HangUpDepth++ > 0)
        return;
    struct sigaction noting {};
    noting.sa_handler = NoteHangUp;
    sigemptyset(&noting.sa_mask);
    // A save under way goes on to its end; the loop closes after it.
    noting.sa_flags = SA_RESTART;
    g_HangUpInstalled = ::sigaction(SIGHUP, nullptr, &g_HangUpPrevious) == 0 &&
                        g_HangUpPrevious.sa_handler == SIG_DFL && ::sigaction(SIGHUP, &noting, nullptr) == 0;
}

CHangUpAsClose::~CHangUpAsClose()
{
    if (--g_HangUpDepth > 0)
        return;
    if (g_HangUpInstalled)
        ::sigaction(SIGHUP, &g_HangUpPrevious, nullptr);
    g_HangUpInstalled = false;
    // A hang-up no loop took is no request to a program's next loop.
    g_HungUp.store(false);
}

bool CHangUpAsClose::TakeHangUp()
{
    return g_HungUp.exchange(false);
}

void FailWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zq::platform
