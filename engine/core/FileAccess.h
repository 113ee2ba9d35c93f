#pragma once

#include <cstdio>
#include <string>

namespace zq::core {

// Opening files and checking access. Paths are UTF-8 on disk ('\' read as '/'); modes are the
// C runtime's ("rb", "wt", ...). Null or -1 on failure.
std::FILE* FileOpenW(const std::wstring& path, const std::wstring& mode);
std::FILE* FileOpenA(const char* path, const char* mode);

// 0 when the path exists with the access asked for (0 existence, 2 write, 4 read, 6 both), else -1.
int FileAccessW(const std::wstring& path, int mode);
int FileAccessA(const char* path, int mode);

// Leaves the rights of the file or folder as they are. Granting every local user full control
// would let anyone on the machine rewrite the player's saves and settings; the folders the game
// makes are user-only, and the owner keeps full access to them.
void SetNamedFullAccess(const std::wstring& path, bool inherit);

} // namespace zq::core
