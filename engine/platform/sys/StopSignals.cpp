#include "engine/platform/sys/StopSignals.h"

#include <csignal>

namespace zq::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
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
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

} // namespace zq::platform
