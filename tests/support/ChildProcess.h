#pragma once

#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

// The program started with one option (none for null), as a player starts it, in a process group of
// its own, which a test can end whole with what the program started; its standard error into
// errorFile when one is named. -1 when it cannot be started.
pid_t StartProgram(const std::string& program, const std::string& errorFile = std::string(),
                   const char* option = nullptr);

// The wait status of the child process once it ends; -1 when it still runs after the limit, a
// generous one by default (a loaded machine, the sanitizers): it is then killed and reaped.
int WaitForEnd(pid_t pid, int limitMs = 60000);

// Waits until the condition holds while the process still runs; false when the process ended first
// (its wait status then in ended, when given: the process is reaped and cannot be waited for again)
// or the limit, a generous one by default, passed.
template <typename Condition>
bool WaitWhileRunning(pid_t pid, Condition condition, int* ended = nullptr, int limitMs = 120000)
{
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (condition())
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (ended)
                *ended = status;
            return false;
        }
        ::usleep(10000);
    }
    return false;
}

} // namespace zqtest
