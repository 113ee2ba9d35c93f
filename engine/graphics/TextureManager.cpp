/*
 * Owns every surface and the declared textures built once from the textures image, and manages
 * their loading and memory use. BuildFromDump makes one surface per surface record and appends one
 * handle per index entry in index order, so a position found in the image's index is also a
 * position in m_Textures. Surfaces are loaded at build time or left unloaded until needed. Bytes
 * counted through AddUsedBytes past the high limit make Evict unload reloadable on-demand
 * surfaces, starting from the least recently touched end of the intrusive list kept by
 * TouchSurface and LeaveLru. A preload queue of surfaces matched by file prefix is worked through
 * a little on each UpdatePreloading call.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/TickCount.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/PVRImage.h"
#include "engine/graphics/PVRSurface.h"
#include "engine/graphics/TexturesLoader.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace zq::core {

using graphics::CSurface;
using graphics::CTexture;
using graphics::SurfaceRecord;
using graphics::TextureInfo;

namespace {

const char kChannel[] = "texman";

// Created on the first Instance call and cleared by DestroyInstance; while it is null,
// IsDeclaredTexture answers false.
CTextureManager* g_Instance = nullptr;

bool IsPVRPath(const char* path)
{
    return std::strstr(path, ".pvr") != nullptr;
}

// The size and format code of a picture file from its header; 0 x 0 when it cannot be read.
void ReadPictureSize(const char* path, uint16_t& width, uint16_t& height, uint8_t& format)
{
    uint32_t w = 0;
    uint32_t h = 0;
    uint32_t code = 0;
    bool read = false;
    if (IsPVRPath(path)) {
        read = misc::imagelib::ReadPVRHeader(path, &w, &h, &code);
    } else {
        code = 1;
        read = misc::imagelib::GetImageFileInfo(path, w, h);
    }
    // The decoders cap sides at 16384, so the sizes fit. A PVR that cannot be read has no format.
    width = read ? static_cast<uint16_t>(w) : 0;
    height = read ? static_cast<uint16_t>(h) : 0;
    format = static_cast<uint8_t>(code);
}

} // namespace

CTextureManager& CTextureManager::Instance()
{
    if (!g_Instance)
        g_Instance = new CTextureManager();
    return *g_Instance;
}

void CTextureManager::DestroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

CTextureManager::~CTextureManager()
{
    // The preload queue holds raw surface addresses, so it is emptied before any surface goes.
    m_Preload.clear();
    // Handles first, while their surfaces exist; then the textures go back while the manager is
    // whole, and the surfaces die with nothing to undo.
    m_Textures.clear();
    for (CSurface& surface : m_Surfaces)
        surface.Destroy();
    m_Surfaces.clear();
}

void CTextureManager::BuildFromDump(const graphics::CTexturesLoader& loader)
{
    // A second call, or a loader without an image, does nothing. m_View and the description blocks
    // it hands out point into m_Image, which the manager keeps holding.
    if (m_Built || !loader.GetImage())
        return;
    m_Image = loader.Share();
    m_View = graphics::CTexturesImage(m_Image.get(), loader.GetSize());
    m_Built = true;
    const uint32_t start = GetTickCountMs();
    CGamePack& pack = CGamePack::Instance();

    const uint32_t surfaceCount = m_View.GetSurfaceCount();
    const uint32_t textureCount = m_View.GetTextureCount();
    const SurfaceRecord* records = m_View.GetSurfaces();
    const graphics::TextureIndexEntry* index = m_View.GetIndex();

    // Without all_on_demand only the surfaces of groups that load on demand wait for their first
    // draw; the others are loaded now.
    std::vector<bool> onDemand(surfaceCount, m_AllOnDemand);
    // One texture with FlagGroupOnDemand is enough to mark its whole surface; textures whose
    // surface offset resolves to no index (s < 0) are skipped.
    if (!m_AllOnDemand) {
        for (uint32_t j = 0; j < textureCount; ++j) {
            const TextureInfo* info = m_View.GetInfo(index[j].info);
            const int s = m_View.GetSurfaceIndex(info->surface);
            if (s >= 0 && (info->flags & TextureInfo::FlagGroupOnDemand))
                onDemand[s] = true;
        }
    }

    std::vector<CSurface*> surfaces(surfaceCount);
    std::vector<bool> localized(surfaceCount);
    for (uint32_t i = 0; i < surfaceCount; ++i) {
        const SurfaceRecord& record = records[i];
        const uint8_t flags = static_cast<uint8_t>(
            record.flags | (onDemand[i] ? CSurface::FlagOnDemand | CSurface::FlagUnloaded : 0));
        uint16_t width = record.width;
        uint16_t height = record.height;
        uint8_t format = static_cast<uint8_t>(record.format);
        // When the pack has a localized version of the surface's file, the surface takes its size
        // and format from that file's header instead of from the record.
        localized[i] = pack.HasLocalizedFile(record.path.c_str());
        if (localized[i])
            ReadPictureSize(record.path.c_str(), width, height, format);
        // The address of each new surface is kept in surfaces[i] and then in the textures built
        // below, so m_Surfaces must not move its elements.
        CSurface& surface = m_Surfaces.emplace_back(width, height, flags);
        surface.SetFormat(format);
        surface.SetRecord(&record);
        surfaces[i] = &surface;
    }

    m_Textures.reserve(textureCount);
    for (uint32_t j = 0; j < textureCount; ++j) {
        TextureInfo* info = m_View.GetInfo(index[j].info);
        const int s = m_View.GetSurfaceIndex(info->surface);
        CSurface* surface = s >= 0 ? surfaces[s] : nullptr;
        // Textures without a surface, or on a surface without a localized file, use the image's
        // block in place.
        if (!surface || !localized[s]) {
            m_Textures.emplace_back(surface, info);
            continue;
        }
        // The language's picture need not share the declared frames: it is shown whole.
        TextureInfo* own = TextureInfo::Allocate(1);
        if (!own) {
            m_Textures.emplace_back(surface, info);
            continue;
        }
        own->name = info->name; // the texture keeps its name for lookups of its id and its mask
        own->Rects()[0] = graphics::UVRect(0.0f, 0.0f, 1.0f, 1.0f);
        own->frameCount = 1;
        own->delays[0] = 0;
        // A path containing "_2!" halves both frame sides: a 512x256 surface gives a 256x128
        // frame.
        const bool half = std::strstr(surface->GetRecord()->path.c_str(), "_2!") != nullptr;
        own->frameWidth = static_cast<uint16_t>(half ? surface->GetWidth() >> 1 : surface->GetWidth());
        own->frameHeight = static_cast<uint16_t>(half ? surface->GetHeight() >> 1 : surface->GetHeight());
        m_Textures.emplace_back(surface, own);
    }

    // Loading waits until every texture exists. LoadSurface's result is not checked here; it logs
    // its own errors.
    for (uint32_t i = 0; i < surfaceCount; ++i) {
        if (!onDemand[i])
            LoadSurface(*surfaces[i]);
    }
    diag::CLog::Instance().Print(kChannel, diag::LogTrace, "Texture information created in %dms",
                                 static_cast<int>(GetTickCountMs() - start));
}

const CTexture* CTextureManager::GetItem(const char* name) const
{
    // Names too long for the fixed-size field are refused before the key is built.
    if (!name || !*name || !m_Built || !String<char, 88>::Fits(name))
        return nullptr;
    const int position = m_View.FindTexture(String<char, 88>(name));
    return position >= 0 ? &m_Textures[static_cast<size_t>(position)] : nullptr;
}

CTexture* CTextureManager::GetItem(const char* name)
{
    return const_cast<CTexture*>(static_cast<const CTextureManager*>(this)->GetItem(name));
}

bool CTextureManager::IsDeclaredTexture(const CTexture* texture)
{
    if (!g_Instance || !texture || g_Instance->m_Textures.empty())
        return false;
    // The vector is filled once by the build, so its block is where every declared texture lives.
    const CTexture* first = g_Instance->m_Textures.data();
    const std::less<const CTexture*> before;
    // std::less gives a total order even for pointers into different objects, so the test is first
    // <= texture < first + size.
    return !before(texture, first) && before(texture, first + g_Instance->m_Textures.size());
}

const char* CTextureManager::GetItemId(const CTexture& texture) const
{
    return texture.GetInfo() ? texture.GetInfo()->name.c_str() : "";
}

CSurface* CTextureManager::CreateSurface(uint16_t width, uint16_t height)
{
    CSurface& surface = m_Surfaces.emplace_back(width, height, 0);
    surface.SetFormat(1);
    // Format 1 is the code used for non-PVR files. The surface stays in m_Surfaces even when
    // CreateTexture fails and null is returned.
    return surface.CreateTexture() ? &surface : nullptr;
}

void CTextureManager::RemoveUnusedSurfaces()
{
    bool removed = false;
    for (auto it = m_Surfaces.begin(); it != m_Surfaces.end();) {
        if (it->GetUseCount() != 0) {
            ++it;
            continue;
        }
        // The queue must not keep the address of a surface that is gone.
        CSurface* surface = &*it;
        // Only entries from m_PreloadNext on are still pending; earlier ones are dropped below
        // anyway.
        for (size_t i = m_PreloadNext; i < m_Preload.size(); ++i) {
            if (m_Preload[i] == surface)
                m_Preload[i] = nullptr;
        }
        removed = true;
        it->Destroy();
        it = m_Surfaces.erase(it);
    }
    if (!removed || m_Preload.empty())
        return;
    // The pending queue is compacted without the nulled entries and restarted at 0. For example,
    // [a, b, null, c] with next = 1 becomes [b, c].
    std::vector<CSurface*> left;
    for (size_t i = m_PreloadNext; i < m_Preload.size(); ++i) {
        if (m_Preload[i])
            left.push_back(m_Preload[i]);
    }
    m_Preload.swap(left);
    m_PreloadNext = 0;
}

bool CTextureManager::CanReload(const CSurface& surface)
{
    // An empty path marks a surface made at run time, which has no file to load it back from, so
    // it is never unloaded.
    return !surface.GetRecord()->path.empty();
}

void CTextureManager::UnloadAllOnDemandSurfaces()
{
    for (CSurface& surface : m_Surfaces) {
        if ((surface.GetFlags() & CSurface::FlagOnDemand) && CanReload(surface))
            surface.Unload();
    }
}

void CTextureManager::ReleaseDeviceResources(bool renderTargetsOnly)
{
    for (CSurface& surface : m_Surfaces) {
        if (!renderTargetsOnly || (surface.GetFlags() & CSurface::FlagRenderTarget))
            surface.Release();
    }
}

bool CTextureManager::LoadSurface(CSurface& surface)
{
    diag::CLog& log = diag::CLog::Instance();
    if (!surface.IsValid() && !surface.CreateTexture()) {
        log.Print(kChannel, diag::LogError, "Can't create surface");
        return false;
    }
    // An existing buffer is uploaded instead of the file being read again.
    if (surface.GetBuffer())
        return surface.Upload(surface.GetBuffer());
    const char* path = surface.GetRecord()->path.c_str();
    if (path[0] == '\0')
        return true; // made at run time: blank until someone fills it
    if (IsPVRPath(path)) {
        if (misc::imagelib::LoadPVRSurface(path, &surface))
            return true;
        log.Print(kChannel, diag::LogError, "Cannot load surface data with pvrimagecontainer: \"%s\"", path);
        return false;
    }
    misc::imagelib::ImageBuffer image;
    if (!misc::imagelib::LoadImageFile(path, image)) {
        log.Print(kChannel, diag::LogError, "Cannot load surface data with imagelib: \"%s\"", path);
        return false;
    }
    // The declared size is what the texture was made with; another picture would be over-read.
    if (image.width != surface.GetWidth() || image.height != surface.GetHeight()) {
        log.Print(kChannel, diag::LogError, "Picture \"%s\" is %ux%u, its surface %ux%u: not loaded", path,
                  image.width, image.height, surface.GetWidth(), surface.GetHeight());
        return false;
    }
    return surface.Upload(image.pixels);
}

void CTextureManager::AddUsedBytes(uint32_t n)
{
    // Saturating add: with m_UsedBytes at UINT32_MAX - 10, adding 20 gives UINT32_MAX instead of
    // wrapping to 9.
    m_UsedBytes = n > UINT32_MAX - m_UsedBytes ? UINT32_MAX : m_UsedBytes + n;
    if (m_UsedBytes > m_HighLimit)
        Evict();
}

void CTextureManager::Evict()
{
    CSurface* surface = m_LruHead;
    // Walks from the head, the least recently touched end, and stops once usage is at or below
    // m_LowLimit or the list ends. Surfaces that are not on-demand or have no path are passed
    // over.
    while (surface && m_UsedBytes > m_LowLimit) {
        // The successor is read before Unload, so the walk does not depend on the surface's links
        // afterwards.
        CSurface* next = surface->m_Next;
        if ((surface->GetFlags() & CSurface::FlagOnDemand) && CanReload(*surface))
            surface->Unload();
        surface = next;
    }
}

CSurface* CTextureManager::FindSurfaceByTexture(const platform::gfx::CGfxTexture* texture)
{
    for (CSurface& surface : m_Surfaces) {
        if (surface.IsValid() && surface.GetDeviceTexture() == texture)
            return &surface;
    }
    return nullptr;
}

void CTextureManager::EnumPreloadFile(void* user, const char* path)
{
    auto* self = static_cast<CTextureManager*>(user);
    for (CSurface& surface : self->m_Surfaces) {
        // Only the first surface with exactly this path is queued; a file that no surface names is
        // ignored.
        if (std::strcmp(surface.GetRecord()->path.c_str(), path) == 0) {
            self->m_Preload.push_back(&surface);
            return;
        }
    }
}

void CTextureManager::PreloadSurfacesByPrefix(const char* prefix)
{
    // Any earlier queue is discarded first, so a null prefix simply stops preloading.
    StopSurfacesPreloading();
    if (!prefix)
        return;
    CGamePack::Instance().EnumFiles(prefix, EnumPreloadFile, this);
}

void CTextureManager::StopSurfacesPreloading()
{
    m_Preload.clear();
    m_Preload.shrink_to_fit();
    m_PreloadNext = 0;
}

void CTextureManager::UpdatePreloading()
{
    if (m_PreloadNext >= m_Preload.size())
        return;
    const CTimeManager& time = CTimeManager::Instance();
    const double start = time.GetRealTime();
    do {
        // At least one queued surface is asked for its device texture per call, and more only
        // while the real time spent stays under kPreloadBudgetMs.
        m_Preload[m_PreloadNext++]->GetDeviceTexture();
    } while (m_PreloadNext < m_Preload.size() && time.GetRealTime() - start < kPreloadBudgetMs);
    if (m_PreloadNext >= m_Preload.size())
        StopSurfacesPreloading();
}

bool CTextureManager::IsInLru(const CSurface& surface) const
{
    // A surface alone in the list has no links, so the head check is what counts it as a member.
    return surface.m_Next || surface.m_Previous || m_LruHead == &surface;
}

void CTextureManager::TouchSurface(CSurface& surface)
{
    if (m_LruTail == &surface)
        return;
    // Moving a surface to the tail marks it as most recently used. LeaveLru first unlinks it
    // wherever it is, so it never appears twice.
    LeaveLru(surface);
    surface.m_Previous = m_LruTail;
    // An empty list gets the surface as its head as well as its tail.
    if (m_LruTail)
        m_LruTail->m_Next = &surface;
    else
        m_LruHead = &surface;
    m_LruTail = &surface;
}

void CTextureManager::LeaveLru(CSurface& surface)
{
    if (!IsInLru(surface))
        return;
    if (surface.m_Previous)
        surface.m_Previous->m_Next = surface.m_Next;
    else
        m_LruHead = surface.m_Next;
    if (surface.m_Next)
        surface.m_Next->m_Previous = surface.m_Previous;
    else
        m_LruTail = surface.m_Previous;
    // The links are cleared so IsInLru reports the surface as out, and a later TouchSurface starts
    // clean.
    surface.m_Next = nullptr;
    surface.m_Previous = nullptr;
}

} // namespace zq::core
