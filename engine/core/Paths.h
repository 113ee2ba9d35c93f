#pragma once

#include <string>

namespace zq::core {

// Folders and paths as wide texts. Results use '/' as the separator; a '\' in an argument is read
// as '/'. There is no length limit.

// The user's application-data folder: the XDG data home (~/.local/share unless XDG_DATA_HOME says
// otherwise). Empty when it cannot be found.
std::wstring GetAppDataPath();

// The folder joined with the name: one '/' between them (leading separators of the name dropped),
// the folder alone for an empty name, the name as it is for an empty folder.
std::wstring AppendPath(const std::wstring& folder, const std::wstring& name);
// The same in place; false only when both are empty.
bool PathAppendInPlace(std::wstring& path, const std::wstring& more);
// The file joined to the folder, or the file alone when it is an absolute path. False when both are
// empty (out is then empty).
bool CombinePath(std::wstring& out, const std::wstring& folder, const std::wstring& file);

// A name from data (a company or product name) made safe as one folder name: separators ('/', '\')
// and control characters become '_', and "." and ".." become "_", so that the name can never
// leave the folder it is joined to. An empty name stays empty.
std::wstring MakeFolderName(const std::wstring& name);

bool IsRelativePath(const std::wstring& path);
bool CheckExistPath(const std::wstring& path);
bool PathExists(const std::wstring& path);

bool GetCurrentDirectoryPath(std::wstring& path);
bool SetCurrentDirectoryPath(const std::wstring& path);

// Creates the folder and every missing parent, readable and writable by the user only. True only
// when it created the folder: false when the folder already existed or could not be made.
bool CreateDirectoryTree(const std::wstring& path);

} // namespace zq::core
