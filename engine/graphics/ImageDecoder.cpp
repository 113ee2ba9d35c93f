/*
 * Base plumbing for the picture decoders. WithFileData fetches a file's bytes from the game pack
 * and sets m_Path for log lines while the step runs, then releases the bytes. SetSource and Read
 * form a cursor over in-memory bytes for the derived decoders. Failure and damage reasons are kept
 * as strings after each call: SetSource clears both, and NoteDamage keeps only the first.
 */
#include "engine/graphics/ImageDecoder.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"

#include <cstring>
#include <limits>

namespace zq::misc::imagelib {

namespace {

const char kChannel[] = "imagelib";

} // namespace

// The base decoder refuses every picture without logging; only derived decoders read anything.
bool CImageDecoder::ReadHeader(const uint8_t*, uint32_t, uint32_t&, uint32_t&)
{
    return false;
}

bool CImageDecoder::Decode(const uint8_t*, uint32_t, ImageBuffer&)
{
    return false;
}

template <typename Step> bool CImageDecoder::WithFileData(const char* path, Step step)
{
    // Cleared before the lookup, so a missing file leaves GetFailure empty.
    m_Failure.clear();
    if (!path)
        return false;
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return false;
    m_Path = path;
    bool ok = false;
    // Steps take a 32-bit size, so anything larger is refused here instead of being truncated.
    if (size > std::numeric_limits<uint32_t>::max())
        LogFailure("picture", "the file is too large");
    else
        ok = step(data, static_cast<uint32_t>(size));
    // The path is only borrowed for the step's log lines. It is dropped before the data is
    // released, so later memory decodes log without a path.
    m_Path = nullptr;
    pack.ReleaseFileData(data);
    return ok;
}

bool CImageDecoder::ReadFileHeader(const char* path, uint32_t& width, uint32_t& height)
{
    return WithFileData(
        path, [&](const uint8_t* data, uint32_t size) { return ReadHeader(data, size, width, height); });
}

bool CImageDecoder::DecodeFile(const char* path, ImageBuffer& image)
{
    return WithFileData(path, [&](const uint8_t* data, uint32_t size) { return Decode(data, size, image); });
}

void CImageDecoder::SetSource(const uint8_t* data, uint32_t size)
{
    m_Data = data;
    // A null source gets size 0, so every Read returns 0.
    m_Size = data ? size : 0;
    m_Position = 0;
    m_Damage.clear();
    m_Failure.clear();
}

uint32_t CImageDecoder::Read(void* destination, uint32_t n)
{
    if (m_Position >= m_Size || n == 0)
        return 0;
    // For example, with m_Size 10, m_Position 8 and n 5, two bytes are copied and the position
    // becomes 10. The next call then returns 0.
    const uint32_t count = n < m_Size - m_Position ? n : m_Size - m_Position;
    std::memcpy(destination, m_Data + m_Position, count);
    m_Position += count;
    return count;
}

void CImageDecoder::LogFailure(const char* kind, const char* reason)
{
    // A null or empty reason is kept as "refused", so GetFailure is not empty after a logged
    // failure.
    m_Failure = reason && *reason ? reason : "refused";
    if (m_Path)
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot decode %s \"%s\": %s", kind, m_Path,
                                     reason);
    else
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot decode %s: %s", kind, reason);
}

void CImageDecoder::NoteDamage(const char* reason)
{
    // Only the first reason is kept, until SetSource clears it for the next picture.
    if (m_Damage.empty())
        m_Damage = reason && *reason ? reason : "damaged data";
}

void CImageDecoder::LogWarning(const char* kind, const char* reason) const
{
    if (m_Path)
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "%s \"%s\": %s", kind, m_Path, reason);
    else
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "%s: %s", kind, reason);
}

} // namespace zq::misc::imagelib
