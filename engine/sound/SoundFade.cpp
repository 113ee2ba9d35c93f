/*
 * Times a change of one value on a timer of its own, attached to the audio manager's group timer.
 * Step returns the share of the amount due for the time since the previous step, cut to the window
 * from start to end, so the steps over a fade's life add up to its amount.
 */
#include "engine/sound/SoundFade.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/sound/AudioManager.h"

namespace zq::sound {

SoundFade::SoundFade(float amount, float duration, float delay)
    : m_Clock(core::CTimeManager::Instance().AttachTimer(core::CAudioManager::Instance().GetGroupTimer())),
      m_Amount(amount), m_Null(false)
{
    m_Start = Now() + delay;
    m_Last = m_Start;
    m_End = m_Start + duration;
}

float SoundFade::Now() const
{
    const core::CTimer* timer = m_Clock.Get();
    // Without a timer the time reads as 0.
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

float SoundFade::Step()
{
    if (m_Null)
        return 0.0f;
    const float now = Now();
    if (now < m_Start) {
        m_Last = now;
        return 0.0f;
    }
    // For example, amount 30 from 100 to 400: a step at 200 gives 30 * 100 / 300 = 10, and a step
    // at 500 is cut to 400 and gives 30 * 200 / 300 = 20.
    if (!(m_End > m_Start)) {
        // No duration: the whole change at once, and only once.
        m_Last = now;
        if (m_Delivered)
            return 0.0f;
        m_Delivered = true;
        return m_Amount;
    }
    const float v = now >= m_End ? m_End : now;
    // If the last step came before the start, the share counts from the start.
    const float d = m_Last >= m_Start ? v - m_Last : v - m_Start;
    m_Last = now;
    return m_Amount * d / (m_End - m_Start);
}

bool SoundFade::HasStarted(float t) const
{
    // A t of -1 asks about the time of the last step.
    return (t == -1.0f ? m_Last : t) >= m_Start;
}

bool SoundFade::IsFinished(float t) const
{
    return (t == -1.0f ? m_Last : t) >= m_End;
}

void SoundFade::PauseTimer(bool pause)
{
    if (core::CTimer* timer = m_Clock.Get())
        timer->Pause(pause);
}

} // namespace zq::sound
