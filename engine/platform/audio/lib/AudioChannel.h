#pragma once

#include "engine/platform/audio/lib/AudioSource.h"

#include <cstdint>
#include <memory>

namespace zq::platform::audio {

// One playing voice: a source with its attributes, loop flag, state and position. Mixes itself into
// a stereo float buffer at the output rate, resampling linearly; volume scales, pan is a balance (the
// far side is turned down, the near side kept).
class CAudioChannel {
public:
    enum State { Stopped, Playing, Stalled, Paused };

    CAudioChannel(std::unique_ptr<CAudioSource> source, uint32_t flags);

    CAudioSource& GetSource() { return *m_Source; }
    const CAudioSource& GetSource() const { return *m_Source; }
    State GetState() const { return m_State; }
    uint32_t GetFlags() const { return m_Flags; }
    // Only the loop bit can change; the others describe the data.
    uint32_t SetFlags(uint32_t flags, uint32_t mask);
    // Bytes per frame as positions and lengths count them: 4 per sample for float data, else 2.
    uint32_t GetBytesPerFrame() const;

    float GetFreq() const { return m_Freq; }
    float GetVolume() const { return m_Volume; }
    float GetPan() const { return m_Pan; }
    void SetFreq(float freq);
    void SetVolume(float volume);
    void SetPan(float pan);

    void Play(bool restart);
    bool Pause();
    void Stop() { m_State = Stopped; }

    int64_t GetPosition() const { return m_Pos; }
    // False beyond the end.
    bool SetPosition(int64_t frame);
    // A push stream that got data starts again.
    void Wake();

    // Adds `frames` stereo frames at the output rate into out.
    void Mix(float* out, uint32_t frames, uint32_t outRate);

private:
    bool IsLooping() const { return (m_Flags & 4u) != 0; }

    std::unique_ptr<CAudioSource> m_Source;
    uint32_t m_Flags;
    State m_State = Stopped;
    float m_Freq = 0.0f; // 0: the source's own rate
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    int64_t m_Pos = 0;   // frame under the read head
    double m_Frac = 0.0; // fraction towards the next frame
};

} // namespace zq::platform::audio
