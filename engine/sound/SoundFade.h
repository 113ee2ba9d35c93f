#pragma once

#include "engine/core/TimerWrapper.h"

namespace zq::sound {

// A timed change of one value by a total amount, on a timer of its own in the "AudioManager" group
// (so pausing the sound clock freezes it). A default-made fade is the empty slot.
class SoundFade {
public:
    SoundFade() = default;
    // Starts `delay` ms from now and runs for `duration` ms.
    SoundFade(float amount, float duration, float delay);

    // The part of the amount due since the previous step. A fade without duration gives its whole
    // amount once, at the first step after its start.
    float Step();
    // t = -1: the time of the last step.
    bool HasStarted(float t) const;
    bool IsFinished(float t) const;
    bool IsNull() const { return m_Null; }
    void PauseTimer(bool pause);

    float GetAmount() const { return m_Amount; }

private:
    float Now() const;

    core::CTimerWrapper m_Clock;
    float m_Start = 0.0f;
    float m_End = 0.0f;
    float m_Last = 0.0f;
    float m_Amount = 0.0f;
    bool m_Null = true;
    bool m_Delivered = false;
};

} // namespace zq::sound
