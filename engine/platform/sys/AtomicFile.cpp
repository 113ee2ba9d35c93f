#include "engine/platform/sys/AtomicFile.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/Random.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zq::platform {

namespace {

constexpr int kNameAttempts = 16;
constexpr size_t kRandomDigits = 16;
constexpr const char* kTempSuffix = ".tmp";

int OpenFile(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

constexpr AtomicFile::Calls kSystemCalls{OpenFile, ::write, ::fsync, ::rename, ::fsync, ::link, ::fchmod};
AtomicFile::Calls g_Calls = kSystemCalls;

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllOf(const std::string& text, size_t begin, size_t end, bool (*accept)(char))
{
    for (size_t i = begin; i < end; ++i) {
        if (!accept(text[i]))
            return false;
    }
    return true;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Random, so that names planted in the folder beforehand cannot make every attempt fail.
bool MakeTemporaryName(const std::string& path, std::string& name)
{
    uint64_t value = 0;
    if (!ReadRandomBytes(&value, sizeof(value)))
        return false;
    char digits[kRandomDigits + 1];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(value));
    name = path + "." + digits + kTempSuffix;
    return true;
}

// Gives fresh temporary names of the target to the step until it is done with one: the step answers
// false when the name was taken (by a file there, or by a writer) and another must be tried. False
// when no name could be made, or when every attempt found its name taken (errno EEXIST then).
template <typename Step> bool WithTemporaryName(const std::string& target, Step step)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name;
        if (!MakeTemporaryName(target, name))
            return false;
        if (step(name))
            return true;
    }
    errno = EEXIST;
    return false;
}

// Refusals that say the file system has no such thing at all (hard links, permission bits).
bool IsUnsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

// A writer holds an exclusive lock on its temporary file until the file is renamed or removed, so
// a file whose lock can be taken belongs to a writer that died.
bool ClaimTemporary(int fd)
{
    // On a file system without locks the file is ours all the same; no cleaner can take it either.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    // A cleaner may have taken the fresh file for stale and removed it before the lock was ours.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Removes the file when it is one a writer of this user left when it died: a regular file, not a
// link, whose lock can be taken. 0 when it is gone or stays as what it is not; else the errno of the
// step that failed.
int RemoveIfStale(const std::string& path, bool& removed)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
        return 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? 0 : errno;
    int error = 0;
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
        error = errno;
    } else if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
        // Replaced since it was looked at: whatever is there now is no writer's of ours.
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A writer still holds it; without locks, no writer can be told alive or dead.
        error = errno == EWOULDBLOCK ? 0 : errno;
    } else if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        if (::unlink(path.c_str()) == 0)
            removed = true;
        else if (errno != ENOENT)
            error = errno;
    }
    ::close(fd);
    return error;
}

// The stale temporary files of the targets in one folder (file names). 0, or the errno of the first
// failure; the paths of the files that went are added to removed.
int RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& targets,
                           std::vector<std::string>& removed)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno;
    std::vector<std::string> stale;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        for (const std::string& target : targets) {
            if (AtomicFile::IsTemporaryName(target, entry->d_name)) {
                stale.emplace_back(entry->d_name);
                break;
            }
        }
    }
    int error = errno;
    ::closedir(dir);
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        bool gone = false;
        const int failed = RemoveIfStale(path, gone);
        error = error != 0 ? error : failed;
        if (gone)
            removed.push_back(path);
    }
    return error;
}

// Whether a refused link of the target means that its file system has no hard links at all: FAT and
// exFAT refuse with EPERM, some FUSE and network file systems with EOPNOTSUPP (ENOTSUP) or ENOSYS.
// EPERM also comes from the kernel's protected_hardlinks for another user's file, which a file system
// with hard links refuses for that file only; and on a mount for all (exFAT with umask=0) every file,
// ours too, is root's. So EPERM counts only when a link of the new file, which this write just made,
// is refused too (its second name a temporary one of the target, which the next Open removes should
// the writer be killed meanwhile). EMLINK (the file has as many links as it may), EXDEV (the target
// is a mount of its own, which no rename replaces either) and the rest are faults of this file or
// this write.
bool MeansNoHardLinks(int error, const std::string& target, const std::string& fresh)
{
    if (IsUnsupported(error))
        return true;
    if (error != EPERM)
        return false;
    bool refused = false;
    WithTemporaryName(target, [&](const std::string& name) {
        if (g_Calls.Link(fresh.c_str(), name.c_str()) == 0) {
            ::unlink(name.c_str());
            return true;
        }
        refused = errno == EPERM;
        return errno != EEXIST;
    });
    return refused;
}

