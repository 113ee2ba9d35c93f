#include "engine/platform/sys/ShellOpen.h"

#include "engine/platform/sys/FileSystem.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

extern char** environ;

namespace zq::platform {

namespace {

ShellOpen::Opener& CurrentOpener()
{
    static ShellOpen::Opener opener;
    return opener;
}

// The path goes to xdg-open as one argument, never through a shell; a relative path that starts
// with '-' would be read as an option.
bool DesktopOpen(const std::string& path)
{
    if (path.empty())
        return false;
    std::string argument = path;
    if (argument[0] == '-')
        argument = "./" + argument;
    char program[] = "xdg-open";
    char* argv[] = {program, &argument[0], nullptr};
    // Signals the game ignores (see CFailedWritesNotFatal) stay ignored in a child unless set back.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program, nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return false;
    // Not waited for by the caller; a detached waiter collects the child so that it leaves no zombie.
    std::thread([pid]() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool ShellOpen::OpenForEditing(const std::string& path)
{
    // Checked before any opener: what the opener is given is what the desktop would be.
    if (!AcceptPath(path))
        return false;
    const std::string native = NativePath(path);
    const Opener& opener = CurrentOpener();
    return opener ? opener(native) : DesktopOpen(native);
}

void ShellOpen::SetOpener(Opener opener)
{
    CurrentOpener() = std::move(opener);
}

} // namespace zq::platform
