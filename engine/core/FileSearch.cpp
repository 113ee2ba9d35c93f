#include "engine/core/FileSearch.h"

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

// The folder part of a pattern: cut at the last separator that follows a non-separator character;
// a pattern ending in a separator stays whole, one without a separator has no folder.
std::wstring PatternFolder(const std::wstring& pattern)
{
    if (!pattern.empty() && IsSeparator(pattern.back()))
        return pattern;
    for (std::size_t i = pattern.size(); i-- > 1;) {
        if (IsSeparator(pattern[i]) && !IsSeparator(pattern[i - 1]))
            return pattern.substr(0, i);
    }
    return pattern.size() > 1 && IsSeparator(pattern[0]) ? pattern.substr(0, 1) : std::wstring();
}

// The file-search wildcards: '*' any run of characters, '?' exactly one; everything else, '['
// included, stands for itself.
bool Matches(const std::wstring& pattern, const std::wstring& name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

} // namespace

void ListFiles(std::vector<std::wstring>& files, const std::wstring& pattern)
{
    std::wstring slashed = pattern;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    const std::wstring folder = PatternFolder(slashed);
    std::wstring name = slashed.substr(folder.size());
    while (!name.empty() && name[0] == L'/')
        name.erase(0, 1);
    if (name.empty())
        return;
    // The one wildcard text that means "every name", dots or not.
    const std::wstring match = name == L"*.*" ? std::wstring(L"*") : name;

    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder.empty() ? std::string(".") : misc::WideToUtf8(folder), entries))
        return;
    for (const platform::FolderEntry& entry : entries) {
        const std::wstring entryName = misc::Utf8ToWide(entry.name);
        if (Matches(match, entryName))
            files.push_back(AppendPath(folder, entryName));
    }
}

void ListFolderFiles(const char* folder, FileListCallback callback, void* user)
{
    if (!folder || !*folder || !callback)
        return;
    std::string base = platform::NativePath(folder);
    if (base.back() != '/')
        base += '/';
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(base, entries))
        return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isDirectory)
            continue;
        const std::string path = base + entry.name;
        callback(user, path.c_str());
    }
}

} // namespace zq::core