// Whether a file made beside the target (under one of its temporary names, gone at once) is refused
// 0600 too: then its file system keeps no bits to set, for any file of this user.
bool NewFileRefusesModes(const std::string& target)
{
    bool refused = false;
    WithTemporaryName(target, [&](const std::string& name) {
        const int fd = g_Calls.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno != EEXIST;
        refused = g_Calls.ChangeMode(fd, 0600) != 0 && (errno == EPERM || IsUnsupported(errno));
        ::close(fd);
        ::unlink(name.c_str());
        return true;
    });
    return refused;
}

bool SetOwnerOnly(int fd, const std::string& native, bool made, bool& withoutModes)
{
    withoutModes = false;
    if (g_Calls.ChangeMode(fd, 0600) == 0)
        return true;
    const int error = errno;
    if (IsUnsupported(error) || (error == EPERM && (made || NewFileRefusesModes(native)))) {
        withoutModes = true;
        return true;
    }
    errno = error;
    return false;
}

// Makes a finished rename durable. A folder that cannot be synced at all on its file system (EINVAL)
// is accepted; any other failure means the rename may not survive a power cut.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (g_Calls.SyncFolder(fd) != 0 && errno != EINVAL)
        error = errno != 0 ? errno : EIO;
    ::close(fd);
    return error;
}

} // namespace

AtomicFile::Calls AtomicFile::SystemCalls()
{
    return kSystemCalls;
}

void AtomicFile::SetCallsForTest(const Calls& calls)
{
    g_Calls = calls;
}

bool AtomicFile::IsTemporaryName(const std::string& targetName, const std::string& name)
{
    const size_t prefix = targetName.size() + 1;
    const size_t suffix = std::char_traits<char>::length(kTempSuffix);
    if (targetName.empty() || name.size() <= prefix + suffix || name.compare(0, targetName.size(), targetName) != 0 ||
        name[targetName.size()] != '.' || name.compare(name.size() - suffix, suffix, kTempSuffix) != 0)
        return false;
    const size_t end = name.size() - suffix;
    if (end - prefix == kRandomDigits && AllOf(name, prefix, end, IsHexDigit))
        return true;
    // Earlier versions named them by process id and a counter.
    const size_t dash = name.find('-', prefix);
    return dash != std::string::npos && dash > prefix && dash + 1 < end && AllOf(name, prefix, dash, IsDigit) &&
           AllOf(name, dash + 1, end, IsDigit);
}

AtomicFile::~AtomicFile()
{
    Abort();
    DropOld();
}

bool AtomicFile::Failed(int error)
{
    if (m_Error == 0)
        m_Error = error != 0 ? error : EIO;
    Abort();
    return false;
}

bool AtomicFile::Begin(const std::string& path)
{
    Abort();
    DropOld();
    m_Path = NativePath(path);
    m_Error = 0;
    m_Synced = false;
    return AcceptPath(path) || Failed(EINVAL);
}

