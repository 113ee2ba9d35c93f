#pragma once

#include <string>
#include <vector>

namespace zq::core {

using FileListCallback = void (*)(void* user, const char* path);

// Appends to the list every entry of one folder whose name matches the pattern's last part, such as
// "data/clips/*.xml" ('*' any text, '?' one character, "*.*" every name; other characters stand
// for themselves, case-sensitive like the file system), each as the pattern's folder joined with the
// name by '/'. Folders, and "." and "..", are listed too when the pattern matches them. No recursion.
void ListFiles(std::vector<std::wstring>& files, const std::wstring& pattern);

// Calls back with the user value and the path (the folder, '/', the name) of every file, not
// folder, directly in the folder, in name order. Nothing for an empty folder name.
void ListFolderFiles(const char* folder, FileListCallback callback, void* user);

} // namespace zq::core
