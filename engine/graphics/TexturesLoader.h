#pragma once

#include "engine/core/DeclarationImage.h"
#include "engine/graphics/TexturesImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zq::graphics {

// The holder of the textures image: read from the cache "properties/resources.bindump", or built
// from "properties/resources.xml" when there is no cache. The texture manager builds its textures
// from it once and keeps the image alive from then on.
//
// A cache's bytes are copied out of the resource pack before use: pack memory is read-only and
// not aligned for the records, while names get their hashes written. Such a copy still counts as
// read from the cache, so SaveDump writes nothing for it. Main thread only.
class CTexturesLoader
{
public:
    static constexpr const char* kCachePath = "properties/resources.bindump";
    static constexpr const char* kXmlPath = "properties/resources.xml";

    static CTexturesLoader& Instance();

    // Empty. The program entry writes the cache through a loader of its own.
    CTexturesLoader() = default;
    CTexturesLoader(const CTexturesLoader&) = delete;
    CTexturesLoader& operator=(const CTexturesLoader&) = delete;

    // Drops the image (a texture manager built from it keeps its own hold on it).
    void Release();

    // The cache when the resource pack has one, else the XML. False when the cache is refused (the
    // XML is not tried then) or neither file exists (not logged).
    bool Load();
    // Takes bytes as the cache: a wrong tag or a damaged structure is logged on "texman" and refused.
    bool LoadDump(const uint8_t* data, std::size_t size);
    // Builds the image from XML text.
    bool LoadXml(const char* text, std::size_t size);

    // Writes an image built from XML, unchanged, to "properties/resources.bindump" (replacing the
    // file whole, never leaving half of one). False for an image read from a cache, no image, or a
    // failed write.
    bool SaveDump() const;

    const uint8_t* GetImage() const { return m_Image.Get(); }
    uint32_t GetSize() const { return m_Image.GetSize(); }
    // True when the image was built from XML in this run.
    bool IsOwned() const { return m_Image.IsOwned(); }
    CTexturesImage GetView() const { return CTexturesImage(m_Image.Get(), m_Image.GetSize()); }
    // A hold on the image for those who use it in place.
    const std::shared_ptr<uint8_t[]>& Share() const { return m_Image.Share(); }

private:
    core::CDeclarationImage m_Image;
};

} // namespace zq::graphics
