/*
 * Loads fonts for declarations. Each font takes its texture from m_TextureLookup, then the font
 * image of its description file. That image comes from m_Images, or from a checked copy of the
 * pack's .bindump cache, or is built by parsing the description XML against the texture's surface
 * size. Images are keyed by the declared file path, so fonts on one file share one image.
 * SaveDumps later writes the XML-built images back as caches.
 */
#include "engine/graphics/FontManager.h"

#include "engine/core/FileAccess.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cstdio>
#include <cstring>

namespace zq::core {

namespace {

constexpr const char* kChannel = "font";
CFontManager* g_Instance = nullptr;

} // namespace

CFontManager& CFontManager::Instance()
{
    if (!g_Instance)
        g_Instance = new CFontManager();
    return *g_Instance;
}

void CFontManager::DestroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

CFontManager::~CFontManager() = default;

graphics::CTexture* CFontManager::FindDeclaredTexture(const char* name)
{
    return CTextureManager::Instance().GetItem(name);
}

bool CFontManager::IsImageOwned(const std::string& file) const
{
    auto found = m_Images.find(file);
    return found != m_Images.end() && found->second.IsOwned();
}

bool CFontManager::LoadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    return LoadFont(declaration, font);
}

bool CFontManager::LoadItemAnyway(const FontDeclaration& declaration, graphics::CFont& font)
{
    // Returns true whatever LoadFont reports. The font keeps whatever LoadFont set before it
    // stopped, such as its name and colour without a texture.
    LoadFont(declaration, font);
    return true;
}

// The cache is copied and the copy checked: fonts read their glyph tables from the copy, which no
// change to the pack can reach. A damaged cache is reported and handed back.
bool CFontManager::TakeCache(const std::string& file)
{
    CGamePack& pack = CGamePack::Instance();
    const std::string cachePath = file + ".bindump";
    // When a localized version of the description exists, the cache is passed over, and LoadFont
    // falls back to building from the XML.
    if (!pack.FileExists(cachePath.c_str()) || pack.HasLocalizedFile(file.c_str()))
        return false;
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(cachePath.c_str(), &size);
    if (!data)
        return false;
    const auto check = [](uint8_t* bytes, std::size_t count, std::string& reason) {
        if (graphics::CFontImage::Check(bytes, count))
            return true;
        reason = "not a font image of this revision";
        return false;
    };
    CDeclarationImage image;
    // A block over 32 bits is refused without copying. The header's stored size is 32-bit, so
    // Check could never accept it.
    const CDeclarationImage::CopyResult result =
        size <= UINT32_MAX ? image.TakeCopy(data, size, check, kChannel, "No memory for " + cachePath,
                                            "Font cache '" + cachePath + "' refused: ")
                           : CDeclarationImage::CopyResult::Refused;
    // The pack's buffer is released whatever the result, because only the copy is read afterwards.
    pack.ReleaseFileData(data);
    if (result != CDeclarationImage::CopyResult::Taken) {
        // Only a refused check raises a message box. Any other result returns false quietly, and
        // LoadFont then builds from the XML.
        if (result == CDeclarationImage::CopyResult::Refused)
            diag::message::ShowFormattedA("Error", "'%s' has wrong format version or is corrupted.",
                                          cachePath.c_str());
        return false;
    }
    m_Images[file] = std::move(image);
    return true;
}

bool CFontManager::LoadFont(const FontDeclaration& declaration, graphics::CFont& font)
{
    font.SetName(declaration.GetId().Get());
    font.SetColor(declaration.GetColor());
    graphics::CTexture* texture = m_TextureLookup(declaration.GetImage().c_str());
    if (!texture) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot find '%s' font's texture '%s'",
                                     declaration.GetId().c_str(), declaration.GetImage().c_str());
        return false;
    }
    font.SetTexture(texture);

    const std::string& file = declaration.GetFile();
    auto found = m_Images.find(file);
    // An image already stored for the file is reused without touching the pack. Otherwise the
    // cache is tried, and the map is searched again because TakeCache inserted into it.
    if (found == m_Images.end() && TakeCache(file))
        found = m_Images.find(file);
    if (found != m_Images.end()) {
        font.SetImage(found->second.Get());
        return true;
    }
    // With neither a stored image nor a usable cache, the XML is parsed, which needs the texture
    // just set on the font.
    return BuildImage(declaration, font);
}

bool CFontManager::BuildImage(const FontDeclaration& declaration, graphics::CFont& font)
{
    CGamePack& pack = CGamePack::Instance();
    const std::string& file = declaration.GetFile();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(file.c_str(), &size);
    if (!data) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot find '%s' font's properties file '%s'",
                                     declaration.GetId().c_str(), file.c_str());
        return false;
    }
    graphics::CFontDescription description;
    const bool parsed = description.Parse(reinterpret_cast<const char*>(data), size);
    // Released right after parsing, since the description keeps only the glyphs and metrics it
    // read.
    pack.ReleaseFileData(data);
    // The glyphs read before a fault would draw a font with holes in it.
    if (!parsed) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Font '%s' properties file '%s' cannot be read",
                                     declaration.GetId().c_str(), file.c_str());
        return false;
    }

    graphics::CTexture* texture = font.GetTexture();
    const graphics::CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface || surface->GetWidth() == 0 || surface->GetHeight() == 0) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Font '%s' has no texture", declaration.GetId().c_str());
        return false;
    }
    // Glyph rectangles are surface pixels: they mean nothing on a texture cut into frames.
    if (texture->GetInfo() && texture->GetInfo()->rectCount > 1) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "Font '%s' texture '%s' has more than one frame",
                                     declaration.GetId().c_str(), declaration.GetImage().c_str());
        return false;
    }
    // The surface size converts glyph pixel rectangles to texture coordinates, which is why an
    // empty surface was refused above.
    const std::vector<uint8_t> bytes = description.BuildImage(surface->GetWidth(), surface->GetHeight());
    // Copied into shared storage so the image outlives the temporary vector. Adopt makes the entry
    // one that IsImageOwned reports as owned.
    std::shared_ptr<uint8_t[]> storage(new uint8_t[bytes.size()]);
    std::memcpy(storage.get(), bytes.data(), bytes.size());
    CDeclarationImage image;
    image.Adopt(storage, static_cast<uint32_t>(bytes.size()));
    font.SetImage(image.Get());
    m_Images[file] = std::move(image);
    return true;
}

bool CFontManager::SaveDumps()
{
    bool saved = true;
    for (const auto& [file, entry] : m_Images) {
        // Cache copies are skipped, so only images built from XML are written.
        if (!entry.IsOwned())
            continue;
        const std::string path = file + ".bindump";
        // Whole or not at all: a cache cut short would be read at the next start.
        if (const int error = platform::AtomicFile::WriteWhole(path, entry.Get(), entry.GetSize())) {
            diag::CLog::Instance().Print(kChannel, diag::LogError, "Cannot write font cache '%s': %s",
                                         path.c_str(), std::strerror(error));
            // Keeps going, so one failed file does not stop the others from being written.
            saved = false;
        }
    }
    return saved;
}

} // namespace zq::core
