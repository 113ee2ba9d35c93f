/*
 * Serves a video's bytes from memory the pack hands out. Open borrows the file's image, Read
 * copies from the current position and advances it, and Close, which the destructor also runs,
 * gives the image back.
 */
#include "engine/media/MemMapDataSource.h"

#include "engine/core/GamePack.h"

#include <cstring>

namespace zq::graphics {

CMemMapDataSource::~CMemMapDataSource()
{
    Close();
}

void CMemMapDataSource::Close()
{
    if (m_Data)
        core::CGamePack::Instance().ReleaseFileData(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Position = 0;
}

bool CMemMapDataSource::Open(const char* name)
{
    Close();
    std::size_t size = 0;
    m_Data = name ? core::CGamePack::Instance().GetFileData(name, &size) : nullptr;
    if (!m_Data)
        return false;
    m_Size = size;
    return true;
}

int CMemMapDataSource::Read(void* destination, int n)
{
    if (n <= 0 || !m_Data || m_Position >= m_Size)
        return 0;
    const uint64_t left = m_Size - m_Position;
    // A read is cut to what is left: with 100 bytes left, a request for 4096 gives 100.
    const int count = left < static_cast<uint64_t>(n) ? static_cast<int>(left) : n;
    std::memcpy(destination, m_Data + m_Position, static_cast<size_t>(count));
    m_Position += static_cast<uint64_t>(count);
    return count;
}

} // namespace zq::graphics
