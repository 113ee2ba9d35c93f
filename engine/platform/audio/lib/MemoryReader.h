#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::platform::audio {

// A read position over a sound file image in memory, for the decoders' I/O callbacks. Requests that
// would leave the image are refused, never wrapped.
class CMemoryReader {
public:
    void Reset(const uint8_t* data, int64_t size)
    {
        m_Data = data;
        m_Size = size;
        m_Pos = 0;
    }

    int64_t GetSize() const { return m_Size; }
    int64_t Tell() const { return m_Pos; }
    // Copies up to count bytes from the position on; the count copied, 0 at the end.
    int64_t Read(void* out, int64_t count);
    // The new position from SEEK_SET, SEEK_CUR or SEEK_END; -1 (position kept) outside the image.
    int64_t Seek(int64_t offset, int whence);

private:
    const uint8_t* m_Data = nullptr;
    int64_t m_Size = 0;
    int64_t m_Pos = 0;
};

} // namespace zq::platform::audio
