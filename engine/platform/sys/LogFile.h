#pragma once

#include <cstdio>
#include <string>

namespace zq::platform {

// Opens a log file for writing (UTF-8 path), readable and writable by the user only. The file is
// emptied, unless another running process writes its log there (a second copy of the program opens
// the same log before it learns that it must end): then it is kept, and both write at its end, so
// the running copy's lines are never lost or overwritten. The claim on the file lasts until it is
// closed. Null when the file cannot be opened, or when the name is a symbolic link or anything but a
// regular file (nothing is written through it).
std::FILE* OpenLogFile(const std::string& path);

} // namespace zq::platform
