#pragma once

#include "engine/core/DeclarationImage.h"
#include "engine/core/FontDeclaration.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zq::graphics {
class CTexture;
}

namespace zq::core {

// Creates the fonts the declarations name and keeps one font image per description file, shared
// by every font on that file: built from the description XML, or copied from its cache (the
// description path with ".bindump" appended) and used when the copy is sound. Main thread only.
class CFontManager : public CResourceManager<graphics::CFont, FontDeclaration> {
public:
    // Finds a texture by image name; null when there is none.
    using TextureLookup = graphics::CTexture* (*)(const char* name);

    static CFontManager& Instance();
    // Deletes the manager with its fonts and images; the next Instance starts afresh. For tests.
    static void DestroyInstance();

    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // Where fonts find their textures: the texture manager unless replaced (tests); null restores it.
    void SetTextureLookup(TextureLookup lookup) { m_TextureLookup = lookup ? lookup : &FindDeclaredTexture; }
    static graphics::CTexture* FindDeclaredTexture(const char* name);

    bool LoadItem(const FontDeclaration& declaration, graphics::CFont& font) override;
    bool LoadItemAnyway(const FontDeclaration& declaration, graphics::CFont& font) override;
    bool LoadFont(const FontDeclaration& declaration, graphics::CFont& font);

    // Writes every image built from XML to its cache file; false (with a log line) when one could
    // not be written whole.
    bool SaveDumps();

    // Whether the description file's image was built here (true) or lent by the resource pack.
    bool IsImageOwned(const std::string& file) const;
    bool HasImage(const std::string& file) const { return m_Images.count(file) != 0; }

private:

    CFontManager() = default;
    ~CFontManager() override;

    bool TakeCache(const std::string& file);
    bool BuildImage(const FontDeclaration& declaration, graphics::CFont& font);

    // By description path as declared: built from XML (owned) or a checked copy of the cache.
    std::map<std::string, CDeclarationImage> m_Images;
    TextureLookup m_TextureLookup = &FindDeclaredTexture;
};

} // namespace zq::core
