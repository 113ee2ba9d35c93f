#include "engine/platform/sys/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::platform {

std::FILE* OpenLogFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // Only the copy that gets the claim starts the file afresh, for its owner alone.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && (ftruncate(fd, 0) != 0 || fchmod(fd, 0600) != 0)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "a");
    if (!file)
        close(fd);
    return file;
}

} // namespace zq::platform
