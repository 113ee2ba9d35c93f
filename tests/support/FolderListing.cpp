/*
 * Describes a folder's whole tree as text, one map entry per path relative to that folder, so two
 * listings match only when kinds, permission bits, file bytes and link targets match, and times
 * too when asked for. FileNames gives just the top level's names.
 */
#include "support/FolderListing.h"

#include "support/TempDir.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace zqtest {

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "folder";
    return S_ISLNK(mode) ? "link" : "other";
}

} // namespace

std::map<std::string, std::string> FolderListing(const std::string& path, bool withTimes)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        char bits[8];
        // Only the permission, setuid, setgid and sticky bits, as four octal digits such as
        // "0755"; eight bytes leave room for the terminator.
        std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string text = std::string(KindOf(st.st_mode)) + " " + bits;
        if (withTimes)
            text += " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            text += " " + ReadFile(entry.path().string());
        else if (S_ISLNK(st.st_mode))
            text += " to " + fs::read_symlink(entry.path()).string();
        entries[entry.path().lexically_relative(path).string()] = text;
    }
    return entries;
}

std::set<std::string> FileNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace zqtest
