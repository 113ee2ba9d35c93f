#include "engine/platform/sys/StopSignals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace zq::platform {

namespace {

volatile std::sig_atomic_t g_Noted = 0;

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

// Takes a signal whose default action would end the process and does nothing, so that the system
// call that raised it fails with its error instead. Not SIG_IGN: an ignored signal stays ignored in
// the programs the process starts, a handler goes back to the default with the exec.
extern "C" void LetTheCallFail(int)
{
}

// Signals given a handler while objects of one class live: each where it has its default action, or
// also over a handler set before when the class takes those too (never where it is ignored). The
// outermost object puts back what was there.
struct TakenSignals {
    static constexpr int kMax = 4;
    const int* signals;
    int count;
    void (*handler)(int);
    bool overHandlers;
    int depth = 0;
    struct sigaction previous[kMax] = {};
    bool installed[kMax] = {};

    bool Takes(const struct sigaction& was) const
    {
        return was.sa_handler == SIG_DFL || (overHandlers && was.sa_handler != SIG_IGN);
    }
    void Take()
    {
        if (depth++ > 0)
            return;
        struct sigaction taken {};
        taken.sa_handler = handler;
        sigemptyset(&taken.sa_mask);
        // A write under way goes on to its end; a writer looks at what was noted between its steps.
        taken.sa_flags = SA_RESTART;
        for (int i = 0; i < count; ++i)
            installed[i] = ::sigaction(signals[i], nullptr, &previous[i]) == 0 && Takes(previous[i]) &&
                           ::sigaction(signals[i], &taken, nullptr) == 0;
    }
    void Give()
    {
        if (--depth > 0)
            return;
        for (int i = 0; i < count; ++i) {
            if (installed[i])
                ::sigaction(signals[i], &previous[i], nullptr);
            installed[i] = false;
        }
    }
};

constexpr int kCloseSignals[] = {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};
constexpr int kFailedWriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kFileSizeSignals[] = {SIGXFSZ};

TakenSignals g_Stop{kStopSignals, std::size(kStopSignals), NoteSignal, true};
TakenSignals g_Close{kCloseSignals, std::size(kCloseSignals), NoteClose, false};
TakenSignals g_FailedWrites{kFailedWriteSignals, std::size(kFailedWriteSignals), LetTheCallFail, false};
TakenSignals g_FileSizeLimit{kFileSizeSignals, std::size(kFileSizeSignals), LetTheCallFail, false};
static_assert(std::size(kStopSignals) <= TakenSignals::kMax && std::size(kCloseSignals) <= TakenSignals::kMax);

} // namespace

CStopSignals::CStopSignals()
{
    g_Stop.Take();
}

CStopSignals::~CStopSignals()
{
    g_Stop.Give();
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
    case SIGQUIT:
        return "SIGQUIT";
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
    // For the rest of the process: never given back.
    g_FileSizeLimit.Take();
}

} // namespace zq::platform
