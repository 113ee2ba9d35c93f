#include "engine/platform/sys/MappedFile.h"

#include "engine/platform/sys/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zq::platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path)
{
    Close();
    if (!AcceptPath(path))
        return false;
    // Non-blocking, so that a FIFO in place of a data file cannot hang the open; it is refused below.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    else if (!error && st.st_size <= 0)
        error = ENODATA;
    if (error) {
        ::close(fd);
        errno = error;
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    error = errno;
    ::close(fd);
    if (view == MAP_FAILED) {
        errno = error;
        return false;
    }
    m_Data = static_cast<const uint8_t*>(view);
    m_Size = size;
    return true;
}

void MappedFile::Close()
{
    if (m_Data)
        ::munmap(const_cast<uint8_t*>(m_Data), m_Size);
    m_Data = nullptr;
    m_Size = 0;
}

} // namespace zq::platform
