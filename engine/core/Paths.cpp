/*
 * Joins and cleans wide, '/'-separated paths, and bridges them to the platform layer, which Native
 * feeds with native UTF-8 paths. AppendPath and CombinePath build on PathAppendInPlace; the
 * existence and working-folder calls only convert and forward.
 */
#include "engine/core/Paths.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

#include <algorithm>

namespace zq::core {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

std::wstring Slashed(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::string Native(const std::wstring& path)
{
    return platform::NativePath(misc::WideToUtf8(path));
}

} // namespace

std::wstring GetAppDataPath()
{
    return misc::Utf8ToWide(platform::UserDataFolder());
}

bool PathAppendInPlace(std::wstring& path, const std::wstring& more)
{
    // An empty base takes the name as it is, leading separators included, so the result can be
    // absolute.
    if (path.empty()) {
        path = Slashed(more);
        return !path.empty();
    }
    std::size_t start = 0;
    // Example: path "a" with more "//b\c". Start stops at 2, and the result is "a/b/c". A name
    // made only of separators leaves the folder merely slashed.
    while (start < more.size() && IsSeparator(more[start]))
        ++start;
    std::wstring result = Slashed(path);
    if (start < more.size()) {
        // The path is non-empty here, so back() is valid.
        if (result.back() != L'/')
            result += L'/';
        result += Slashed(more.substr(start));
    }
    path = result;
    return true;
}

std::wstring AppendPath(const std::wstring& folder, const std::wstring& name)
{
    std::wstring path = folder;
    PathAppendInPlace(path, name);
    return path;
}

bool CombinePath(std::wstring& out, const std::wstring& folder, const std::wstring& file)
{
    // Only a leading separator marks a path as absolute; an empty file falls through to the join.
    if (!file.empty() && !IsRelativePath(file)) {
        out = Slashed(file);
        return true;
    }
    out = AppendPath(folder, file);
    return !out.empty();
}

bool IsRelativePath(const std::wstring& path)
{
    return path.empty() || !IsSeparator(path[0]);
}

bool CheckExistPath(const std::wstring& path)
{
    return platform::PathExists(Native(path));
}

bool PathExists(const std::wstring& path)
{
    return CheckExistPath(path);
}

bool GetCurrentDirectoryPath(std::wstring& path)
{
    std::string folder;
    if (!platform::GetWorkingFolder(folder))
        return false;
    path = misc::Utf8ToWide(folder);
    return true;
}

bool SetCurrentDirectoryPath(const std::wstring& path)
{
    return platform::SetWorkingFolder(Native(path));
}

bool CreateDirectoryTree(const std::wstring& path)
{
    return platform::CreateFolderTree(Native(path));
}

std::wstring MakeFolderName(const std::wstring& name)
{
    if (name == L"." || name == L"..")
        return L"_";
    std::wstring out = name;
    for (wchar_t& c : out) {
        // Separators are replaced, so "a/../b" becomes "a_.._b", a single component; only a whole
        // "." or ".." is renamed.
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            c = L'_';
    }
    return out;
}

} // namespace zq::core
