#pragma once

#include <cstdint>
#include <string>

namespace zq::platform {

// What tells one version of a file from the next: its modification time, its size and the file it
// names. A save that writes a new file and renames it over the old one gives a new inode even when
// the clock has not moved on, so they catch both in-place writes and replacements; the size also
// catches a file cut short within the clock's step.
struct FileStamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;

    bool operator==(const FileStamp& other) const
    {
        return seconds == other.seconds && nanoseconds == other.nanoseconds && device == other.device &&
               inode == other.inode && size == other.size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Reads the stamp of the file the path names now (following symbolic links); false when there is
// no such file or it cannot be examined. The path is UTF-8.
bool GetFileStamp(const std::string& path, FileStamp& stamp);

} // namespace zq::platform
