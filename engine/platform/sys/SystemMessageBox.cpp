#include "engine/platform/sys/SystemMessageBox.h"

#include "engine/platform/win/VideoSubsystem.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace zq::platform {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool HasDisplay()
{
    if (IsHeadlessVideoDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER)) || IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver()))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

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

// The signals that stop a program: while the box is up they close it, then act as they would have.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);

volatile std::sig_atomic_t g_StoppedBy = 0;

extern "C" void NoteStop(int signal)
{
    if (g_StoppedBy == 0)
        g_StoppedBy = signal;
}

// Shows the box in a process of its own and waits for it, so that a stop signal can close it: the
// box's own loop waits for the display alone, and would hold the program until it is clicked. -1
// when no process could be made, 1 when the box was shown and closed, 0 when it could not be shown.
int ShowInChildProcess(const std::string& caption, const std::string& text)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // A group of its own, which the parent ends whole should the box start helpers; and no box
        // left on the screen of a program that was killed.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        for (const int signal : kStopSignals)
            std::signal(signal, SIG_DFL);
        // No exit handlers, no destructors: they belong to the parent.
        ::_exit(SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr) == 0 ? 0 : 1);
    }
    ::setpgid(pid, pid);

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

    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        if (g_StoppedBy != 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        timespec pause{0, 20 * 1000000L};
        ::nanosleep(&pause, nullptr);
    }

    for (int i = 0; i < kStopSignalCount; ++i) {
        if (taken[i])
            ::sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    // The signal now does what the program has it do: ends it, or asks its loop to close.
    const int stoppedBy = g_StoppedBy;
    if (stoppedBy != 0) {
        ::raise(stoppedBy);
        return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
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
    if (HasDisplay()) {
        const std::string shown = WrapMessageText(text, ColumnsForDesktop());
        int result = ShowInChildProcess(caption, shown);
        if (result < 0)
            result = SDL_ShowSimpleMessageBox(0, caption.c_str(), shown.c_str(), nullptr) == 0 ? 1 : 0;
        if (result == 1)
            return true;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return false;
}

} // namespace zq::platform
