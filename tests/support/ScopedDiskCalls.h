#pragma once

#include "engine/platform/sys/AtomicFile.h"

#include <cerrno>

namespace zqtest {

// Replaces the system calls of atomic saves while it lives, so that a test can make one step fail as
// a full or failing disk would; the system's own calls come back when it ends.
class ScopedDiskCalls {
public:
    explicit ScopedDiskCalls(const zq::platform::AtomicFile::Calls& calls)
    {
        zq::platform::AtomicFile::SetCallsForTest(calls);
    }
    ~ScopedDiskCalls() { zq::platform::AtomicFile::SetCallsForTest(zq::platform::AtomicFile::SystemCalls()); }
    ScopedDiskCalls(const ScopedDiskCalls&) = delete;
    ScopedDiskCalls& operator=(const ScopedDiskCalls&) = delete;
};

// The system's calls on a disk that is full: every write fails.
inline zq::platform::AtomicFile::Calls FullDiskCalls()
{
    zq::platform::AtomicFile::Calls calls = zq::platform::AtomicFile::SystemCalls();
    calls.Write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    return calls;
}

} // namespace zqtest
