/*
 * Fills a FileStamp from stat, which follows symbolic links. An empty path or one holding a NUL is
 * refused before stat, and backslashes become slashes.
 */
#include "engine/platform/sys/FileStamp.h"

#include "engine/platform/sys/FileSystem.h"

#include <sys/stat.h>

namespace zq::platform {

bool GetFileStamp(const std::string& path, FileStamp& stamp)
{
    struct stat info {};
    if (path.empty() || !AcceptPath(path) || stat(NativePath(path).c_str(), &info) != 0)
        return false;
    stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    // A negative size is stored as 0, so the unsigned field cannot wrap to a huge value.
    stamp.size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
}

} // namespace zq::platform
