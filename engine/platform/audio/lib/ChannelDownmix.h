#pragma once

#include <cstdint>

namespace zq::platform::audio {

// How the channels of a sound fold into the stereo output. Mono plays on both sides and stereo
// as it is; with more channels each has a weight on each side from its speaker position, with the
// usual downmix coefficients: front sides whole, centre and surrounds at -3 dB, the low-frequency
// channel left out.
class CChannelDownmix {
public:
    // The channel orders of files that do not name their speakers.
    enum Order {
        VorbisOrder, // Ogg (Vorbis, Opus): L C R, then the surrounds, LFE last
        WaveOrder,   // WAV, FLAC and the rest: L R C LFE, then the surrounds
    };
    static constexpr uint32_t kMaxChannels = 32;

    CChannelDownmix() = default;
    // Speaker positions as libsndfile names them (SF_CHANNEL_MAP_*); false, leaving the downmix
    // as it was, when one of them has no place in a stereo downmix.
    bool SetPositions(const int* positions, uint32_t channels);
    void SetOrder(Order order, uint32_t channels);

    // One frame of `channels` samples to the two sides.
    void Apply(const float* frame, float& left, float& right) const
    {
        if (m_Plain) {
            left = frame[0];
            right = m_Channels > 1 ? frame[1] : frame[0];
            return;
        }
        left = 0.0f;
        right = 0.0f;
        for (uint32_t c = 0; c < m_Channels; ++c) {
            left += frame[c] * m_Left[c];
            right += frame[c] * m_Right[c];
        }
    }

private:
    bool m_Plain = true;
    uint32_t m_Channels = 1;
    float m_Left[kMaxChannels] = {};
    float m_Right[kMaxChannels] = {};
};

} // namespace zq::platform::audio
