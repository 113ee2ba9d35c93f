/*
 * Holds a declaration image copied from a cache or built from XML. Cache bytes come from the pack
 * through ReadPackFile, are copied and checked by TakeCopy, and are marked as not owned. Adopt
 * marks built images as owned, and only those reach disk through Save.
 */
#include "engine/core/DeclarationImage.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace zq::core {

uint32_t CDeclarationImage::ReadTag(const uint8_t* data, std::size_t size)
{
    // The zeroed buffer makes data shorter than four bytes, or null data, read its missing bytes
    // as 0.
    uint8_t bytes[4] = {};
    if (data)
        std::memcpy(bytes, data, size < 4 ? size : 4);
    uint32_t tag;
    std::memcpy(&tag, bytes, sizeof(tag));
    return tag;
}

bool CDeclarationImage::CheckHeader(const uint8_t* data, std::size_t size, uint32_t headerSize, uint32_t tag,
                                    std::string& reason)
{
    if (!data || size < headerSize) {
        char text[64];
        std::snprintf(text, sizeof(text), "shorter than its %u-byte header", headerSize);
        reason = text;
        return false;
    }
    if (ReadTag(data, size) != tag) {
        reason = "wrong tag";
        return false;
    }
    // The size is checked last because TakeCopy narrows it to 32 bits; a larger image would report
    // a wrong size.
    if (size > UINT32_MAX) {
        reason = "larger than 4 GiB";
        return false;
    }
    return true;
}

std::optional<bool> CDeclarationImage::ReadPackFile(const char* path, const FileReader& read)
{
    CGamePack& pack = CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return std::nullopt;
    // The pack's bytes are released right after the reader returns, so the reader must not keep
    // the pointer. Its result is passed through whether true or false.
    const bool result = read(data, size);
    pack.ReleaseFileData(data);
    return result;
}

void CDeclarationImage::Release()
{
    m_Image.reset();
    m_Size = 0;
    m_Owned = false;
}

CDeclarationImage::CopyResult CDeclarationImage::TakeCopy(const uint8_t* data, std::size_t size,
                                                          CheckFunction check, const char* channel,
                                                          const std::string& noMemory,
                                                          const std::string& refused)
{
    // Releasing first means every failure below leaves no image at all.
    Release();
    diag::CLog& log = diag::CLog::Instance();
    // At least one byte is allocated, so an empty copy still has a non-null pointer and a null
    // result means only a failed allocation.
    std::shared_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!copy) {
        log.Print(channel, diag::LogError, "%s", noMemory.c_str());
        return CopyResult::NoMemory;
    }
    if (size)
        std::memcpy(copy.get(), data, size);
    std::string reason;
    if (!check(copy.get(), size, reason)) {
        log.Print(channel, diag::LogError, "%s%s", refused.c_str(), reason.c_str());
        return CopyResult::Refused;
    }
    m_Image = std::move(copy);
    m_Size = static_cast<uint32_t>(size);
    // Bytes from a cache are never owned, so Save leaves the cache file alone.
    m_Owned = false;
    return CopyResult::Taken;
}

void CDeclarationImage::Adopt(std::shared_ptr<uint8_t[]> image, uint32_t size)
{
    m_Image = std::move(image);
    m_Size = size;
    // An image built from XML is marked owned, which is what lets Save write it.
    m_Owned = true;
}

bool CDeclarationImage::Save(const char* path, const char* channel) const
{
    if (!m_Owned || !m_Image)
        return false;
    // WriteWhole reports 0 on success; any other value is an error code, which is logged with the
    // path.
    const int error = platform::AtomicFile::WriteWhole(path, m_Image.get(), m_Size);
    if (error == 0)
        return true;
    diag::CLog::Instance().Print(channel, diag::LogError, "Cannot write %s (error %d)", path, error);
    return false;
}

} // namespace zq::core
