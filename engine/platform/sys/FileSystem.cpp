/*
 * Wraps POSIX file calls behind UTF-8 paths that may use backslashes. Each call that takes a path
 * first passes it through AcceptPath, which logs and refuses a path holding a NUL with errno
 * EINVAL. It then passes through NativePath, which turns backslashes into slashes. ReadWholeFile
 * and OpenFile open non-blocking, so a FIFO cannot hang them, and then check the opened descriptor
 * with fstat. The user folders come from HOME, XDG_DATA_HOME and TMPDIR, with the password
 * database or /tmp as fallbacks.
 */
#include "engine/platform/sys/FileSystem.h"

#include "engine/core/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zq::platform {

namespace {

bool StatPath(const std::string& path, struct stat& st)
{
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

// The open flags of a C runtime mode ("r", "wb", "a+", "rt", "wx", ...); -1 for a mode fopen refuses.
int OpenFlags(const std::string& mode)
{
    if (mode.empty())
        return -1;
    // A '+' anywhere gives read and write; otherwise 'r' reads and 'w' or 'a' writes. Letters such
    // as 'b' and 't' are ignored, so "rb" gives O_RDONLY and "a+" gives O_RDWR|O_CREAT|O_APPEND.
    const int access = mode.find('+') != std::string::npos ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        flags = access;
        break;
    case 'w':
        flags = access | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = access | O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    // An 'x' anywhere adds O_EXCL, so "wx" fails when the name already exists instead of emptying
    // the file.
    return mode.find('x') != std::string::npos ? flags | O_EXCL : flags;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 with found null when the user has no entry, so both are checked
    // before pw_dir is read.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

} // namespace

bool AcceptPath(const std::string& path)
{
    // Only a NUL makes a path unacceptable, because it would cut the C string the system calls
    // receive and so name a shorter path.
    if (path.find('\0') == std::string::npos)
        return true;
    // Shown with its NULs written out, so that the line shows the whole path the caller gave.
    std::string shown;
    for (const char c : path)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    diag::CLog::Instance().Print("platform", diag::LogError, "path refused, it holds a NUL character: %s",
                                 shown.c_str());
    errno = EINVAL;
    return false;
}

std::string NativePath(const std::string& path)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && AcceptPath(path) && StatPath(path, st);
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && AcceptPath(path) && StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsNonEmptyFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && AcceptPath(path) && StatPath(path, st) && S_ISREG(st.st_mode) && st.st_size > 0;
}

int AccessPath(const std::string& path, int mode)
{
    // mode uses access() bits, 2 for write and 4 for read. Any other bit, 1 included, gives -1.
    // Mode 0 only tests existence, and 6 tests R_OK|W_OK.
    if ((mode & ~6) != 0 || path.empty() || !AcceptPath(path))
        return -1;
    const int native = ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    return ::access(NativePath(path).c_str(), native ? native : F_OK) == 0 ? 0 : -1;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* reason)
{
    bytes.clear();
    std::string why;
    const bool accepted = !path.empty() && AcceptPath(path);
    const int fd = accepted ? ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    struct stat st {};
    if (fd < 0)
        why = path.empty() ? std::strerror(ENOENT) : accepted ? std::strerror(errno) : "holds a NUL character";
    else if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "is a folder";
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else {
        // The reserve is only a hint from the size at open time. The loop reads until read returns
        // 0, so a file that changes size meanwhile is read as it then stands.
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof(buffer));
            if (got > 0) {
                bytes.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            // EINTR retries the read, 0 ends at end of file, and any other error stops with its
            // text.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                why = std::strerror(errno);
            break;
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (why.empty())
        return true;
    // On any failure bytes is emptied, so a caller never keeps partial content. reason is written
    // only when given.
    bytes.clear();
    if (reason)
        *reason = why;
    return false;
}

std::FILE* OpenFile(const std::string& path, const std::string& mode)
{
    if (path.empty() || !AcceptPath(path))
        return nullptr;
    const int flags = OpenFlags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so that a FIFO at the name cannot hang the open; it is refused below.
    const int fd = ::open(NativePath(path).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (::fcntl(fd, F_SETFL, flags & O_APPEND) != 0)
        error = errno;
    std::FILE* file = nullptr;
    if (error == 0) {
        // The access alone: the open has done the rest (creating, emptying).
        const std::string access = std::string(1, mode[0]) + ((flags & O_ACCMODE) == O_RDWR ? "+" : "");
        file = ::fdopen(fd, access.c_str());
        error = file ? 0 : errno;
    }
    // The error is saved before close and restored after it, so close cannot change the errno the
    // caller sees.
    if (!file) {
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* CreateFileNoFollow(const std::string& path)
{
    if (path.empty() || !AcceptPath(path))
        return nullptr;
    // O_NOFOLLOW fails when the last component is a symbolic link. A new file gets 0600 less the
    // umask, and an existing one keeps its mode but is emptied.
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (!file)
        ::close(fd);
    return file;
}

bool CreateFolderTree(const std::string& path)
{
    if (!AcceptPath(path))
        return false;
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    // An empty path gives false. Trailing slashes are trimmed, but a lone "/" stays.
    if (native.empty())
        return false;
    // Parents first, each one user-only when it has to be made.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
        // A doubled slash as in "a//b" would give the parent "a" a second time, so it is skipped.
        if (native[slash - 1] == '/')
            continue;
        const std::string parent = native.substr(0, slash);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Existing parents are accepted, but the last folder must be new: an existing one gives false
    // with errno EEXIST.
    return ::mkdir(native.c_str(), 0700) == 0;
}

bool MakeFolderPrivate(const std::string& path)
{
    if (!AcceptPath(path))
        return false;
    // O_NOFOLLOW and O_DIRECTORY refuse a link or a non-folder, and fchmod then acts on exactly
    // the folder that was opened.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool done = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    // The owner's bits are the player's choice: a folder made read-only stays so.
    const mode_t mode = st.st_mode & 07777;
    // Only the group and other bits are cleared: 0755 becomes 0700, 0555 becomes 0500, and 0700 is
    // left untouched.
    if (done && (mode & 077) != 0)
        done = ::fchmod(fd, mode & ~static_cast<mode_t>(077)) == 0;
    ::close(fd);
    return done;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (!AcceptPath(from) || !AcceptPath(to))
        return false;
    // RENAME_NOREPLACE makes renameat2 fail with EEXIST instead of replacing an existing target.
    return ::renameat2(AT_FDCWD, NativePath(from).c_str(), AT_FDCWD, NativePath(to).c_str(), RENAME_NOREPLACE) == 0;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    if (!AcceptPath(path))
        return false;
    const std::string folder = NativePath(path.empty() ? std::string(".") : path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    std::vector<FolderEntry> found;
    // The "." and ".." entries from readdir are not filtered and appear in the list.
    while (const dirent* entry = ::readdir(dir)) {
        FolderEntry item;
        item.name = entry->d_name;
        if (entry->d_type == DT_DIR) {
            item.isDirectory = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            item.isDirectory = ::stat((folder + "/" + item.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        found.push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // The sorted names are appended to what entries already held. On an opendir failure, entries
    // is left untouched.
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

bool GetWorkingFolder(std::string& path)
{
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            path = buffer.data();
            return true;
        }
        if (errno != ERANGE)
            return false;
        // The buffer doubles after each ERANGE, from 256 to 512 and onwards, until the path fits.
        buffer.resize(buffer.size() * 2);
    }
}

bool SetWorkingFolder(const std::string& path)
{
    return !path.empty() && AcceptPath(path) && ::chdir(NativePath(path).c_str()) == 0;
}

bool GetExecutableFolder(std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return false;
    const std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return false;
    // An executable directly under the root gives "/" rather than an empty folder.
    path = slash == 0 ? std::string("/") : exe.substr(0, slash);
    return true;
}

std::string UserDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used. Otherwise the result is HOME plus "/.local/share",
    // or empty when no home is known.
    if (xdg && xdg[0] == '/')
        return xdg;
    const std::string home = HomeFolder();
    return home.empty() ? home : home + "/.local/share";
}

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is used, else "/tmp". Trailing slashes are trimmed, so "/var/tmp//"
    // becomes "/var/tmp" and "/" stays "/".
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace zq::platform
