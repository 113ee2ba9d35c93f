#pragma once

#include <sys/resource.h>

#include <csignal>

namespace zqtest {

// From now on, for the whole process (a death test's child), every write past a file's first `bytes`
// fails with EFBIG, as on a disk that is full there, instead of ending the process with SIGXFSZ.
inline bool LimitFileSizes(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace zqtest
