#pragma once

#include <sys/types.h>

namespace zqtest {

// The wait status of the child process once it ends; -1 when it still runs after the limit, a
// generous one by default (a loaded machine, the sanitizers): it is then killed and reaped.
int WaitForEnd(pid_t pid, int limitMs = 60000);

} // namespace zqtest
