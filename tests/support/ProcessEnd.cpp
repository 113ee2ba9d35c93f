/*
 * Polls a child every 10 ms without blocking until it ends or the limit passes, then kills it and
 * reaps it.
 */
#include "support/ProcessEnd.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

int WaitForEnd(pid_t pid, int limitMs)
{
    int status = 0;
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
