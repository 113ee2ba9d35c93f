#include "engine/graphics/TexturesLoader.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/graphics/TexturesBuilder.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cstring>
#include <new>
#include <string>

namespace zq::graphics {

namespace {

const char kChannel[] = "texman";

} // namespace

CTexturesLoader& CTexturesLoader::Instance()
{
    static CTexturesLoader loader;
    return loader;
}

void CTexturesLoader::Release()
{
    m_Image.reset();
    m_Size = 0;
    m_Owned = false;
}

bool CTexturesLoader::Load()
{
    Release();
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    if (const uint8_t* data = pack.GetFileData(kCachePath, &size)) {
        const bool loaded = LoadDump(data, size);
        pack.ReleaseFileData(data);
        return loaded;
    }
    const uint8_t* xml = pack.GetFileData(kXmlPath, &size);
    if (!xml)
        return false;
    const bool built = LoadXml(reinterpret_cast<const char*>(xml), size);
    pack.ReleaseFileData(xml);
    return built;
}

bool CTexturesLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    const uint32_t tag = CTexturesImage::ReadTag(data, size);
    if (tag != CTexturesImage::kTag) {
        log.Print(kChannel, diag::LogError,
                  "Textures bindump is corrupted or has another version. Current revision: %u, bindump's "
                  "revision%u",
                  CTexturesImage::kRevision, tag >> 24);
        return false;
    }
    if (size > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "Textures bindump is corrupted: larger than 4 GiB");
        return false;
    }
    std::shared_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy) {
        log.Print(kChannel, diag::LogError, "No memory for the textures bindump");
        return false;
    }
    std::memcpy(copy.get(), data, size);
    std::string reason;
    if (!CTexturesImage::Check(copy.get(), size, reason)) {
        log.Print(kChannel, diag::LogError, "Textures bindump is corrupted: %s", reason.c_str());
        return false;
    }
    m_Image = std::move(copy);
    m_Size = static_cast<uint32_t>(size);
    m_Owned = false;
    return true;
}

bool CTexturesLoader::LoadXml(const char* text, std::size_t size)
{
    Release();
    CTexturesBuilder builder;
    if (!builder.Build(text, size, m_Image, m_Size)) {
        Release();
        return false;
    }
    m_Owned = true;
    return true;
}

bool CTexturesLoader::SaveDump() const
{
    if (!m_Owned || !m_Image)
        return false;
    platform::AtomicFile file;
    if (file.Open(kCachePath) && file.Write(m_Image.get(), m_Size) && file.Commit())
        return true;
    diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot write %s (error %d)", kCachePath,
                                 file.GetError());
    return false;
}

} // namespace zq::graphics
