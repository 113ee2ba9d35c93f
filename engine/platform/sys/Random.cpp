/*
 * Loops on getrandom until the buffer is full, because one call may fill only part of it.
 */
#include "engine/platform/sys/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace zq::platform {

bool ReadRandomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0) {
            // A signal interruption is retried; any other error fails with the buffer partly
            // filled.
            if (errno == EINTR)
                continue;
            return false;
        }
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace zq::platform
