#include "engine/platform/sys/SingleInstance.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace zq::platform {

namespace {

const char* kChannel = "platform";

void LogError(const char* what, const std::string& path)
{
    diag::CLog::Instance().Print(kChannel, diag::LogError, "single instance: %s %s: %s", what, path.c_str(),
                                 std::strerror(errno));
}

enum class Lock { Held, Taken, Failed };

// Opens path with flags and locks it for this copy (flock locks belong to the open file description:
// a second open in the same process conflicts too). fd is the descriptor when held, -1 otherwise;
// errno tells why it failed. Only a folder or a regular file is locked: a FIFO or a device planted at
// the name is not this copy's to hold.
Lock OpenLocked(const std::string& path, int flags, int& fd)
{
    fd = open(path.c_str(), flags | O_NONBLOCK, 0600);
    if (fd < 0)
        return Lock::Failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
        errno = EINVAL;
        return Lock::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Held;
    const int error = errno;
    close(fd);
    fd = -1;
    errno = error;
    return error == EWOULDBLOCK ? Lock::Taken : Lock::Failed;
}

// Whether what lstat found at the lock file's name is something this copy can never lock: anything
// but a regular file (a symlink, a FIFO, a device, a folder), another user's file (what a run under
// sudo leaves), or one of its own it may not read.
bool CannotBeLocked(const struct stat& st)
{
    return !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & S_IRUSR) == 0;
}

const char* KindOf(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "a symbolic link";
    if (S_ISFIFO(st.st_mode))
        return "a FIFO";
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISREG(st.st_mode))
        return st.st_uid != geteuid() ? "another user's file" : "a file this user may not read";
    return "a device or socket";
}

// Puts a locked file of this copy's at path in place of what was found there (planted) and cannot be
// locked, in one step that never leaves the name empty (RENAME_EXCHANGE): a copy that starts
// meanwhile finds either that or this copy's lock. What is put aside is removed. Should another copy
// have put its own lock at the name since it was looked at, that lock goes back in its place and
// Lock::Taken answers: the caller asks again. Lock::Failed, errno telling why, where the folder
// takes no new file or the file system cannot exchange two names.
Lock ReplaceUnlockable(const std::string& path, const struct stat& planted, int& fd)
{
    // Named after this process: one left by an earlier copy of the same number was killed.
    const std::string aside = path + "." + std::to_string(getpid());
    unlink(aside.c_str());
    if (OpenLocked(aside, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fd) != Lock::Held) {
        const int error = errno;
        unlink(aside.c_str());
        errno = error;
        return Lock::Failed;
    }
    if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        close(fd);
        fd = -1;
        unlink(aside.c_str());
        errno = error;
        return Lock::Failed;
    }
    struct stat moved;
    if (lstat(aside.c_str(), &moved) == 0 && moved.st_dev == planted.st_dev && moved.st_ino == planted.st_ino) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning,
                                     "data folder lock: %s was %s: replaced by a lock file", path.c_str(),
                                     KindOf(planted));
        if ((S_ISDIR(moved.st_mode) ? rmdir(aside.c_str()) : unlink(aside.c_str())) != 0)
            LogError("cannot remove what was put aside at", aside);
        return Lock::Held;
    }
    const bool back = renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    close(fd);
    fd = -1;
    // What is aside now is this copy's file; without the exchange back, another copy's lock.
    if (back)
        unlink(aside.c_str());
    errno = EAGAIN;
    return Lock::Taken;
}

bool IsKeptCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
           c == L'_' || c == L'-';
}

// A folder only this user can enter: a real directory (no link), owned by the user, no access for
// group or others.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SleepMs(long ms)
{
    timespec t{0, ms * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace

CSingleInstance::CSingleInstance(std::string folder) : m_Folder(std::move(folder))
{
}

CSingleInstance::~CSingleInstance()
{
    Release();
}

std::string CSingleInstance::SanitizeName(const std::wstring& product)
{
    std::string name;
    bool changed = false;
    for (wchar_t c : product) {
        changed = changed || !IsKeptCharacter(c);
        name.push_back(IsKeptCharacter(c) ? static_cast<char>(c) : '_');
    }
    if (!changed && name.size() <= kMaxNameLength)
        return name;
    // FNV-1a of the name's UTF-8 bytes.
    uint32_t hash = 2166136261u;
    for (unsigned char byte : misc::WideToUtf8(product)) {
        hash ^= byte;
        hash *= 16777619u;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "-%08x", static_cast<unsigned>(hash));
    const std::size_t keep = kMaxNameLength - std::strlen(suffix);
    if (name.size() > keep)
        name.resize(keep);
    return name + suffix;
}

std::string CSingleInstance::DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    folder += "/zq-" + std::to_string(static_cast<unsigned long>(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        LogError("cannot create", folder);
        return std::string();
    }
    if (!IsPrivateFolder(folder)) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "single instance: %s is not a private folder",
                                     folder.c_str());
        return std::string();
    }
    return folder;
}

