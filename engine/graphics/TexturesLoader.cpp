/*
 * Fills the loader's image either from cache bytes or by building it from the XML, and writes a
 * built image back as the cache. Each load path releases the current image first, so a failed load
 * leaves the loader empty.
 */
#include "engine/graphics/TexturesLoader.h"

#include "engine/core/Log.h"
#include "engine/graphics/TexturesBuilder.h"

#include <string>
#include <utility>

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
    m_Image.Release();
}

bool CTexturesLoader::Load()
{
    Release();
    using core::CDeclarationImage;
    // ReadPackFile is empty only when the file is missing. A cache that is present but refused
    // returns false here without trying the XML.
    if (const std::optional<bool> loaded = CDeclarationImage::ReadPackFile(
            kCachePath, [this](const uint8_t* data, std::size_t size) { return LoadDump(data, size); }))
        return *loaded;
    return CDeclarationImage::ReadPackFile(kXmlPath,
                                           [this](const uint8_t* xml, std::size_t size) {
                                               return LoadXml(reinterpret_cast<const char*>(xml), size);
                                           })
        .value_or(false);
}

bool CTexturesLoader::LoadDump(const uint8_t* data, std::size_t size)
{
    Release();
    diag::CLog& log = diag::CLog::Instance();
    const uint32_t tag = CTexturesImage::ReadTag(data, size);
    // The tag's top byte is the revision, and that byte is what the message reports.
    if (tag != CTexturesImage::kTag) {
        log.Print(kChannel, diag::LogError,
                  "Textures bindump is corrupted or has another version. Current revision: %u, bindump's "
                  "revision%u",
                  CTexturesImage::kRevision, tag >> 24);
        return false;
    }
    // The loader keeps the size as a u32, so larger bytes are refused before any copy.
    if (size > UINT32_MAX) {
        log.Print(kChannel, diag::LogError, "Textures bindump is corrupted: larger than 4 GiB");
        return false;
    }
    // Any result other than Taken counts as a failure, whether the copy found no memory or Check
    // refused the bytes.
    return m_Image.TakeCopy(data, size, CTexturesImage::Check, kChannel, "No memory for the textures bindump",
                            "Textures bindump is corrupted: ") == core::CDeclarationImage::CopyResult::Taken;
}

bool CTexturesLoader::LoadXml(const char* text, std::size_t size)
{
    Release();
    CTexturesBuilder builder;
    std::shared_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    if (!builder.Build(text, size, image, imageSize))
        return false;
    // An adopted image counts as built in this run, which is what lets SaveDump write it.
    m_Image.Adopt(std::move(image), imageSize);
    return true;
}

bool CTexturesLoader::SaveDump() const
{
    return m_Image.Save(kCachePath, kChannel);
}

} // namespace zq::graphics
