#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::platform::gfx {

// Bytes handed out by the shader compiler: compiled code or the compiler's messages. Counted like
// the device's objects (created with one reference, destroyed by the last Release). A NUL follows
// the bytes, outside the size, so message text can be printed as it is.
class CGfxBuffer
{
public:
    static CGfxBuffer* Create(const void* data, size_t size);

    uint32_t AddRef() { return ++m_RefCount; }
    uint32_t Release();

    const void* GetBufferPointer() const { return m_Bytes.data(); }
    uint32_t GetBufferSize() const { return static_cast<uint32_t>(m_Bytes.size() - 1); }

    CGfxBuffer(const CGfxBuffer&) = delete;
    CGfxBuffer& operator=(const CGfxBuffer&) = delete;

private:
    CGfxBuffer() = default;
    ~CGfxBuffer() = default;

    std::vector<char> m_Bytes;
    uint32_t m_RefCount = 1;
};

} // namespace zq::platform::gfx
