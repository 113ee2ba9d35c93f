/*
 * Starts a program in a process group of its own and waits for it to end, with a time limit.
 * StartProgram uses posix_spawn and can send standard error to a file. WaitForEnd polls the
 * process and kills it when the limit passes.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace zqtest {

pid_t StartProgram(const std::string& program, const std::string& errorFile, const char* option)
{
    // A null option ends argv right after the program name, so the program gets no arguments.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int WaitForEnd(pid_t pid, int limitMs)
{
    int status = 0;
    // Polls every 10 ms, so the default limit allows up to 6000 polls; time spent outside usleep
    // is not counted.
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace zqtest
