#include "engine/platform/sys/SystemMessageBox.h"

#include "engine/platform/sys/StopSignals.h"
#include "engine/platform/win/VideoSubsystem.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::platform {

namespace {

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The system's box sizes itself to its longest line and never wraps. Its font is the desktop's, about
// 12 pixels high: no glyph of it is wider than this, so a line of columns characters with the box's
// margins fits in columns * kGlyphWidth + kBoxMargins pixels.
constexpr int kGlyphWidth = 12;
constexpr int kBoxMargins = 80;
constexpr std::size_t kMinColumns = 20;

// The columns a line may take on the desktop: kMaxMessageColumns, fewer on a narrow screen.
std::size_t ColumnsForDesktop()
{
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0)
        return kMaxMessageColumns;
    const int fit = (mode.w - kBoxMargins) / kGlyphWidth;
    return std::clamp(static_cast<std::size_t>(std::max(fit, 0)), kMinColumns, kMaxMessageColumns);
}

volatile std::sig_atomic_t g_StoppedBy = 0;

extern "C" void NoteStop(int signal)
{
    if (g_StoppedBy == 0)
        g_StoppedBy = signal;
}

// In the box's process: what the signal that tells it its program ended kills, the process group
// of the box with the processes SDL starts to show it (its X11 box runs in one of its own, a Wayland
// box in zenity), which would otherwise stay on the screen.
volatile std::sig_atomic_t g_BoxGroup = 0;

extern "C" void EndBoxGroup(int)
{
    ::kill(g_BoxGroup, SIGKILL);
}

// The signal the box's process gets when the program's thread that started it ends, however.
constexpr int kProgramEnded = SIGTERM;

struct BoxShowing {
    enum Outcome { NoProcess, Seen, NotSeen, Stopped } outcome = NoProcess;
    // The stop signal that closed the box.
    int signal = 0;
};

// The box's process: a group of its own, which ends whole with the program (PR_SET_PDEATHSIG, also
// when the program is killed) or when the program is asked to stop. Says on the pipe that the box
// was closed by its button.
[[noreturn]] void RunBoxProcess(pid_t program, int answer, const std::string& caption, const std::string& text)
{
    g_BoxGroup = ::setpgid(0, 0) == 0 ? -::getpid() : ::getpid();
    struct sigaction end {};
    end.sa_handler = EndBoxGroup;
    sigemptyset(&end.sa_mask);
    ::sigaction(kProgramEnded, &end, nullptr);
    for (const int signal : kStopSignals) {
        if (signal != kProgramEnded)
            std::signal(signal, SIG_DFL);
    }
    // SDL waits for the process it shows an X11 box in: one the program's ignored SIGCHLD reaped
    // unseen would fail the box after its OK.
    std::signal(SIGCHLD, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, kProgramEnded);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::prctl(PR_SET_PDEATHSIG, kProgramEnded);
    if (::getppid() != program)
        ::_exit(1);
    const bool seen = SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr) == 0;
    if (seen && ::write(answer, "1", 1) != 1)
        ::_exit(1);
    // No exit handlers, no destructors: they belong to the program.
    ::_exit(0);
}

