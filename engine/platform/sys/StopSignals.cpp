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
std::atomic<bool> g_CloseAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void NoteClose(int)
{
    g_CloseAsked.store(true);
}

// Signals given a handler while objects of one class live, each only where it has its default
// action; the outermost object puts back what was there.
struct DefaultTaken {
    static constexpr int kMax = 4;
    // Unused places are 0.
    int signals[kMax];
    void (*handler)(int);
    int depth = 0;
    struct sigaction previous[kMax] = {};
    bool installed[kMax] = {};

    void Take()
    {
        if (depth++ > 0)
            return;
        struct sigaction taken {};
        taken.sa_handler = handler;
        sigemptyset(&taken.sa_mask);
        // A write under way goes on to its end.
        taken.sa_flags = SA_RESTART;
        for (int i = 0; i < kMax && signals[i] != 0; ++i)
            installed[i] = ::sigaction(signals[i], nullptr, &previous[i]) == 0 &&
                           previous[i].sa_handler == SIG_DFL && ::sigaction(signals[i], &taken, nullptr) == 0;
    }
    void Give()
    {
        if (--depth > 0)
            return;
        for (int i = 0; i < kMax; ++i) {
            if (installed[i])
                ::sigaction(signals[i], &previous[i], nullptr);
            installed[i] = false;
        }
    }
};

DefaultTaken g_Close{{SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}, NoteClose};
DefaultTaken g_FailedWrites{{SIGPIPE, SIGXFSZ}, SIG_IGN};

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

CSignalsAsClose::CSignalsAsClose()
{
    g_Close.Take();
}

CSignalsAsClose::~CSignalsAsClose()
{
    g_Close.Give();
    // A close no loop took is no request to a program's next loop.
    if (g_Close.depth == 0)
        g_CloseAsked.store(false);
}

bool CSignalsAsClose::TakeClose()
{
    return g_CloseAsked.exchange(false);
}

CFailedWritesNotFatal::CFailedWritesNotFatal()
{
    g_FailedWrites.Take();
}

CFailedWritesNotFatal::~CFailedWritesNotFatal()
{
    g_FailedWrites.Give();
}

void FailWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zq::platform
