/*
 * Turns a channel layout into left and right weights for a stereo downmix. WeightsOf gives each
 * libsndfile channel-map position its pair of weights. The two tables name the positions of 3 to 8
 * channels in Vorbis and in WAVE order. SetOrder picks a table row and hands it to SetPositions,
 * which checks every position and then stores the weights.
 */
#include "engine/platform/audio/lib/ChannelDownmix.h"

#include <sndfile.h>

namespace zq::platform::audio {

namespace {

constexpr float kHalfPower = 0.70710678f; // -3 dB

struct Weights {
    float left;
    float right;
};

// False for positions a stereo downmix has no place for (ambisonics, unknown).
bool WeightsOf(int position, Weights& w)
{
    switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: w = {1.0f, 0.0f}; return true;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: w = {0.0f, 1.0f}; return true;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_CENTER:
    // Centre positions go to both sides at about 0.707 each, so their power over the two sides
    // adds up to 1.
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER: w = {kHalfPower, kHalfPower}; return true;
    case SF_CHANNEL_MAP_REAR_CENTER:
    // Rear centre positions go to both sides at 0.5 each.
    case SF_CHANNEL_MAP_TOP_REAR_CENTER: w = {0.5f, 0.5f}; return true;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: w = {kHalfPower, 0.0f}; return true;
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: w = {0.0f, kHalfPower}; return true;
    // LFE is a known position but is silent in the mix.
    case SF_CHANNEL_MAP_LFE: w = {0.0f, 0.0f}; return true;
    default: return false;
    }
}

constexpr int L = SF_CHANNEL_MAP_FRONT_LEFT;
constexpr int R = SF_CHANNEL_MAP_FRONT_RIGHT;
constexpr int C = SF_CHANNEL_MAP_FRONT_CENTER;
constexpr int LFE = SF_CHANNEL_MAP_LFE;
constexpr int RL = SF_CHANNEL_MAP_REAR_LEFT;
constexpr int RR = SF_CHANNEL_MAP_REAR_RIGHT;
constexpr int RC = SF_CHANNEL_MAP_REAR_CENTER;
constexpr int SL = SF_CHANNEL_MAP_SIDE_LEFT;
constexpr int SR = SF_CHANNEL_MAP_SIDE_RIGHT;

// Layouts of 3 to 8 channels, by channel count.
constexpr int kVorbis[6][8] = {
    {L, C, R},
    {L, R, RL, RR},
    {L, C, R, RL, RR},
    {L, C, R, RL, RR, LFE},
    {L, C, R, SL, SR, RC, LFE},
    {L, C, R, SL, SR, RL, RR, LFE},
};
// As in kVorbis, row n holds n + 3 channels. WAVE order puts LFE fourth from 6 channels on.
constexpr int kWave[6][8] = {
    {L, R, C},
    {L, R, RL, RR},
    {L, R, C, RL, RR},
    {L, R, C, LFE, RL, RR},
    {L, R, C, LFE, RC, SL, SR},
    {L, R, C, LFE, RL, RR, SL, SR},
};

} // namespace

bool CChannelDownmix::SetPositions(const int* positions, uint32_t channels)
{
    if (channels == 0 || channels > kMaxChannels)
        return false;
    Weights w[kMaxChannels];
    for (uint32_t c = 0; c < channels; ++c) {
        // Every position is checked before anything is stored, so an unknown one leaves the
        // previous layout whole.
        if (!WeightsOf(positions[c], w[c]))
            return false;
    }
    m_Channels = channels;
    m_Plain = channels <= 2;
    for (uint32_t c = 0; c < channels; ++c) {
        m_Left[c] = w[c].left;
        m_Right[c] = w[c].right;
    }
    return true;
}

void CChannelDownmix::SetOrder(Order order, uint32_t channels)
{
    if (channels >= 3 && channels <= 8) {
        // Six channels in Vorbis order take row 3: L, C, R, RL, RR, LFE.
        SetPositions(order == VorbisOrder ? kVorbis[channels - 3] : kWave[channels - 3], channels);
        return;
    }
    // Mono, stereo, and layouts no order names: the first two channels as left and right.
    m_Channels = channels == 0 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);
    m_Plain = true;
}

} // namespace zq::platform::audio
