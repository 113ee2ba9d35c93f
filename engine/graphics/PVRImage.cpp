/*
 * Loads a PVR picture from the resource pack or from memory, unpacking ".pvrlzo" data, and checks
 * it before exposing its first level. Load fetches the bytes and passes them to LoadFromMemory,
 * which unpacks when asked and runs Check. Only a passing Check fills the header, format code and
 * pixel pointer. The pixels then point into the pack's data (kept until Release), the unpacked
 * buffer, or the caller's bytes. Each refusal goes through Refuse, which logs it and keeps its
 * reason.
 */
#include "engine/graphics/PVRImage.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/ImageBuffer.h"

#include <cstring>
#include <string>

namespace zq::misc::imagelib {

namespace {

const char kChannel[] = "imagelib";

// Levels a picture of that size has below its first one (down to 1×1).
uint32_t MaxMipMapCount(uint32_t width, uint32_t height)
{
    // The longer side is halved until it reaches 1: 256x64 gives 8 levels, while 1x1 or a zero
    // side gives 0.
    uint32_t side = width > height ? width : height;
    uint32_t count = 0;
    while (side > 1) {
        side >>= 1;
        ++count;
    }
    return count;
}

} // namespace

CPVRImage::~CPVRImage()
{
    Release();
}

// Hands pack data back, frees any unpacked copy and clears everything Check filled, so IsLoaded is
// false afterwards.
void CPVRImage::Release()
{
    if (m_PackData)
        core::CGamePack::Instance().ReleaseFileData(m_PackData);
    m_PackData = nullptr;
    m_Unpacked.Release();
    m_Header = PVRHeader();
    m_FormatCode = 0;
    m_Pixels = nullptr;
    m_PixelBytes = 0;
}

bool CPVRImage::Load(const char* path)
{
    Release();
    m_Refusal.clear();
    if (!path || !*path)
        return false;
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path, &size);
    if (!data)
        return false;
    // The marker counts anywhere in the path, not only at its end.
    const bool compressed = std::strstr(path, ".pvrlzo") != nullptr;
    if (!LoadFromMemory(data, size, compressed, path)) {
        pack.ReleaseFileData(data);
        return false;
    }
    // A compressed file's pixels now live in the unpacked buffer, so the pack data can go back;
    // plain pixels point into the pack data, which is kept. It is stored only after
    // LoadFromMemory, whose own Release would otherwise hand it back at once.
    if (compressed)
        pack.ReleaseFileData(data);
    else
        m_PackData = data;
    return true;
}

void CPVRImage::Refuse(const char* name, const std::string& reason)
{
    m_Refusal = reason;
    diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot read PVR \"%s\": %s",
                                 name ? name : "(memory)", reason.c_str());
}

bool CPVRImage::LoadFromMemory(const uint8_t* data, std::size_t size, bool compressed, const char* name)
{
    Release();
    m_Refusal.clear();
    if (compressed) {
        std::string error;
        if (!m_Unpacked.Unpack(data, size, error)) {
            Refuse(name, error);
            return false;
        }
        data = m_Unpacked.GetData();
        size = m_Unpacked.GetSize();
    }
    if (!Check(data, size, name)) {
        // Drops an unpacked buffer whose contents failed the checks.
        Release();
        return false;
    }
    return true;
}

bool CPVRImage::Check(const uint8_t* file, std::size_t size, const char* name)
{
    PVRHeader header;
    if (!PVRHeader::Parse(file, size, header)) {
        Refuse(name, "the file is shorter than the " + std::to_string(PVRHeader::kSize) + "-byte header");
        return false;
    }
    if (header.magic != PVRHeader::kMagic) {
        Refuse(name, "the magic is not \"PVR!\"");
        return false;
    }
    const uint32_t type = header.PixelType();
    const uint32_t formatCode = PVRHeader::FormatCode(type);
    if (formatCode == 0) {
        Refuse(name, "unsupported pixel type " + std::to_string(type));
        return false;
    }
    const std::string sizeText = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (!IsImageSizeAllowed(header.width, header.height)) {
        Refuse(name, "a picture of " + sizeText + " pixels is not allowed");
        return false;
    }
    if (header.mipMapCount > MaxMipMapCount(header.width, header.height)) {
        Refuse(name, std::to_string(header.mipMapCount) + " mip-map levels for a " + sizeText + " picture");
        return false;
    }
    uint64_t levels = 0;
    // Each level halves both sides, and a side that reaches 0 counts as 1: 8x2 with 3 levels sums
    // 8x2, 4x1, 2x1 and 1x1.
    for (uint32_t level = 0; level <= header.mipMapCount; ++level) {
        const uint32_t w = header.width >> level;
        const uint32_t h = header.height >> level;
        levels += PVRHeader::LevelBytes(type, w ? w : 1, h ? h : 1);
    }
    // At most 2^31 bytes of levels times 2^32 surfaces: the product fits.
    const uint64_t required = levels * (header.surfaceCount ? header.surfaceCount : 1);
    // Both the header's data size and the computed need must be present, so the larger one is
    // tested.
    const uint64_t claimed = required > header.dataSize ? required : header.dataSize;
    // Cannot wrap, since Parse already refused a file shorter than kSize.
    const uint64_t held = size - PVRHeader::kSize;
    if (held < claimed) {
        Refuse(name, "the file holds " + std::to_string(held) + " bytes of pixels but claims " +
                         std::to_string(claimed));
        return false;
    }
    m_Header = header;
    m_FormatCode = formatCode;
    m_Pixels = file + PVRHeader::kSize;
    // Only the first level; it fits in size_t because it is no more than held.
    m_PixelBytes = static_cast<std::size_t>(PVRHeader::LevelBytes(type, header.width, header.height));
    return true;
}

bool ReadPVRHeader(const char* path, uint32_t* width, uint32_t* height, uint32_t* formatCode)
{
    // The image's destructor lets the file go once the outputs are copied.
    CPVRImage image;
    if (!image.Load(path))
        return false;
    if (width)
        *width = image.GetWidth();
    if (height)
        *height = image.GetHeight();
    if (formatCode)
        *formatCode = image.GetFormatCode();
    return true;
}

} // namespace zq::misc::imagelib
