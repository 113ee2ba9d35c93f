/*
 * Plays videos through the platform Theora video kit: clips come from memory-mapped files with
 * BGRX output, are stepped in Update by the player's own timer, and their next frame is written
 * into a texture surface that Draw renders. Load creates the surface, halved in height for packed
 * alpha, and takes a reference on it; Release destroys the clips and gives buffer and reference
 * back. For an alpha mask, from a second clip or the frame's lower half, Update merges the mask
 * into each pixel's top byte in the surface's CPU buffer, which IsTransparent reads back.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/media/BassInterface.h"
#include "engine/media/MemMapDataSource.h"
#include "engine/platform/video/TheoraVideoManager.h"

#include <algorithm>
#include <vector>

namespace zq::graphics {

using platform::video::TheoraVideoClip;
using platform::video::TheoraVideoFrame;
using platform::video::TheoraVideoManager;

namespace {

// The player PauseActive and ResumeActive act on: set by each constructor, cleared by every
// destructor.
CVideoPlayer* g_Active = nullptr;
float g_VideoVolume = 0.0f;

} // namespace

void SetVideoVolume(float volume)
{
    // Example: 150 becomes 100 and -3 becomes 0.
    g_VideoVolume = std::clamp(volume, 0.0f, 100.0f);
}

float GetVideoVolume()
{
    return g_VideoVolume;
}

CVideoPlayer::CVideoPlayer(core::CGroupTimer* group) : m_Timer(core::CTimeManager::Instance().AttachTimer(group))
{
    // A kit that already exists is reused as it is; only a kit made here is given the audio
    // interface factory.
    m_Kit = TheoraVideoManager::Instance();
    if (!m_Kit) {
        // Both live for the rest of the run.
        m_Kit = new TheoraVideoManager(1);
        m_Kit->SetAudioInterfaceFactory(new CBassInterfaceFactory());
    }
    g_Active = this;
}

CVideoPlayer::~CVideoPlayer()
{
    g_Active = nullptr;
    Release();
}

CVideoPlayer* CVideoPlayer::GetActive()
{
    return g_Active;
}

TheoraVideoClip* CVideoPlayer::CreateClip(const char* name)
{
    auto* source = new CMemMapDataSource();
    if (!source->Open(name)) {
        diag::CLog::Instance().Print("video", diag::LogError, "video file not found: %s", name ? name : "");
        delete source;
        return nullptr;
    }
    TheoraVideoManager* kit = TheoraVideoManager::Instance();
    // Without a kit the source is deleted and null returned, as on the open failure.
    return kit ? kit->CreateVideoClip(source, platform::video::TH_BGRX, 0, false) : (delete source, nullptr);
}

bool CVideoPlayer::Load(const char* name, bool packedAlpha)
{
    Release();
    m_Clip = CreateClip(name);
    if (!m_Clip)
        return false;
    const int width = m_Clip->GetWidth();
    // Packed frames are twice the picture's height: a 640 x 720 clip gives a 640 x 360 surface,
    // and 721 also gives 360.
    const int height = packedAlpha ? m_Clip->GetHeight() / 2 : m_Clip->GetHeight();
    m_Surface = height > 0 ? core::CTextureManager::Instance().CreateSurface(static_cast<uint16_t>(width),
                                                                             static_cast<uint16_t>(height))
                           : nullptr;
    if (!m_Surface) {
        diag::CLog::Instance().Print("video", diag::LogError, "no surface of %i x %i for the video %s", width, height,
                                     name);
        Release();
        return false;
    }
    // The surface starts with every pixel zero until Update writes the first frame.
    std::vector<uint32_t> zeros(static_cast<size_t>(width) * height, 0u);
    m_Surface->Upload(zeros.data());
    m_Texture = CTexture(m_Surface);
    // Given back by RemoveRef in Release.
    m_Surface->AddRef();
    m_PackedAlpha = packedAlpha;
    return true;
}

bool CVideoPlayer::LoadFromFile(const char* name)
{
    return Load(name, false);
}

bool CVideoPlayer::LoadFromFileAlpha(const char* name)
{
    return Load(name, true);
}

bool CVideoPlayer::LoadFromFile(const char* colour, const char* alpha)
{
    if (!Load(colour, false))
        return false;
    m_AlphaClip = CreateClip(alpha);
    if (!m_AlphaClip) {
        Release();
        return false;
    }
    if (m_AlphaClip->GetWidth() != m_Clip->GetWidth() || m_AlphaClip->GetHeight() != m_Clip->GetHeight()) {
        // The mask is laid pixel by pixel over the picture.
        diag::CLog::Instance().Print("video", diag::LogError, "alpha video %s differs in size from %s", alpha, colour);
        Release();
        return false;
    }
    return true;
}

void CVideoPlayer::Release()
{
    TheoraVideoManager* kit = TheoraVideoManager::Instance();
    if (kit) {
        kit->DestroyVideoClip(m_Clip);
        kit->DestroyVideoClip(m_AlphaClip);
    }
    m_Clip = nullptr;
    m_AlphaClip = nullptr;
    if (m_Surface) {
        // The CPU buffer created in Update is dropped before the texture and the reference go.
        m_Surface->DropBuffer();
        m_Texture = CTexture();
        m_Surface->RemoveRef();
        m_Surface = nullptr;
    }
    m_PackedAlpha = false;
}

void CVideoPlayer::Update()
{
    TheoraVideoManager* kit = TheoraVideoManager::Instance();
    if (!kit || !m_Clip)
        return;
    // Only this player's clips take this player's step: the kit's other clips have players of
    // their own.
    const core::CTimer* timer = m_Timer.Get();
    // The timer's delta in ms becomes seconds; with no timer both clips are stepped by 0.
    const float seconds = timer ? static_cast<float>(timer->GetFrameDelta()) / 1000.0f : 0.0f;
    kit->UpdateClip(m_Clip, seconds);
    if (m_AlphaClip)
        kit->UpdateClip(m_AlphaClip, seconds);

    if (!m_Surface)
        return;
    // Without a new frame the surface keeps showing the last one.
    TheoraVideoFrame* frame = m_Clip->GetNextFrame();
    if (!frame)
        return;
    const uint32_t* colour = frame->GetBuffer();
    const size_t width = m_Surface->GetWidth();
    const size_t height = m_Surface->GetHeight();
    if (m_AlphaClip) {
        if (TheoraVideoFrame* alphaFrame = m_AlphaClip->GetNextFrame()) {
            if (!m_Surface->GetBuffer())
                m_Surface->CreateBuffer();
            uint32_t* out = m_Surface->GetBuffer();
            const uint32_t* alpha = alphaFrame->GetBuffer();
            for (size_t i = 0; i < width * height; ++i)
                out[i] = ((alpha[i] >> 16 & 0xFFu) << 24) | (colour[i] & 0xFFFFFFu);
            m_Surface->CommitBits();
            m_AlphaClip->PopFrame();
        }
    } else if (m_PackedAlpha) {
        if (!m_Surface->GetBuffer())
            m_Surface->CreateBuffer();
        uint32_t* out = m_Surface->GetBuffer();
        // The mask's rows start below the picture's; an odd middle row belongs to neither.
        const uint32_t* alpha = colour + (static_cast<size_t>(frame->GetHeight()) - height) * width;
        for (size_t i = 0; i < width * height; ++i)
            out[i] = ((alpha[i] >> 16 & 0xFFu) << 24) | (colour[i] & 0xFFFFFFu);
        m_Surface->CommitBits();
    } else {
        m_Surface->Upload(colour);
    }
    // Popped last because colour points into this frame's buffer.
    m_Clip->PopFrame();
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y, float width, float height)
{
    if (!renderer || !m_Surface || !m_Clip)
        return;
    renderer->RenderTexture(&m_Texture, misc::Rect<float>(x, y, width, height), static_cast<uint32_t>(-1),
                            Color(0xFFFFFFFFu));
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y)
{
    // The picture size, so a packed video is drawn without its mask half.
    Draw(renderer, x, y, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

int CVideoPlayer::GetWidth() const
{
    return m_Clip ? m_Clip->GetWidth() : 0;
}

int CVideoPlayer::GetHeight() const
{
    if (!m_Clip)
        return 0;
    return m_PackedAlpha ? m_Clip->GetHeight() / 2 : m_Clip->GetHeight();
}

bool CVideoPlayer::IsTransparent(int x, int y) const
{
    // The CPU buffer exists only after an alpha frame has been committed, so this is false before
    // that and for plain videos.
    if (!m_Clip || (!m_AlphaClip && !m_PackedAlpha) || !m_Surface || !m_Surface->GetBuffer())
        return false;
    if (x < 0 || y < 0 || x >= m_Surface->GetWidth() || y >= m_Surface->GetHeight())
        return false;
    // Row-major index; the top byte is the alpha Update wrote.
    return (m_Surface->GetBuffer()[static_cast<size_t>(y) * m_Surface->GetWidth() + x] >> 24) == 0;
}

float CVideoPlayer::GetTime() const
{
    return m_Clip ? m_Clip->GetTimePosition() * 1000.0f : 0.0f;
}

float CVideoPlayer::GetDuration() const
{
    return m_Clip ? m_Clip->GetDuration() * 1000.0f : 0.0f;
}

void CVideoPlayer::PauseActive()
{
    if (!g_Active || !g_Active->m_Clip)
        return;
    // The mask's timer is handled only when it is a separate object, so a shared timer is paused
    // once.
    g_Active->m_Clip->GetTimer()->Pause();
    // The mask runs on a clock of its own and must stand still with the picture.
    if (g_Active->m_AlphaClip && g_Active->m_AlphaClip->GetTimer() != g_Active->m_Clip->GetTimer())
        g_Active->m_AlphaClip->GetTimer()->Pause();
}

void CVideoPlayer::ResumeActive()
{
    if (!g_Active || !g_Active->m_Clip)
        return;
    g_Active->m_Clip->GetTimer()->Play();
    if (g_Active->m_AlphaClip && g_Active->m_AlphaClip->GetTimer() != g_Active->m_Clip->GetTimer())
        g_Active->m_AlphaClip->GetTimer()->Play();
}

} // namespace zq::graphics
