/*
 * Supplies frames to channels from three kinds of source: a shared decoded sample, a file decoded
 * on demand through a sliding window, and a queue the caller pushes into. Data entering the file
 * and push sources passes through SanitizeSamples as it arrives. The file source keeps its decoder
 * position, window and length estimate in step: GetFrame reads from the window, Fill moves the
 * window, and Decode reads frames and updates the length.
 */
#include "engine/platform/audio/lib/AudioSource.h"

#include <algorithm>
#include <cstring>

namespace zq::platform::audio {

void SanitizeSamples(float* samples, std::size_t count)
{
    constexpr float kLimit = 1000.0f; // far above full scale, far below overflow
    for (std::size_t i = 0; i < count; ++i) {
        const float v = samples[i];
        // NaN fails both bounds and becomes 0. Infinities and large values become ±1000.
        if (!(v >= -kLimit && v <= kLimit))
            samples[i] = v > kLimit ? kLimit : (v < -kLimit ? -kLimit : 0.0f);
    }
}

CSampleSource::CSampleSource(std::shared_ptr<const SampleData> data) : m_Data(std::move(data))
{
    m_Channels = m_Data->channels;
    m_Rate = m_Data->rate;
    m_Downmix = m_Data->downmix;
}

bool CSampleSource::GetFrame(int64_t i, float* out)
{
    if (i < 0 || i >= m_Data->frames)
        return false;
    std::memcpy(out, m_Data->pcm.data() + i * m_Channels, m_Channels * sizeof(float));
    return true;
}

bool CFileStreamSource::Open(const void* data, std::size_t size)
{
    if (!m_Decoder.Open(data, size))
        return false;
    m_Channels = m_Decoder.GetChannels();
    m_Rate = m_Decoder.GetRate();
    m_Downmix = m_Decoder.GetDownmix();
    m_Frames = m_Decoder.GetFrames();
    m_Exact = m_Decoder.IsLengthExact();
    m_Window.assign(static_cast<std::size_t>(kWindow) * m_Channels, 0.0f);
    m_WindowStart = 0;
    m_WindowFrames = 0;
    m_DecoderPos = 0;
    return true;
}

bool CFileStreamSource::GetFrame(int64_t i, float* out)
{
    // Only an exact length bounds i here; past an estimate, the decoder decides.
    if (i < 0 || (m_Exact && i >= m_Frames))
        return false;
    if (i < m_WindowStart || i >= m_WindowStart + m_WindowFrames) {
        if (!Fill(i))
            return false;
    }
    std::memcpy(out, m_Window.data() + (i - m_WindowStart) * m_Channels, m_Channels * sizeof(float));
    return true;
}

int64_t CFileStreamSource::Decode(int64_t at, int64_t frames)
{
    const int64_t got = m_Decoder.Read(m_Window.data() + at * m_Channels, frames);
    SanitizeSamples(m_Window.data() + at * m_Channels, static_cast<std::size_t>(got) * m_Channels);
    m_DecoderPos += got;
    // A short read fixes the length at the decoder's position, and a read past an estimate raises
    // it.
    if (!m_Exact && got < frames) {
        m_Frames = m_DecoderPos;
        m_Exact = true;
    } else if (!m_Exact && m_DecoderPos > m_Frames) {
        m_Frames = m_DecoderPos; // the estimate was short
    }
    return got;
}

bool CFileStreamSource::Fill(int64_t i)
{
    const int64_t end = m_WindowStart + m_WindowFrames;
    int64_t kept = 0;
    // For example, a full window over 0..4095 asked for frame 4096 keeps frame 4095 first and
    // decodes 4095 more, so it then covers 4095..8190.
    if (m_WindowFrames > 0 && i == end && m_DecoderPos == end) {
        // Moving on in order: the last frame stays as the new window's first.
        std::memmove(m_Window.data(), m_Window.data() + (m_WindowFrames - 1) * m_Channels,
                     m_Channels * sizeof(float));
        m_WindowStart = end - 1;
        kept = 1;
    } else if (!m_Exact && i > m_DecoderPos && i - m_DecoderPos < kWindow) {
        // A little ahead of an estimated length: decoding on finds where the data really ends,
        // where a seek past it would only fail.
        const int64_t skip = i - m_DecoderPos;
        m_WindowFrames = 0;
        // Frames skipped this way land in the window and are overwritten by the decode below.
        if (Decode(0, skip) < skip)
            return false;
        m_WindowStart = i;
    } else {
        // The seek is skipped when the decoder already stands at i.
        if (m_DecoderPos != i && !m_Decoder.Seek(i))
            return false;
        m_DecoderPos = i;
        m_WindowStart = i;
    }
    const int64_t got = Decode(kept, kWindow - kept);
    m_WindowFrames = kept + got;
    // False when the data ends before frame i.
    return i < m_WindowStart + m_WindowFrames;
}

CPushSource::CPushSource(uint32_t channels, uint32_t rate)
{
    m_Channels = channels;
    m_Rate = rate;
    // The engine's push streams carry the Vorbis sound of videos.
    m_Downmix.SetOrder(CChannelDownmix::VorbisOrder, channels);
    // 4 s of 48,000 Hz stereo is 384,000 samples. 8,000 Hz mono gives 32,000, which is raised to
    // 131,072.
    const uint64_t seconds = uint64_t(kQueueSeconds) * rate * channels;
    m_Limit = static_cast<std::size_t>(std::clamp<uint64_t>(seconds, kMinQueueSamples, kMaxQueueSamples));
}

bool CPushSource::GetFrame(int64_t i, float* out)
{
    // Frames before m_Base have been discarded.
    if (i < m_Base || i >= GetFrames())
        return false;
    const std::size_t at = static_cast<std::size_t>(i - m_Base) * m_Channels;
    for (uint32_t c = 0; c < m_Channels; ++c)
        out[c] = m_Queue[at + c];
    return true;
}

CPushSource::PutResult CPushSource::Put(const float* samples, std::size_t count)
{
    if (count > m_Limit)
        return PutTooLarge;
    // The partial frame counts toward the limit, and nothing is taken unless all of count fits.
    if (m_Queue.size() + m_Partial.size() + count > m_Limit)
        return PutFull;
    for (std::size_t k = 0; k < count; ++k) {
        float v = samples[k];
        SanitizeSamples(&v, 1);
        m_Partial.push_back(v);
        // Stereo example: 3 floats queue one frame and leave one float in m_Partial.
        if (m_Partial.size() == m_Channels) {
            m_Queue.insert(m_Queue.end(), m_Partial.begin(), m_Partial.end());
            m_Partial.clear();
        }
    }
    return PutTaken;
}

void CPushSource::Discard(int64_t upTo)
{
    // Bounded by the frames queued, so asking past the end drops only what exists.
    const int64_t n = std::min(upTo, GetFrames()) - m_Base;
    if (n <= 0)
        return;
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(n * m_Channels));
    m_Base += n;
}

void CPushSource::Clear()
{
    m_Queue.clear();
    m_Partial.clear();
    // Frame numbers restart at 0.
    m_Base = 0;
}

} // namespace zq::platform::audio
