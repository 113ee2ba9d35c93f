#pragma once

namespace zq::platform {

// While an object of this class lives, SIGINT and SIGTERM are noted instead of ending the process,
// so that a writer of several files stops where they are as they were or whole: the handler only
// notes the signal, and the writer asks Noted at its safe points and takes back what it did. A
// signal the process was set to ignore stays ignored. Objects nest; the outermost one puts the
// earlier handling back. Before and after, the signals end the process as they would.
class CStopSignals {
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // The first signal noted in the process, 0 when none was.
    static int Noted();
    // "SIGINT" or "SIGTERM".
    static const char* Name(int signal);
};

} // namespace zq::platform
