#include "engine/platform/sys/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zq::platform {

bool OpenStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number, which is this one where those below it are open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            const int error = errno;
            ::close(opened);
            errno = error;
            if (!moved)
                return false;
        }
    }
    return true;
}

} // namespace zq::platform
