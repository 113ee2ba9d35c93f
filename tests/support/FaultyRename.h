#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace zqtest {

// A rename for the platform's replaceable calls that fails (EIO) or brings a signal at one call,
// counted from 1 in the process; 0 for none. Tests that use it run each case in a process of its own.
struct FaultyRename {
    static inline int rename = 0;
    static inline int signal = 0;
    static inline int calls = 0;

    static void Arm(int which, int withSignal)
    {
        rename = which;
        signal = withSignal;
    }

    static int Rename(const char* from, const char* to)
    {
        if (++calls == rename) {
            if (signal == 0)
                return errno = EIO, -1;
            std::raise(signal);
        }
        return ::rename(from, to);
    }
};

} // namespace zqtest