bool AtomicFile::Open(const std::string& path, Access access)
{
    if (!Begin(path))
        return false;
    // Writers killed between creating and renaming their file leave it behind; on a nearly full disk
    // those files hold the room this save needs. Whatever stays is no reason not to save.
    // Every writer sweeps here, so this is the one place that says what went: nothing leaves the
    // player's folders unsaid.
    std::vector<std::string> removed;
    RemoveStaleTemporaries(Folder(m_Path), {FileName(m_Path)}, removed);
    for (const std::string& gone : removed)
        diag::CLog::Instance().Print("platform", diag::LogInfo, "removed %s, left by a save that did not finish",
                                     gone.c_str());
    const mode_t mode = access == OwnerOnly ? 0600 : 0666;
    int error = 0;
    const bool named = WithTemporaryName(m_Path, [&](const std::string& name) {
        const int fd = g_Calls.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            error = errno;
            return error != EEXIST;
        }
        if (!ClaimTemporary(fd)) {
            ::close(fd);
            return false;
        }
        m_Fd = fd;
        m_TempPath = name;
        return true;
    });
    if (!named)
        return Failed(errno);
    if (m_Fd < 0)
        return Failed(error);
    if (access == OwnerOnly) {
        // The umask may take bits away, never add them; exactly 0600 is what is promised.
        bool withoutModes = false;
        if (!SetOwnerOnly(m_Fd, m_Path, true, withoutModes))
            return Failed(errno);
        if (withoutModes)
            LogWithoutModes(m_Path);
        return true;
    }
    struct stat old;
    if (::stat(m_Path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Only the permission bits are carried over; failing to do so does not endanger the data.
        if (g_Calls.ChangeMode(m_Fd, old.st_mode & 07777) != 0) {
        }
    }
    return true;
}

bool AtomicFile::MakeOwnerOnly(int fd, const std::string& path, bool made, bool& withoutModes)
{
    return SetOwnerOnly(fd, NativePath(path), made, withoutModes);
}

void AtomicFile::LogWithoutModes(const std::string& path)
{
    static std::atomic<bool> logged{false};
    if (logged.exchange(true))
        return;
    diag::CLog::Instance().Print("platform", diag::LogWarning,
                                 "%s is kept without permissions: its file system has none to set, so its "
                                 "folder's access alone guards it (said once, for every such file)",
                                 path.c_str());
}

int AtomicFile::WriteWhole(const std::string& path, const void* data, size_t size, Access access)
{
    AtomicFile file;
    if (file.Open(path, access) && file.Write(data, size) && file.Commit())
        return 0;
    return file.GetError() != 0 ? file.GetError() : EIO;
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (m_Fd < 0)
        return Failed(m_Error != 0 ? m_Error : EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = g_Calls.Write(m_Fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed(errno);
        }
        if (n == 0)
            return Failed(ENOSPC);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_Fd < 0)
        return Failed(m_Error != 0 ? m_Error : EBADF);
    if (g_Calls.SyncFile(m_Fd) != 0)
        return Failed(errno);
    // The file stays open, and so locked, until it has its final name: a cleaner must not take it
    // for a dead writer's.
    if (g_Calls.Rename(m_TempPath.c_str(), m_Path.c_str()) != 0)
        return Failed(errno);
    m_TempPath.clear();
    // The data are on the disk already; a late close error changes nothing.
    ::close(m_Fd);
    m_Fd = -1;
    // The save is done whatever the folder sync answers; only its durability is in doubt then.
    m_Error = SyncFolder(Folder(m_Path));
    m_Synced = m_Error == 0;
    return true;
}

bool AtomicFile::CommitRevertibly()
{
    DropOld();
    if (m_Fd < 0)
        return Failed(m_Error != 0 ? m_Error : EBADF);
    // A second name for the old file: the rename over the target leaves it there.
    std::string old;
    int refused = 0;
    const bool named = WithTemporaryName(m_Path, [&](const std::string& name) {
        if (g_Calls.Link(m_Path.c_str(), name.c_str()) == 0) {
            old = name;
            return true;
        }
        refused = errno;
        return refused != EEXIST;
    });
    if (!named)
        return Failed(errno);
    // No old file (ENOENT), or none that can be kept aside where there are no hard links.
    int notKept = 0;
    if (old.empty() && refused != ENOENT) {
        if (!MeansNoHardLinks(refused, m_Path, m_TempPath))
            return Failed(refused);
        notKept = refused;
    }
    if (!Commit()) {
        if (!old.empty())
            ::unlink(old.c_str());
        return false;
    }
    m_Revertible = true;
    m_OldPath = old;
    m_NotKept = notKept;
    return true;
}

