#include "engine/graphics/TextureManager.h"

#include "engine/core/Log.h"

#include <cstring>

namespace zq::core {

using graphics::CSurface;

namespace {

CTextureManager* g_Instance = nullptr;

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
    // Textures go back while the manager is whole; the surfaces then die with nothing to undo.
    for (CSurface& surface : m_Surfaces)
        surface.Destroy();
    m_Surfaces.clear();
}

CSurface* CTextureManager::CreateSurface(uint16_t width, uint16_t height)
{
    CSurface& surface = m_Surfaces.emplace_back(width, height, 0);
    surface.SetFormat(1);
    return surface.CreateTexture() ? &surface : nullptr;
}

bool CTextureManager::LoadSurface(CSurface& surface)
{
    if (!surface.IsValid() && !surface.CreateTexture()) {
        diag::CLog::Instance().Print("texman", diag::LogError, "Can't create surface");
        return false;
    }
    if (surface.GetBuffer())
        return surface.Upload(surface.GetBuffer());
    const char* path = surface.GetRecord()->path.c_str();
    if (path[0] == '\0')
        return true; // made at run time: blank until someone fills it
    const bool pvr = std::strstr(path, ".pvr") != nullptr;
    diag::CLog::Instance().Print("texman", diag::LogError, "Cannot load surface data with %s: \"%s\"",
                                 pvr ? "pvrimagecontainer" : "imagelib", path);
    return false;
}

void CTextureManager::ReleaseDeviceResources(bool renderTargetsOnly)
{
    for (CSurface& surface : m_Surfaces) {
        if (!renderTargetsOnly || (surface.GetFlags() & CSurface::FlagRenderTarget))
            surface.Release();
    }
}

bool CTextureManager::IsInLru(const CSurface& surface) const
{
    return surface.m_Next || surface.m_Previous || m_LruHead == &surface;
}

void CTextureManager::TouchSurface(CSurface& surface)
{
    if (m_LruTail == &surface)
        return;
    LeaveLru(surface);
    surface.m_Previous = m_LruTail;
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
    surface.m_Next = nullptr;
    surface.m_Previous = nullptr;
}

void CTextureManager::UpdatePreloading()
{
    // Nothing can be queued before the texture declarations exist.
}

} // namespace zq::core
