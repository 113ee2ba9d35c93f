#pragma once

#include <csignal>

namespace zq::platform {

// The signals that ask a program to stop: SIGINT (Ctrl+C), SIGTERM, SIGHUP (the terminal closed) and
// SIGQUIT (the terminal's quit key). A tool's writer and a message box take them alike.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A write past the limit on the size of files (ulimit -f, a service's LimitFSIZE) fails with EFBIG,
// which the writer reports and takes back as it does a full disk, instead of SIGXFSZ ending the
// process there without a word, its temporary files left and the tool's status 153. Every tool calls
// it first; the game's entry holds a CFailedWritesNotFatal (below), which does the same for the game's
// run and also keeps a closed pipe from ending it. The signal is taken by a handler that does nothing,
// not ignored, so the programs the process starts have the default action.
void FailWritesPastFileSizeLimit();

// While an object of this class lives, the stop signals (kStopSignals) are noted instead of ending
// the process, so that a writer of several files stops where they are as they were or whole: the
// handler only notes the signal, and the writer asks Noted at its safe points and takes back what it
// did. A signal the process was set to ignore stays ignored. Objects nest; the outermost one puts the
// earlier handling back. Before and after, the signals end the process as they would.
class CStopSignals {
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // The first signal noted in the process, 0 when none was.
    static int Noted();
    // "SIGINT", "SIGTERM", "SIGHUP" or "SIGQUIT".
    static const char* Name(int signal);
};

// While an object of this class lives, SIGHUP (the terminal the program runs in closed, the user's
// session ended), SIGQUIT (the terminal's quit key), SIGUSR1 and SIGUSR2 (which mean nothing to the
// program, and would end it) ask a program with a window to close as SIGTERM does through SDL: the
// handler only notes it, and the message loop asks TakeClose and closes as a close of the window
// does, saving what a close saves. Only where the signal has its default action, as SDL takes SIGINT
// and SIGTERM: a process set to ignore it (nohup) goes on ignoring it, and a handler set before (a
// tool's CStopSignals) keeps it. Objects nest; the outermost one puts the earlier handling back.
class CSignalsAsClose {
public:
    CSignalsAsClose();
    ~CSignalsAsClose();
    CSignalsAsClose(const CSignalsAsClose&) = delete;
    CSignalsAsClose& operator=(const CSignalsAsClose&) = delete;

    // True once for the closes asked since the last call.
    static bool TakeClose();
};

// While an object of this class lives, SIGPIPE (a write to a pipe whose reader is gone) and SIGXFSZ
// (a file written past the user's limit on file sizes) are taken where they have their default
// action, by a handler that does nothing (see FailWritesPastFileSizeLimit): the write fails (EPIPE, EFBIG) and the writer tells it as it tells a full disk, instead of
// the program ending in the write with nothing after it saved. For a program that keeps the player's
// work, not for a tool in a pipeline that should end with its reader. Objects nest; the outermost one
// puts the earlier handling back.
class CFailedWritesNotFatal {
public:
    CFailedWritesNotFatal();
    ~CFailedWritesNotFatal();
    CFailedWritesNotFatal(const CFailedWritesNotFatal&) = delete;
    CFailedWritesNotFatal& operator=(const CFailedWritesNotFatal&) = delete;
};

} // namespace zq::platform
