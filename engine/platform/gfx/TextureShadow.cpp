/*
 * Keeps a texture's system-memory pixels and, for formats other than A8R8G8B8, a buffer in the
 * created format that locks write into; Commit converts that buffer into the pixels, and
 * PixelsReplaced copies a read-back into it for X8R8G8B8.
 */
#include "engine/platform/gfx/TextureShadow.h"

#include "engine/platform/gfx/PixelFormat.h"

#include <cstring>

namespace zq::platform::gfx {

CTextureShadow::CTextureShadow(Format format, uint32_t width, uint32_t height)
    : m_Format(format), m_Width(width), m_Height(height),
      m_Pixels(static_cast<std::size_t>(width) * height, 0u)
{
    // A8R8G8B8 locks write the pixels directly, so there is no native copy and Commit does
    // nothing.
    if (format != D3DFMT_A8R8G8B8)
        m_Native.assign(LockBytes(format, width, height), 0);
}

uint8_t* CTextureShadow::LockBits()
{
    if (m_Native.empty())
        return reinterpret_cast<uint8_t*>(m_Pixels.data());
    return m_Native.data();
}

uint32_t CTextureShadow::LockPitch() const
{
    return gfx::LockPitch(m_Format, m_Width);
}

void CTextureShadow::Commit()
{
    if (!m_Native.empty())
        ConvertToArgb(m_Format, m_Native.data(), m_Width, m_Height, m_Pixels.data());
}

void CTextureShadow::PixelsReplaced()
{
    // Only 32-bit formats can be drawn into, so only X8R8G8B8 has a native copy to follow.
    if (m_Format == D3DFMT_X8R8G8B8)
        std::memcpy(m_Native.data(), m_Pixels.data(), m_Native.size());
}

} // namespace zq::platform::gfx