CSingleInstance::Result CSingleInstance::Acquire(const std::wstring& product)
{
    Release();
    const std::string name = SanitizeName(product);
    if (name.empty())
        return Unavailable;
    const std::string folder = m_Folder.empty() ? DefaultFolder() : NativePath(m_Folder);
    if (folder.empty() || !AcceptPath(folder))
        return Unavailable;
    m_LockPath = folder + "/zq-" + name + ".lock";
    m_SocketPath = folder + "/zq-" + name + ".sock";

    // A copy that is ending removes the lock file while it still holds the lock; a lock taken on a
    // file that is no longer at the path guards nothing, so take it again on the new file.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = -1;
        switch (OpenLocked(m_LockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, fd)) {
        case Lock::Failed:
            LogError("cannot lock", m_LockPath);
            return Unavailable;
        case Lock::Taken:
            AskToComeToFront();
            return AnotherInstance;
        case Lock::Held:
            break;
        }
        struct stat held;
        struct stat current;
        if (fstat(fd, &held) == 0 && stat(m_LockPath.c_str(), &current) == 0 &&
            held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
            m_LockFd = fd;
            Listen();
            return Acquired;
        }
        close(fd);
    }
    diag::CLog::Instance().Print(kChannel, diag::LogError, "single instance: %s keeps changing",
                                 m_LockPath.c_str());
    return Unavailable;
}

bool CSingleInstance::Listen()
{
    sockaddr_un address;
    if (!FillAddress(m_SocketPath, address)) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "single instance: socket path too long: %s",
                                     m_SocketPath.c_str());
        return false;
    }
    // Left behind by a copy that crashed; the lock says no other copy uses it.
    unlink(m_SocketPath.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LogError("cannot make a socket for", m_SocketPath);
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 8) != 0) {
        LogError("cannot listen on", m_SocketPath);
        close(fd);
        return false;
    }
    m_ListenFd = fd;
    return true;
}

void CSingleInstance::AskToComeToFront() const
{
    sockaddr_un address;
    if (!FillAddress(m_SocketPath, address))
        return;
    // The first copy may have taken the lock but not be listening yet: try for a short while.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            static const char kRequest[] = "raise\n";
            send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL);
            close(fd);
            return;
        }
        const bool notYet = errno == ENOENT || errno == ECONNREFUSED;
        close(fd);
        if (!notYet)
            break;
        SleepMs(20);
    }
    diag::CLog::Instance().Print(
        kChannel, diag::LogWarning,
        "single instance: another copy runs but cannot be asked to come to the front");
}

bool CSingleInstance::PollBringToFront()
{
    if (m_ListenFd < 0)
        return false;
    bool asked = false;
    for (;;) {
        const int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Connecting is the request; what was sent only names it.
        char request[64];
        while (recv(fd, request, sizeof(request), MSG_DONTWAIT) > 0) {
        }
        close(fd);
        asked = true;
    }
    return asked;
}

void CSingleInstance::Release()
{
    if (m_ListenFd >= 0) {
        close(m_ListenFd);
        m_ListenFd = -1;
        unlink(m_SocketPath.c_str());
    }
    if (m_LockFd >= 0) {
        unlink(m_LockPath.c_str());
        close(m_LockFd);
        m_LockFd = -1;
    }
}

CFolderHold::~CFolderHold()
{
    Release();
}

CFolderHold::Result CFolderHold::Hold(const std::string& folder)
{
    Release();
    m_Error.clear();
    const std::string path = NativePath(folder);
    const std::string file = path + "/" + kLockFileName;
    // The folder itself, as earlier versions lock it, so that a copy of either kind sees the other;
    // opening it needs the permission to read it. A copy that ends, even killed, lets go with its
    // descriptors.
    int error = 0;
    switch (OpenLocked(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, m_FolderFd)) {
    case Lock::Taken:
        return HeldElsewhere;
    case Lock::Failed:
        error = errno;
        break;
    case Lock::Held:
        break;
    }
    // And a file in it, which a folder the game may write into but not read (mode 0300) locks too.
    // It stays when the copy ends: a file removed while locked would let the next copy lock a new
    // one beside a copy that still holds the old. What was put at its name and cannot be locked is
    // replaced; a copy that met another's lock in its place while replacing it asks again.
    Lock lock = Lock::Failed;
    for (int attempt = 0; attempt < 3; ++attempt) {
        lock = OpenLocked(file, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, m_FileFd);
        if (lock != Lock::Failed)
            break;
        const int fileError = errno;
        struct stat planted;
        if (lstat(file.c_str(), &planted) != 0 || !CannotBeLocked(planted)) {
            errno = fileError;
            break;
        }
        lock = ReplaceUnlockable(file, planted, m_FileFd);
        if (lock != Lock::Taken)
            break;
        lock = Lock::Failed;
    }
    switch (lock) {
    case Lock::Taken:
        Release();
        return HeldElsewhere;
    case Lock::Failed: {
        // A folder the game cannot write into is held by its own lock alone: nothing is saved there.
        if (m_FolderFd >= 0)
            return Held;
        const int fileError = errno;
        m_Error = std::strerror(fileError);
        errno = error;
        LogError("cannot lock", path);
        errno = fileError;
        LogError("cannot lock", file);
        return Unavailable;
    }
    case Lock::Held:
        break;
    }
    return Held;
}

void CFolderHold::Release()
{
    for (int* fd : {&m_FolderFd, &m_FileFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

} // namespace zq::platform
