#pragma once

#include <cstdio>
#include <string>

namespace zq::platform {

// What opening a log file does when another running process writes its log there (a second copy of
// the program opens the same log before it learns that it must end).
enum class LogSharing {
    // Nothing is opened: the other's file is left as it is.
    Wait,
    // The file is kept and written behind the other's lines, so neither loses any.
    Append,
};

// Opens a log file for writing (UTF-8 path), readable and writable by the user only, emptied and
// claimed for this process until it is closed; a file another running process has claimed is
// treated as sharing says, and heldElsewhere (when given) tells whether that was the case. On a file
// system that keeps no permissions the claimed file is kept as the mount has it, and withoutModes
// (when given) tells so (see AtomicFile::MakeOwnerOnly). Null when the file cannot be opened or
// made the user's alone, or when the name is a symbolic link or anything but a regular file (nothing
// is written through it).
std::FILE* OpenLogFile(const std::string& path, LogSharing sharing = LogSharing::Append,
                       bool* heldElsewhere = nullptr, bool* withoutModes = nullptr);

} // namespace zq::platform
