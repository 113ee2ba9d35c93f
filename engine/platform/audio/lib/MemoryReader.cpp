/*
 * Reads and seeks over a byte image, each clamped or refused so the position always stays between
 * 0 and the size.
 */
#include "engine/platform/audio/lib/MemoryReader.h"

#include <cstdio>
#include <cstring>

namespace zq::platform::audio {

int64_t CMemoryReader::Read(void* out, int64_t count)
{
    if (count <= 0 || m_Pos >= m_Size)
        return 0;
    const int64_t n = count < m_Size - m_Pos ? count : m_Size - m_Pos;
    std::memcpy(out, m_Data + m_Pos, static_cast<std::size_t>(n));
    m_Pos += n;
    return n;
}

int64_t CMemoryReader::Seek(int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = m_Pos;
    else if (whence == SEEK_END)
        base = m_Size;
    else if (whence != SEEK_SET)
        return -1;
    // Compares the offset with the room left instead of forming the sum, so nothing overflows;
    // with size 100, SEEK_END with 1 is refused and -100 gives 0.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > m_Size - base))
        return -1;
    m_Pos = base + offset;
    return m_Pos;
}

} // namespace zq::platform::audio
