/*
 * Holds a surface's device texture and an optional buffer of 32-bit pixels. A format table indexed
 * by code maps each code to a device format and a bit count. Creating a texture adds its bytes to
 * the texture manager's total, and releasing it subtracts them and takes it out of the manager's
 * least-recently-used list. On-demand surfaces are loaded by their first GetDeviceTexture, Upload
 * or buffer call. Pixels move between the buffer and the texture through locks, copied row by row
 * when the lock's pitch adds padding.
 */
#include "engine/graphics/Surface.h"

#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/CheckResult.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/gfx/PixelFormat.h"

#include <cstring>
#include <new>

namespace zq::graphics {

using namespace platform::gfx;

namespace {

struct FormatEntry {
    Format device;
    uint32_t bits;
};

// Indexed by format code; an entry without a device format still carries a bit count.
const FormatEntry kFormats[16] = {
    {D3DFMT_UNKNOWN, 0},  {D3DFMT_A8R8G8B8, 32}, {D3DFMT_UNKNOWN, 32}, {D3DFMT_A4R4G4B4, 16},
    {D3DFMT_UNKNOWN, 16}, {D3DFMT_R5G6B5, 16},   {D3DFMT_A1R5G5B5, 16}, {D3DFMT_UNKNOWN, 16},
    {D3DFMT_UNKNOWN, 4},  {D3DFMT_UNKNOWN, 2},   {D3DFMT_UNKNOWN, 4},  {D3DFMT_DXT1, 4},
    {D3DFMT_UNKNOWN, 8},  {D3DFMT_DXT3, 8},      {D3DFMT_UNKNOWN, 8},  {D3DFMT_DXT5, 8},
};

core::CTextureManager& Manager()
{
    return core::CTextureManager::Instance();
}

} // namespace

Format CSurface::DeviceFormat(uint8_t code)
{
    // Codes from 16 up have no device format and 0 bits.
    return code < 16 ? kFormats[code].device : D3DFMT_UNKNOWN;
}

uint32_t CSurface::BitsPerPixel(uint8_t code)
{
    return code < 16 ? kFormats[code].bits : 0;
}

bool CSurface::IsBlockFormat(uint8_t code)
{
    // The codes whose table entries are the DXT formats; CopyBits copies them as rows of 4x4
    // blocks.
    return code == 11 || code == 13 || code == 15;
}

CSurface::CSurface(uint16_t width, uint16_t height, uint8_t flags) : m_Width(width), m_Height(height), m_Flags(flags)
{
}

// Only surfaces with a texture are in the list, and giving the texture back takes them out, so a
// destroyed surface is never left linked.
CSurface::~CSurface()
{
    Destroy();
}

void CSurface::RemoveRef()
{
    // Stops at zero, so a surplus release cannot wrap the count.
    if (m_UseCount > 0)
        --m_UseCount;
}

void CSurface::LoadOnDemand()
{
    // A surface that has a texture, or is not marked on demand, is left alone.
    if (m_Texture || !(m_Flags & FlagOnDemand))
        return;
    Manager().LoadSurface(*this);
    // The unloaded mark is cleared after the manager's load call.
    m_Flags &= static_cast<uint8_t>(~FlagUnloaded);
}

CGfxTexture* CSurface::GetDeviceTexture()
{
    LoadOnDemand();
    // Only a surface with a texture joins the list: eviction has nothing to take from one without.
    if (m_Texture) {
        // While the time has not changed and the surface is still listed, repeated draws touch the
        // list once.
        const uint32_t now = static_cast<uint32_t>(core::g_CurrentTime);
        if (m_LastUseTime != now || !Manager().IsInLru(*this)) {
            m_LastUseTime = now;
            Manager().TouchSurface(*this);
        }
    }
    return m_Texture;
}

bool CSurface::CreateTexture()
{
    // The old texture's bytes and list entry are given back before a new one is made.
    Release();
    const Format format = DeviceFormat(m_Format);
    if (format == D3DFMT_UNKNOWN) {
        diag::CLog::Instance().Print("texman", diag::LogError, "unknown format for windows texture: %d", m_Format);
        m_ByteSize = 0;
        return false;
    }
    CGfxDevice* device = CDirect3D::Instance().GetDevice();
    if (!device)
        return false;
    const bool target = (m_Flags & FlagRenderTarget) != 0;
    CGfxTexture* texture = nullptr;
    // One mip level. Render targets take render-target usage in the default pool, and others take
    // the managed pool.
    const Result r = device->CreateTexture(m_Width, m_Height, 1, target ? D3DUSAGE_RENDERTARGET : 0, format,
                                           target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture);
    // CheckResult is true on failure at every use in this file, each of which returns false.
    if (CheckResult(r, "Create texture", diag::LogError)) {
        m_ByteSize = 0;
        return false;
    }
    m_Texture = texture;
    // Computed in 64 bits before narrowing. A 256x256 surface is 262144 bytes at 32 bits and 32768
    // bytes at 4 bits.
    m_ByteSize = static_cast<uint32_t>(uint64_t(m_Width) * BitsPerPixel(m_Format) * m_Height / 8);
    Manager().AddUsedBytes(m_ByteSize);
    return true;
}

void CSurface::Release()
{
    if (!m_Texture)
        return;
    // The manager's accounting and list are updated before the device texture goes, and the
    // pointer is cleared before the device Release.
    Manager().SubUsedBytes(m_ByteSize);
    m_ByteSize = 0;
    Manager().LeaveLru(*this);
    CGfxTexture* texture = m_Texture;
    m_Texture = nullptr;
    texture->Release();
    m_Buffer.reset();
}

void CSurface::Unload()
{
    Release();
    m_Flags |= FlagUnloaded;
}

void CSurface::Destroy()
{
    Release();
    m_Buffer.reset();
}

bool CSurface::CreateBuffer()
{
    m_Buffer.reset();
    LoadOnDemand();
    // Value-initialised, so the pixels start at zero; nothrow turns an allocation failure into a
    // logged false.
    m_Buffer.reset(new (std::nothrow) uint32_t[size_t(m_Width) * m_Height]());
    if (!m_Buffer) {
        diag::CLog::Instance().Print("texman", diag::LogError, "no memory for a %ux%u surface buffer", m_Width,
                                     m_Height);
        return false;
    }
    return true;
}

bool CSurface::Upload(const uint32_t* pixels)
{
    LoadOnDemand();
    if (!m_Texture || !pixels)
        return false;
    // 32-bit pixels copied into a texture of another format would be read as that format.
    if (m_Format != 1) {
        diag::CLog::Instance().Print("texman", diag::LogError,
                                     "32-bit pixels cannot be uploaded into a surface of format %d", m_Format);
        return false;
    }
    return CopyBits(pixels, m_Width, m_Height);
}

bool CSurface::CommitBits()
{
    LoadOnDemand();
    if (!m_Texture || !m_Buffer)
        return false;
    return Upload(m_Buffer.get());
}

bool CSurface::CopyBits(const void* data, uint16_t width, uint16_t height)
{
    if (width != m_Width || height != m_Height || !m_Texture || !data)
        return false;
    // The texture must be the one this format describes, or the rows below would not fit the lock.
    if (m_Texture->GetFormat() != DeviceFormat(m_Format)) {
        diag::CLog::Instance().Print("texman", diag::LogError,
                                     "surface format %d does not match its texture, upload refused", m_Format);
        return false;
    }
    LockedRect locked;
    if (CheckResult(m_Texture->LockRect(0, &locked, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), "LockRect",
                    diag::LogError))
        return false;

    const uint32_t bits = BitsPerPixel(m_Format);
    const bool blocks = IsBlockFormat(m_Format);
    // For a block format, one row covers four pixel rows, so bits × width / 2. DXT1 at width 256
    // gives 512 bytes over 64 block rows of a 256-high level.
    const uint32_t rowBytes = blocks ? bits * width / 2 : bits * width / 8;
    const uint32_t rows = blocks ? height / 4u : height;
    const auto* source = static_cast<const uint8_t*>(data);
    auto* target = static_cast<uint8_t*>(locked.bits);
    // A matching pitch is copied in one piece, and a wider pitch row by row. A narrower pitch
    // copies nothing, but the texture is still unlocked and the call returns false.
    if (static_cast<uint32_t>(locked.pitch) == rowBytes) {
        std::memcpy(target, source, size_t(rowBytes) * rows);
    } else if (static_cast<uint32_t>(locked.pitch) > rowBytes) {
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(target + size_t(row) * locked.pitch, source + size_t(row) * rowBytes, rowBytes);
    }
    const bool copied = static_cast<uint32_t>(locked.pitch) >= rowBytes;
    if (CheckResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError))
        return false;
    return copied;
}

bool CSurface::LoadBuffer()
{
    LoadOnDemand();
    if (!m_Texture || !m_Buffer)
        return false;
    LockedRect locked;
    // Read only: nothing goes back to the device on unlock.
    if (CheckResult(m_Texture->LockRect(0, &locked, D3DLOCK_READONLY), "LockRect", diag::LogError))
        return false;
    const Format format = m_Texture->GetFormat();
    bool read = true;
    // 32-bit formats are copied row by row, skipping the padding the pitch adds.
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        const auto* source = static_cast<const uint8_t*>(locked.bits);
        for (uint32_t row = 0; row < m_Height; ++row)
            std::memcpy(m_Buffer.get() + size_t(row) * m_Width, source + size_t(row) * locked.pitch,
                        size_t(m_Width) * 4);
    } else {
        // Rows of 16-bit pixels or of compressed blocks are shorter than the buffer's: convert.
        read = ConvertToArgb(format, locked.bits, m_Width, m_Height, m_Buffer.get());
    }
    // A failed unlock returns false even after a successful read.
    if (CheckResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError))
        return false;
    return read;
}

} // namespace zq::graphics
