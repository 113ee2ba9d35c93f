#include "engine/platform/sys/ThreadPriority.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zq::platform {

int NiceValueForPriority(int level)
{
    if (level >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    return std::clamp(-5 * level, -20, 19);
}

bool SetCurrentThreadPriority(int level)
{
    // On Linux a nice value set for a thread id applies to that thread only.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, NiceValueForPriority(level)) == 0;
}

} // namespace zq::platform
