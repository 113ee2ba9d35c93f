/*
 * Clamps and stores the playback parameters that a declared sound and its playing instances share.
 * Each setter that accepts kKeep (-2) leaves its value untouched when given it. A volume change
 * with a duration or delay is queued as a fade in m_VolumeFades, where several can run at once. A
 * balance change with a duration or delay replaces the single m_BalanceFade slot.
 */
#include "engine/sound/BaseSound.h"

namespace zq::sound {

namespace {

bool IsKeep(float value)
{
    // The match is exact: only -2.0f keeps the value, so -2.5 is clamped like any other number.
    return value == static_cast<float>(CBaseSound::kKeep);
}

} // namespace

float ClampFloat(float x, int a, int b)
{
    // Swapping lets callers pass the bounds in either order; for example, ClampFloat(150, 100, 0)
    // uses [0, 100] and returns 100.
    if (b < a) {
        const int t = a;
        a = b;
        b = t;
    }
    if (!(x >= static_cast<float>(a))) // NaN too: a value from a script must not poison the mix
        return static_cast<float>(a);
    if (x > static_cast<float>(b))
        return static_cast<float>(b);
    return x;
}

void CBaseSound::ChangeVolume(float delta, float duration, float delay)
{
    // Only exact zeros apply at once; any nonzero duration or delay queues a fade instead.
    if (duration == 0.0f && delay == 0.0f)
        m_Volume = ClampFloat(m_Volume + delta, 0, 100);
    else
        m_VolumeFades.emplace_back(delta, duration, delay);
}

void CBaseSound::SetVolume(float volume, float duration, float delay)
{
    m_VolumeFades.clear();
    // The delta is taken against the current volume: at 80, a target of 30 gives -50. The list is
    // cleared first so that no older fade adds to it.
    ChangeVolume(ClampFloat(volume, 0, 100) - m_Volume, duration, delay);
}

void CBaseSound::SetPriority(int priority)
{
    // Negative priorities other than -2 become 0, so -1 stores 0.
    if (priority != kKeep)
        m_Priority = priority > 0 ? priority : 0;
}

void CBaseSound::SetRepeatCount(int count)
{
    // Any negative count other than -2 means endless play: -5 stores -1.
    if (count != kKeep)
        m_RepeatCount = count >= 0 ? count : -1;
}

void CBaseSound::SetBalance(float balance, float duration, float delay)
{
    if (IsKeep(balance))
        return;
    // A timed balance change replaces any running balance fade, unlike volume fades, which pile
    // up.
    if (duration != 0.0f || delay != 0.0f)
        m_BalanceFade = SoundFade(ClampFloat(balance, -1, 1) - m_Balance, duration, delay);
    else
        m_Balance = ClampFloat(balance, -1, 1);
}

void CBaseSound::SetSpeed(float speed)
{
    if (!IsKeep(speed))
        m_Speed = ClampFloat(speed, 0, 10);
}

void CBaseSound::SetVolumeValue(float volume)
{
    if (!IsKeep(volume))
        m_Volume = ClampFloat(volume, 0, 100);
}

} // namespace zq::sound
