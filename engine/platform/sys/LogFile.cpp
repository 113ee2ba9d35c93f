#include "engine/platform/sys/LogFile.h"

#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::platform {

std::FILE* OpenLogFile(const std::string& path, LogSharing sharing, bool* heldElsewhere, bool* withoutModes)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    if (withoutModes)
        *withoutModes = false;
    if (!AcceptPath(path))
        return nullptr;
    // A link planted at the name must not get its target emptied and chmodded; a pipe or a device
    // there must neither block the start nor take the log.
    const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_APPEND) != 0) {
        close(fd);
        return nullptr;
    }
    // Only the copy that gets the claim starts the file afresh, for its owner alone (or as the mount
    // has it, where the file system keeps no permissions).
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        bool noModes = false;
        if (!AtomicFile::MakeOwnerOnly(fd, path, false, noModes) || ftruncate(fd, 0) != 0) {
            close(fd);
            return nullptr;
        }
        if (withoutModes)
            *withoutModes = noModes;
    } else if (errno == EWOULDBLOCK) {
        if (heldElsewhere)
            *heldElsewhere = true;
        if (sharing == LogSharing::Wait) {
            close(fd);
            return nullptr;
        }
    }
    std::FILE* file = fdopen(fd, "a");
    if (!file)
        close(fd);
    return file;
}

} // namespace zq::platform
