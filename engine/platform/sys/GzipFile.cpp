/*
 * Wraps zlib's gzFile behind an opaque pointer. Open checks and converts the path as the rest of
 * this layer does before calling gzopen, and Read, Write and IsPlainData pass through to zlib only
 * while a stream is open.
 */
#include "engine/platform/sys/GzipFile.h"

#include "engine/platform/sys/FileSystem.h"

#include <zlib.h>

namespace zq::platform {

namespace {

gzFile File(void* file)
{
    return static_cast<gzFile>(file);
}

} // namespace

bool GzipFile::Open(const std::string& path, const char* mode)
{
    // Reopening first closes any stream already held, so the old handle is not leaked.
    Close();
    if (path.empty() || !AcceptPath(path))
        return false;
    m_File = gzopen(NativePath(path).c_str(), mode);
    return m_File != nullptr;
}

bool GzipFile::Close()
{
    if (!m_File)
        return true;
    const int result = gzclose(File(m_File));
    m_File = nullptr;
    return result == Z_OK;
}

int GzipFile::Read(void* buffer, unsigned size)
{
    return m_File ? gzread(File(m_File), buffer, size) : -1;
}

bool GzipFile::Write(const void* data, unsigned size)
{
    return m_File && gzwrite(File(m_File), data, size) == static_cast<int>(size);
}

bool GzipFile::IsPlainData() const
{
    return m_File && gzdirect(File(m_File)) == 1;
}

} // namespace zq::platform
