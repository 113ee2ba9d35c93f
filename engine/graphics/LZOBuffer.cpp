/*
 * Unpacks an LZO1X stream whose last trailer u32 gives the unpacked size. The stored size is
 * checked against the limits and against what the stream length can produce before any memory is
 * taken. The single process-wide static buffer is used when it is free and large enough; otherwise
 * the buffer is malloc'd. Release hands back whichever one was used.
 */
#include "engine/graphics/LZOBuffer.h"

#include <lzo/lzo1x.h>

#include <cstdlib>

namespace zq::misc::imagelib {

namespace {

alignas(16) uint8_t g_StaticBuffer[CLZOBuffer::kStaticSize];
bool g_StaticBufferInUse = false;

bool InitLZO()
{
    // A function-local static makes lzo_init run once, and its result, even a failure, is reused.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// Reads little-endian byte by byte, independent of host byte order and alignment.
uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

CLZOBuffer::~CLZOBuffer()
{
    Release();
}

void CLZOBuffer::Release()
{
    // The static buffer is never freed, only marked free for the next Unpack.
    if (m_Static)
        g_StaticBufferInUse = false;
    else
        std::free(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Static = false;
}

bool CLZOBuffer::Unpack(const uint8_t* file, std::size_t size, std::string& error)
{
    Release();
    if (!file || size < kTrailerSize) {
        error = "the file is shorter than its 8-byte trailer";
        return false;
    }
    // The stored size is the trailer's last u32; the one before it is not read.
    const uint32_t stored = U32At(file + size - 4);
    if (stored == 0 || stored > kMaxSize) {
        error = "the stored size " + std::to_string(stored) + " is out of range";
        return false;
    }
    // Computed in 64 bits. For example, a 108-byte file has a 100-byte stream, so the bound is
    // 100×256+1024 = 26,624 and a stored size of 30,000 is refused.
    if (stored > (size - kTrailerSize) * kMaxRatio + kRatioSlack) {
        error = "the stored size " + std::to_string(stored) + " is more than the stream can unpack to";
        return false;
    }
    if (!InitLZO()) {
        error = "the LZO library did not initialise";
        return false;
    }
    // A second live buffer, while the static one is held, falls back to malloc.
    if (stored <= kStaticSize && !g_StaticBufferInUse) {
        m_Data = g_StaticBuffer;
        m_Static = true;
        g_StaticBufferInUse = true;
    } else {
        m_Data = static_cast<uint8_t*>(std::malloc(stored));
        if (!m_Data) {
            error = "out of memory for " + std::to_string(stored) + " bytes";
            return false;
        }
    }
    lzo_uint length = stored;
    // The output is bounded by the stored size. On return, length holds the bytes actually
    // written.
    const int result = lzo1x_decompress_safe(file, size - kTrailerSize, m_Data, &length, nullptr);
    if (result != LZO_E_OK) {
        // Release frees the block or marks the static buffer free, so a failed unpack leaves the
        // object empty.
        Release();
        error = "the LZO stream is damaged (error " + std::to_string(result) + ")";
        return false;
    }
    m_Size = length;
    return true;
}

} // namespace zq::misc::imagelib
