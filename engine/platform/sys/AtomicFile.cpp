#include "engine/platform/sys/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::platform {

namespace {

AtomicFile::WriteFunction g_Write = nullptr;

ssize_t WriteBytes(int fd, const void* data, size_t size)
{
    return g_Write ? g_Write(fd, data, size) : ::write(fd, data, size);
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a finished rename durable. Some file systems cannot sync a folder; the new file is in place
// either way, so this is best effort.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) != 0) {
    }
    ::close(fd);
}

} // namespace

void AtomicFile::SetWriteFunctionForTest(WriteFunction function)
{
    g_Write = function;
}

AtomicFile::~AtomicFile()
{
    Abort();
}

bool AtomicFile::Failed(int error)
{
    if (m_Error == 0)
        m_Error = error != 0 ? error : EIO;
    Abort();
    return false;
}

bool AtomicFile::Open(const std::string& path)
{
    Abort();
    m_Path = path;
    m_Error = 0;
    static unsigned s_Counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof(suffix), ".%ld-%u.tmp", static_cast<long>(::getpid()), ++s_Counter);
        m_TempPath = path + suffix;
        m_Fd = ::open(m_TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_Fd >= 0)
            break;
        if (errno != EEXIST)
            break;
    }
    if (m_Fd < 0) {
        m_TempPath.clear();
        return Failed(errno);
    }
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Only the permission bits are carried over; failing to do so does not endanger the data.
        if (::fchmod(m_Fd, old.st_mode & 07777) != 0) {
        }
    }
    return true;
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (m_Fd < 0)
        return Failed(m_Error != 0 ? m_Error : EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = WriteBytes(m_Fd, p, size);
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
    if (::fsync(m_Fd) != 0)
        return Failed(errno);
    const int fd = m_Fd;
    m_Fd = -1;
    if (::close(fd) != 0)
        return Failed(errno);
    if (::rename(m_TempPath.c_str(), m_Path.c_str()) != 0)
        return Failed(errno);
    m_TempPath.clear();
    SyncFolder(Folder(m_Path));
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