bool AtomicFile::Revert()
{
    if (!m_Revertible) {
        m_Error = EINVAL;
        return false;
    }
    if (m_NotKept != 0) {
        m_Error = m_NotKept;
        return false;
    }
    if (m_OldPath.empty() && m_Removing) {
        m_Revertible = false;
        m_Removing = false;
        return true;
    }
    const bool back = m_OldPath.empty() ? ::unlink(m_Path.c_str()) == 0 || errno == ENOENT
                                        : g_Calls.Rename(m_OldPath.c_str(), m_Path.c_str()) == 0;
    if (!back) {
        m_Error = errno != 0 ? errno : EIO;
        return false;
    }
    m_Revertible = false;
    m_Removing = false;
    m_OldPath.clear();
    m_Error = SyncFolder(Folder(m_Path));
    m_Synced = m_Error == 0;
    return true;
}

void AtomicFile::DropOld()
{
    if (!m_OldPath.empty())
        ::unlink(m_OldPath.c_str());
    m_OldPath.clear();
    m_Revertible = false;
    m_NotKept = 0;
    m_Removing = false;
}

bool AtomicFile::RemoveRevertibly(const std::string& path)
{
    if (!Begin(path))
        return false;
    std::string name;
    if (!MakeTemporaryName(m_Path, name))
        return Failed(errno);
    // A name nobody can guess: the rename replaces nothing of anyone's.
    if (g_Calls.Rename(m_Path.c_str(), name.c_str()) != 0) {
        if (errno != ENOENT)
            return Failed(errno);
        name.clear();
    }
    m_Revertible = true;
    m_Removing = true;
    m_OldPath = name;
    m_Error = name.empty() ? 0 : SyncFolder(Folder(m_Path));
    m_Synced = m_Error == 0;
    return true;
}

bool AtomicFile::Remove(const std::string& path, bool* removed)
{
    if (removed)
        *removed = false;
    Abort();
    m_Path = NativePath(path);
    m_Error = 0;
    m_Synced = false;
    if (!AcceptPath(path)) {
        m_Error = EINVAL;
        return false;
    }
    if (::unlink(m_Path.c_str()) != 0) {
        // Nothing there: nothing to make durable either.
        m_Synced = errno == ENOENT;
        m_Error = m_Synced ? 0 : errno;
        // A folder is refused as EISDIR here and as EPERM by other systems: told the same way.
        struct stat st {};
        if (!m_Synced && ::lstat(m_Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            m_Error = EISDIR;
        return m_Synced;
    }
    if (removed)
        *removed = true;
    m_Error = SyncFolder(Folder(m_Path));
    m_Synced = m_Error == 0;
    return true;
}

bool AtomicFile::RemoveTemporaries(const std::vector<std::string>& paths, std::vector<std::string>* removed)
{
    Abort();
    m_Path.clear();
    m_Error = 0;
    m_Synced = false;
    // The targets by folder, in the order given, so that each folder is looked through once.
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    for (const std::string& path : paths) {
        if (!AcceptPath(path)) {
            m_Error = EINVAL;
            return false;
        }
        const std::string native = NativePath(path);
        const std::string folder = Folder(native);
        auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& entry) { return entry.first == folder; });
        if (it == folders.end())
            it = folders.insert(folders.end(), {folder, {}});
        it->second.push_back(FileName(native));
    }
    int syncError = 0;
    for (const auto& [folder, targets] : folders) {
        std::vector<std::string> gone;
        const int error = RemoveStaleTemporaries(folder, targets, gone);
        m_Error = m_Error != 0 ? m_Error : error;
        if (!gone.empty() && syncError == 0)
            syncError = SyncFolder(folder);
        if (removed)
            removed->insert(removed->end(), gone.begin(), gone.end());
    }
    if (m_Error != 0)
        return false;
    m_Error = syncError;
    m_Synced = syncError == 0;
    return true;
}

void AtomicFile::Abort()
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_TempPath.empty()) {
        ::unlink(m_TempPath.c_str());
        m_TempPath.clear();
    }
}

} // namespace zq::platform
