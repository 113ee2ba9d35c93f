#include "engine/platform/audio/lib/AudioChannel.h"

#include "engine/platform/audio/AudioLibraryTypes.h"

#include <algorithm>
#include <cmath>

namespace zq::platform::audio {

namespace {

constexpr uint32_t kMaxChannels = 32;

float Clamp(float v, float lo, float hi)
{
    if (!(v >= lo)) // NaN goes to the lower bound
        return lo;
    return v > hi ? hi : v;
}

} // namespace

CAudioChannel::CAudioChannel(std::unique_ptr<CAudioSource> source, uint32_t flags)
    : m_Source(std::move(source)), m_Flags(flags)
{
}

uint32_t CAudioChannel::SetFlags(uint32_t flags, uint32_t mask)
{
    const uint32_t changeable = mask & kFlagLoop;
    m_Flags = (m_Flags & ~changeable) | (flags & changeable);
    return m_Flags;
}

uint32_t CAudioChannel::GetBytesPerFrame() const
{
    return m_Source->GetChannels() * ((m_Flags & kFlagFloat) ? 4u : 2u);
}

void CAudioChannel::SetFreq(float freq)
{
    m_Freq = Clamp(freq, 0.0f, 10000000.0f);
}

void CAudioChannel::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0f, 1.0f);
}

void CAudioChannel::SetPan(float pan)
{
    m_Pan = Clamp(pan, -1.0f, 1.0f);
}

void CAudioChannel::Play(bool restart)
{
    const bool atEnd = !m_Source->IsPush() && m_Pos >= m_Source->GetFrames();
    if (restart || atEnd) {
        m_Pos = 0;
        m_Frac = 0.0;
        if (m_Source->IsPush())
            static_cast<CPushSource&>(*m_Source).Clear();
    }
    m_State = Playing;
}

bool CAudioChannel::Pause()
{
    if (m_State != Playing && m_State != Stalled)
        return false;
    m_State = Paused;
    return true;
}

bool CAudioChannel::SetPosition(int64_t frame)
{
    if (frame < 0 || frame >= m_Source->GetFrames())
        return false;
    m_Pos = frame;
    m_Frac = 0.0;
    return true;
}

void CAudioChannel::Wake()
{
    if (m_State == Stalled)
        m_State = Playing;
}

void CAudioChannel::Mix(float* out, uint32_t frames, uint32_t outRate)
{
    if (m_State == Stalled)
        m_State = Playing; // data may have come
    if (m_State != Playing || outRate == 0)
        return;
    const uint32_t chans = m_Source->GetChannels();
    if (chans == 0 || chans > kMaxChannels)
        return;
    const bool push = m_Source->IsPush();
    const CChannelDownmix& downmix = m_Source->GetDownmix();
    const double rate = m_Freq > 0.0f ? m_Freq : static_cast<double>(m_Source->GetRate());
    const double step = rate / outRate;
    const float gainL = m_Volume * (m_Pan > 0.0f ? 1.0f - m_Pan : 1.0f);
    const float gainR = m_Volume * (m_Pan < 0.0f ? 1.0f + m_Pan : 1.0f);

    float a[kMaxChannels];
    float b[kMaxChannels];
    for (uint32_t n = 0; n < frames; ++n) {
        if (!m_Source->GetFrame(m_Pos, a)) {
            // A length that was only estimated may have turned out shorter: a loop goes round at
            // the real end.
            const int64_t length = m_Source->GetFrames();
            const bool wrap = !push && IsLooping() && m_Source->IsLengthKnown() && length > 0 && m_Pos >= length;
            if (wrap)
                m_Pos %= length;
            if (!wrap || !m_Source->GetFrame(m_Pos, a)) {
                m_State = push ? Stalled : Stopped;
                if (!push && m_Source->IsLengthKnown())
                    m_Pos = std::min(m_Pos, length);
                break;
            }
        }
        // The frame after: the loop's start when looping past the end, silence after the last one
        // (a push stream holds its last frame until more comes).
        if (!m_Source->GetFrame(m_Pos + 1, b)) {
            if (push)
                std::copy(a, a + chans, b);
            else if (!(IsLooping() && m_Source->GetFrame(0, b)))
                std::fill(b, b + chans, 0.0f);
        }
        // More than two channels fold into the two sides before the interpolation, which is linear.
        float leftA, rightA, leftB, rightB;
        downmix.Apply(a, leftA, rightA);
        downmix.Apply(b, leftB, rightB);
        const float f = static_cast<float>(m_Frac);
        const float left = leftA + (leftB - leftA) * f;
        const float right = rightA + (rightB - rightA) * f;
        out[2 * n] += left * gainL;
        out[2 * n + 1] += right * gainR;

        m_Frac += step;
        const double whole = std::floor(m_Frac);
        m_Frac -= whole;
        m_Pos += static_cast<int64_t>(whole);
        // An estimated length is no end: the data decides when GetFrame fails above.
        const int64_t length = m_Source->GetFrames();
        if (!push && m_Source->IsLengthKnown() && m_Pos >= length) {
            if (IsLooping() && length > 0) {
                m_Pos %= length;
            } else {
                m_Pos = length;
                m_Frac = 0.0;
                m_State = Stopped;
                break;
            }
        }
    }
    if (push)
        static_cast<CPushSource&>(*m_Source).Discard(m_Pos);
}

} // namespace zq::platform::audio
