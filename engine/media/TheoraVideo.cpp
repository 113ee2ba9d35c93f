/*
 * Plays one or two CTheoraStream decoders in step (colour, then an optional alpha stream) on the
 * calling thread and keeps a texture surface showing the frame for the play time. Update adds the
 * frame delta to the play time and marks a frame due once the time passes the end of the last
 * decoded frame. Draw then converts that frame, uploads it and decodes on to the play time, while
 * MoveToTime seeks by decoding forward or by rewinding every stream. All playback state sits in
 * the Playback block, which ReleaseDecoder resets whole; the surface and texture persist until
 * Release.
 */
#include "engine/media/TheoraVideo.h"

#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/AudioManager.h"

namespace zq::graphics {

// The count must not exceed the two slots of m_Streams: 1 gives an opaque video, 2 a colour and an
// alpha stream.
CTheoraVideo::CTheoraVideo(int streams) : m_Playback(std::make_unique<Playback>()), m_StreamCount(streams)
{
    for (int i = 0; i < m_StreamCount; ++i)
        m_Streams[i] = std::make_unique<CTheoraStream>();
}

CTheoraVideo::~CTheoraVideo()
{
    Release();
}

uint32_t CTheoraVideo::GetWidth() const
{
    return m_Surface ? m_Surface->GetWidth() : 0;
}

uint32_t CTheoraVideo::GetHeight() const
{
    return m_Surface ? m_Surface->GetHeight() : 0;
}

bool CTheoraVideo::LoadStreams(const char* const* names)
{
    // A video still loaded is given up first.
    if (m_Playback->loaded)
        ReleaseDecoder();
    for (int i = 0; i < m_StreamCount; ++i) {
        // Only the colour stream searches for the duration, and it alone supplies the duration and
        // frame count below.
        if (!m_Streams[i]->Load(names[i], i == 0)) {
            ReleaseStreams();
            return false;
        }
    }
    Playback& p = *m_Playback;
    p.duration = m_Streams[0]->GetDuration();
    p.frameCount = m_Streams[0]->GetFrameCount();
    p.currentTime = 0;
    // The first frame of each stream, so that frame n of the colour is shown with frame n of the
    // alpha.
    NextPackets();
    if (!ConvertFrame()) {
        if (m_StreamCount > 1)
            diag::CLog::Instance().Print("video", diag::LogError, "video %s: the alpha video %s differs in size",
                                         names[0], names[1]);
        ReleaseStreams();
        m_Playback->pixels.reset();
        return false;
    }
    // Set only once a first frame has converted, so Update and Draw ignore a half-loaded video;
    // frameDue makes the next Draw upload that frame.
    p.loaded = true;
    p.frameDue = true;
    p.end = false;

    const uint32_t width = static_cast<uint32_t>(m_Streams[0]->GetPicture().width);
    const uint32_t height = static_cast<uint32_t>(m_Streams[0]->GetPicture().height);
    // A surface kept from a video that ended by itself serves only when the sizes agree: uploads
    // copy the surface's size from the pixels.
    if (m_Surface && (m_Surface->GetWidth() != width || m_Surface->GetHeight() != height)) {
        m_Texture = CTexture();
        m_Surface = nullptr;
        core::CTextureManager::Instance().RemoveUnusedSurfaces();
    }
    if (!m_Surface) {
        m_Surface = core::CTextureManager::Instance().CreateSurface(static_cast<uint16_t>(width),
                                                                   static_cast<uint16_t>(height));
        if (!m_Surface) {
            diag::CLog::Instance().Print("video", diag::LogError, "no surface of %u x %u for the video %s", width,
                                         height, names[0]);
            ReleaseDecoder();
            return false;
        }
        m_Texture = CTexture(m_Surface);
    }
    return true;
}

bool CTheoraVideo::ConvertFrame()
{
    Playback& p = *m_Playback;
    th_ycbcr_buffer colour;
    if (!m_Streams[0]->GetYuv(colour))
        return false;
    // Only the picture is shown, not the padding of the coded frame.
    const YuvPicture picture = m_Streams[0]->GetPicture();
    // Pixel count of the visible picture, e.g. 640 x 360 gives 230400 pixels of 4 bytes; the
    // buffer is allocated once at this size and reused until the playback block is reset.
    const size_t size = static_cast<size_t>(picture.width) * picture.height;
    const CYuvConversion conversion; // tables built afresh, as cheap as a frame's conversion
    if (m_StreamCount == 1) {
        if (!p.pixels) {
            p.pixels.reset(new uint32_t[size]);
            std::fill(p.pixels.get(), p.pixels.get() + size, 0xFFFFFFFFu); // alpha stays 255
        }
        conversion.Convert(colour, picture, p.pixels.get());
        return true;
    }
    th_ycbcr_buffer alpha;
    const YuvPicture alphaPicture = m_Streams[1]->GetPicture();
    if (!m_Streams[1]->GetYuv(alpha) || alphaPicture.width != picture.width || alphaPicture.height != picture.height)
        return false;
    if (!p.pixels)
        p.pixels.reset(new uint32_t[size]());
    conversion.ConvertWithAlpha(colour, picture, alpha, alphaPicture, p.pixels.get());
    return true;
}

bool CTheoraVideo::NextPackets()
{
    const CTheoraStream::PacketResult colour = m_Streams[0]->NextPacket();
    // When not looping, streams and playback block are released, and end is set after that reset
    // so HasEnded still reports it.
    if (colour == CTheoraStream::PacketEnded) {
        if (m_Playback->loop) {
            m_Playback->end = true;
        } else {
            ReleaseDecoder();
            m_Playback->end = true;
        }
        return false;
    }
    bool ok = colour == CTheoraStream::PacketDecoded;
    for (int i = 1; i < m_StreamCount; ++i)
        ok = m_Streams[i]->NextPacket() == CTheoraStream::PacketDecoded && ok;
    return ok;
}

void CTheoraVideo::DecodeUntil(uint32_t t)
{
    while (m_Playback->loaded && !m_Playback->end && m_Streams[0]->GranuleTimeMs() < t) {
        // A rejected packet does not stop the loop; only the end of the data does.
        if (!NextPackets() && m_Playback->end)
            break;
    }
}

void CTheoraVideo::Update()
{
    Playback& p = *m_Playback;
    if (p.pauseCount != 0 || !p.loaded)
        return;
    p.currentTime += static_cast<uint32_t>(core::CTimeManager::Instance().GetFrameDelta());
    // Example: last frame ends at 40 ms and time is 33, so nothing is due; after another 33 ms
    // step, 66 > 40 and a frame is due.
    if (p.currentTime > m_Streams[0]->GranuleTimeMs() && !p.end)
        p.frameDue = true;
}

void CTheoraVideo::Draw(CRenderer* renderer, float x, float y, float width, float height)
{
    Playback& p = *m_Playback;
    if (!p.loaded)
        return;
    // The converted frame was decoded earlier; decoding then runs on so the next due Draw shows
    // the frame covering the current time. A null renderer still does this.
    if (p.frameDue && p.pixels) {
        if (ConvertFrame() && m_Surface)
            m_Surface->Upload(p.pixels.get());
        DecodeUntil(p.currentTime);
        p.frameDue = false;
    }
    // A looping video at its end restarts at one frame delta, below the current time, so
    // MoveToTime takes its rewind path.
    if (p.loop && p.end)
        MoveToTime(static_cast<uint32_t>(core::CTimeManager::Instance().GetFrameDelta()));
    if (!renderer || !m_Surface)
        return;
    if (width < 0.0f)
        width = m_Surface->GetWidth();
    if (height < 0.0f)
        height = m_Surface->GetHeight();
    renderer->RenderTexture(&m_Texture, misc::Rect<float>(x, y, width, height), static_cast<uint32_t>(-1),
                            Color(0xFFFFFFFFu));
}

bool CTheoraVideo::AttachSound(const char* id)
{
    Playback& p = *m_Playback;
    if (!p.loaded || !id)
        return false;
    // Repeat count -1 when looping and 1 otherwise, as in CycleAfterEnd; a zero handle means
    // nothing plays.
    p.sound = core::CAudioManager::Instance().Play(core::CAudioManager::Name(id), -2, -2, -2, p.loop ? -1 : 1, -2);
    return p.sound != 0;
}

void CTheoraVideo::Pause()
{
    Playback& p = *m_Playback;
    // Only the step from 0 to 1 pauses the sound, and in Resume only the step back to 0 resumes
    // it.
    if (++p.pauseCount == 1 && p.sound)
        core::CAudioManager::Instance().Pause(p.sound, true);
}

void CTheoraVideo::Resume()
{
    Playback& p = *m_Playback;
    if (--p.pauseCount == 0 && p.sound)
        core::CAudioManager::Instance().Pause(p.sound, false);
}

void CTheoraVideo::CycleAfterEnd(bool loop)
{
    Playback& p = *m_Playback;
    p.loop = loop;
    if (p.sound)
        core::CAudioManager::Instance().SetRepeatCount(p.sound, loop ? -1 : 1);
}

void CTheoraVideo::MoveToTime(uint32_t t)
{
    Playback& p = *m_Playback;
    if (!p.loaded || t > p.duration || t == p.currentTime)
        return;
    if (p.sound)
        core::CAudioManager::Instance().SetPosition(p.sound, static_cast<float>(t) / 1000.0f);
    // Forward decoding continues from the current frame; backward, e.g. 5000 to 2000 ms, restarts
    // every stream and decodes the first packets before catching up.
    if (t > p.currentTime) {
        p.currentTime = t;
        p.end = false;
        DecodeUntil(t);
    } else {
        for (int i = 0; i < m_StreamCount; ++i)
            m_Streams[i]->Rewind();
        p.end = false;
        NextPackets();
        p.currentTime = t;
        DecodeUntil(t);
    }
    p.frameDue = true;
    p.end = false;
}

void CTheoraVideo::ReleaseStreams()
{
    for (int i = 0; i < m_StreamCount; ++i)
        m_Streams[i]->Release();
}

void CTheoraVideo::ReleaseDecoder()
{
    // Resetting the block also clears loop, the pause count and the sound handle, and frees the
    // pixels.
    if (m_Playback->loaded && m_Playback->sound)
        core::CAudioManager::Instance().Stop(m_Playback->sound, 0);
    ReleaseStreams();
    *m_Playback = Playback();
}

void CTheoraVideo::Release()
{
    ReleaseDecoder();
    if (m_Surface) {
        // The texture is cleared before the pointer, then the manager drops surfaces no longer
        // used.
        m_Texture = CTexture();
        m_Surface = nullptr;
        core::CTextureManager::Instance().RemoveUnusedSurfaces();
    }
}

} // namespace zq::graphics