// Shows the box in a process of its own and waits for it, so that a stop signal can close it: the
// box's own loop waits for the display alone, and would hold the program until it is clicked. The
// answer comes through a pipe, not the process's status, which a program started with SIGCHLD
// ignored (launchers pass that on across exec) or reaping its children itself never gets.
BoxShowing ShowInChildProcess(const std::string& caption, const std::string& text)
{
    BoxShowing showing;
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return showing;
    const pid_t program = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return showing;
    }
    if (pid == 0) {
        ::close(answer[0]);
        RunBoxProcess(program, answer[1], caption, text);
    }
    ::close(answer[1]);
    ::setpgid(pid, pid);

    constexpr int kStopSignalCount = static_cast<int>(std::size(kStopSignals));
    struct sigaction previous[kStopSignalCount] = {};
    bool taken[kStopSignalCount] = {};
    struct sigaction note {};
    note.sa_handler = NoteStop;
    sigemptyset(&note.sa_mask);
    g_StoppedBy = 0;
    // A signal the program ignores goes on being ignored.
    for (int i = 0; i < kStopSignalCount; ++i)
        taken[i] = ::sigaction(kStopSignals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN &&
                   ::sigaction(kStopSignals[i], &note, nullptr) == 0;

    showing.outcome = BoxShowing::NotSeen;
    bool gone = false;
    for (;;) {
        if (g_StoppedBy != 0) {
            showing.outcome = BoxShowing::Stopped;
            showing.signal = g_StoppedBy;
            break;
        }
        pollfd ready{answer[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, gone ? 0 : 20);
        if (polled > 0) {
            char said = 0;
            ssize_t got;
            while ((got = ::read(answer[0], &said, 1)) < 0 && errno == EINTR) {
            }
            // Nothing (the pipe closed) is a process that ended without a box closed by its button.
            if (got == 1 && said == '1')
                showing.outcome = BoxShowing::Seen;
            break;
        }
        // Ended without a word, also when a copy of the pipe (a fork of another thread's) keeps it open.
        if ((polled < 0 && errno != EINTR) || gone)
            break;
        const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD: ended and reaped unseen, where SIGCHLD is ignored or the program reaps for itself.
        gone = ended == pid || (ended < 0 && errno == ECHILD);
    }
    ::close(answer[0]);
    if (!gone) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    for (int i = 0; i < kStopSignalCount; ++i) {
        if (taken[i])
            ::sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    return showing;
}

} // namespace

std::string WrapMessageText(const std::string& text, std::size_t columns)
{
    columns = std::max<std::size_t>(columns, 1);
    std::string wrapped;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        // One line of the text, cut into rows of at most columns characters (code points), at the
        // last space of a row where there is one, otherwise (a path, say) inside the word.
        std::size_t at = lineStart;
        while (at < lineEnd) {
            std::size_t end = at;
            std::size_t count = 0;
            std::size_t lastSpace = std::string::npos;
            while (end < lineEnd && count < columns) {
                if (text[end] == ' ')
                    lastSpace = end;
                ++end;
                while (end < lineEnd && IsContinuation(text[end]))
                    ++end;
                ++count;
            }
            std::size_t next = end;
            if (end < lineEnd) {
                if (text[end] == ' ')
                    lastSpace = end;
                if (lastSpace != std::string::npos && lastSpace > at) {
                    end = lastSpace;
                    next = lastSpace + 1;
                }
            }
            wrapped.append(text, at, end - at);
            at = next;
            // The spaces a row ended on are the break.
            while (at < lineEnd && text[at] == ' ')
                ++at;
            if (at < lineEnd)
                wrapped.push_back('\n');
        }
        if (lineEnd == text.size())
            break;
        wrapped.push_back('\n');
        lineStart = lineEnd + 1;
    }
    return wrapped;
}

bool ShowSystemMessageBox(const std::string& caption, const std::string& text)
{
    BoxShowing showing;
    if (CVideoSubsystem::NoDisplayReason().empty()) {
        const std::string shown = WrapMessageText(text, ColumnsForDesktop());
        showing = ShowInChildProcess(caption, shown);
        // Where no process can be made the box is shown in this one. SDL then waits for the process it
        // shows an X11 box in itself, and under an ignored SIGCHLD takes a box that was seen for one
        // that failed: the text is told twice rather than lost.
        if (showing.outcome == BoxShowing::NoProcess)
            showing.outcome = SDL_ShowSimpleMessageBox(0, caption.c_str(), shown.c_str(), nullptr) == 0
                                  ? BoxShowing::Seen
                                  : BoxShowing::NotSeen;
        if (showing.outcome == BoxShowing::Seen)
            return true;
    }
    // A box closed by a stop signal may not have been read either.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // The signal now does what the program has it do: ends it, or asks its loop to close.
    if (showing.outcome == BoxShowing::Stopped)
        ::raise(showing.signal);
    return false;
}

} // namespace zq::platform
