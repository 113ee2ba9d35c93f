/*
 * Copies the caller's bytes into a new buffer with one extra NUL byte kept outside the reported
 * size; Release deletes it at count zero.
 */
#include "engine/platform/gfx/GfxBuffer.h"

#include <cstring>

namespace zq::platform::gfx {

CGfxBuffer* CGfxBuffer::Create(const void* data, size_t size)
{
    CGfxBuffer* buffer = new CGfxBuffer();
    buffer->m_Bytes.resize(size + 1, '\0');
    if (size > 0)
        std::memcpy(buffer->m_Bytes.data(), data, size);
    return buffer;
}

uint32_t CGfxBuffer::Release()
{
    const uint32_t left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace zq::platform::gfx
