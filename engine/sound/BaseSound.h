#pragma once

#include "engine/misc/String.h"
#include "engine/sound/SoundFade.h"

#include <cstdint>
#include <list>

namespace zq::sound {

// x held within [a, b] (the bounds swapped when b < a).
float ClampFloat(float x, int a, int b);

// The playback parameters shared by a declared sound and its playing instances, with the timed
// changes of volume and balance. -2 given to Start or the setters that say so keeps the value.
class CBaseSound {
public:
    static constexpr int kKeep = -2;

    CBaseSound() = default;
    CBaseSound(const CBaseSound&) = default;
    CBaseSound& operator=(const CBaseSound&) = default;
    virtual ~CBaseSound() = default;

    // Without duration and delay at once; otherwise a fade added to the running ones.
    virtual void ChangeVolume(float delta, float duration, float delay);
    // Replaces the running volume fades by one change to the volume.
    virtual void SetVolume(float volume, float duration, float delay);
    virtual void SetPriority(int priority);
    virtual void SetRepeatCount(int count);
    virtual void SetBalance(float balance, float duration, float delay);
    virtual void SetSpeed(float speed);
    void SetVolumeValue(float volume);

    float GetVolume() const { return m_Volume; }
    int GetPriority() const { return m_Priority; }
    int GetRepeatCount() const { return m_RepeatCount; }
    float GetBalance() const { return m_Balance; }
    float GetSpeed() const { return m_Speed; }
    bool IsStopped() const { return m_Stopped; }
    const String<char, 88>& GetGroupName() const { return m_Group; }
    void SetGroupName(const String<char, 88>& group) { m_Group = group; }
    float GetBaseFrequency() const { return m_BaseFrequency; }

protected:
    bool m_Stopped = false;
    int32_t m_Priority = 0;
    int32_t m_RepeatCount = 1; // plays left including the current one; -1 for ever
    float m_Volume = 100.0f;
    float m_Balance = 0.0f;
    float m_Speed = 1.0f;
    float m_BaseFrequency = 44100.0f;
    std::list<SoundFade> m_VolumeFades;
    SoundFade m_BalanceFade;
    SoundFade m_StopFade;
    String<char, 88> m_Group;
};

} // namespace zq::sound
