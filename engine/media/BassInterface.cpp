#include "engine/media/BassInterface.h"

#include "engine/media/VideoPlayer.h"
#include "engine/platform/video/TheoraVideoClip.h"
#include "engine/sound/AudioLibrary.h"

#include <algorithm>

namespace zq::graphics {

CBassInterface::CBassInterface(platform::video::TheoraVideoClip* clip, int channels, int frequency)
    : TheoraAudioInterface(clip, channels, frequency)
{
    if (platform::audio::IsPlayableShape(channels, frequency))
        m_Stream = sound::BassStreamCreate(static_cast<uint32_t>(frequency), static_cast<uint32_t>(channels));
    m_Volume = GetVideoVolume();
    if (m_Stream) {
        // The buffer is sized by the frames it takes at a time, not by the rate the header claims.
        m_Capacity = static_cast<uint32_t>(channels) * kBufferFrames;
        m_Buffer.reset(new float[m_Capacity]);
        sound::BassChannelSetVolume(m_Stream, m_Volume);
        sound::BassChannelPlay(m_Stream, true);
        if (clip)
            clip->SetTimer(this);
    }
}

CBassInterface::~CBassInterface()
{
    if (m_Stream)
        sound::BassStreamFree(m_Stream);
}

int CBassInterface::InsertData(const float* const* channels, int frames)
{
    if (frames <= 0 || !m_Stream)
        return std::max(frames, 0);
    // Each push is whole frames from `pushed` on; a refused one is given again by the clip.
    const auto push = [this](uint32_t samples) {
        if (sound::BassStreamPutData(m_Stream, m_Buffer.get(), samples * 4) != platform::audio::kFailed32)
            return true;
        // Any other failure would refuse the sound forever: it is dropped, as without a stream.
        return sound::BassErrorGetCode() != platform::audio::kErrorFull;
    };
    int pushed = 0;
    uint32_t fill = 0;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < m_Channels; ++c)
            m_Buffer[fill++] = channels[c][i];
        if (fill == m_Capacity) {
            if (!push(fill))
                return pushed;
            pushed = i + 1;
            fill = 0;
        }
    }
    if (fill > 0 && !push(fill))
        return pushed;
    return frames;
}

double CBassInterface::GetUnplayedSeconds()
{
    if (!m_Stream)
        return -1.0;
    const uint32_t queued = sound::BassStreamPutData(m_Stream, nullptr, 0);
    if (queued == platform::audio::kFailed32)
        return -1.0;
    return static_cast<double>(queued) / (4.0 * m_Channels * m_Frequency);
}

void CBassInterface::Update(float seconds)
{
    if (m_Stream) {
        const float volume = GetVideoVolume();
        if (volume != m_Volume) {
            sound::BassChannelSetVolume(m_Stream, volume);
            m_Volume = volume;
        }
        const float position = sound::BassChannelGetPositionSeconds(m_Stream);
        const float played = std::max(0.0f, position - m_Position);
        m_Position = position;
        // A sound track shorter than the pictures stops its stream's position where it ends: once
        // the last of it has played, the clock goes on by the part of each step the sound did not
        // fill, to the last picture.
        if (m_Clip && m_Clip->IsAudioEnded() && sound::BassStreamPutData(m_Stream, nullptr, 0) == 0) {
            m_Time = std::max(m_Time, position);
            TheoraTimer::Update(seconds - played);
        } else {
            m_Time = position;
        }
    }
    if (m_Clip)
        m_Time = std::min(m_Time, m_Clip->GetDuration());
}

void CBassInterface::Pause()
{
    if (!m_Paused && m_Stream)
        sound::BassChannelPause(m_Stream);
    TheoraTimer::Pause();
}

void CBassInterface::Play()
{
    if (m_Paused && m_Stream)
        sound::BassChannelPlay(m_Stream, false);
    TheoraTimer::Play();
}

void CBassInterface::Seek(float seconds)
{
    if (m_Stream)
        sound::BassChannelSetPositionSeconds(m_Stream, seconds);
}

platform::video::TheoraAudioInterface* CBassInterfaceFactory::CreateInstance(platform::video::TheoraVideoClip* clip,
                                                                           int channels, int frequency)
{
    return new CBassInterface(clip, channels, frequency);
}

} // namespace zq::graphics
