#pragma once

#include "engine/core/GroupTimerWrapper.h"
#include "engine/misc/String.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundType.h"

#include <cstdint>
#include <map>
#include <utility>

namespace zq::core {

class CGroupTimer;
class CSoundsLoader;

// The single entry point to sound. It loads the audio library when made, turns every sound
// declaration into a sound type registered under its id, plays declared sounds by name and hands
// out a handle per playing instance (from 1, never reused in a run; 0 is none). Operations by name
// act on the sound type, so on instances started later; by handle on one instance. Names without a
// sound type and handles without an instance give false, 0 or 0.0 and change nothing. It keeps the
// global volume, one volume per sound group and priority ducking, and steps every instance once per
// frame. Main thread only.
class CAudioManager {
public:
    using Name = String<char, 88>;

    static CAudioManager& Instance();
    // Deletes the manager (stopping every sound and unloading the library); the next Instance
    // starts afresh. For an orderly exit and for tests.
    static void DestroyInstance();

    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // Whether declared samples are read when first played rather than when declared.
    void SetLoadOnDemand(bool onDemand) { m_LoadOnDemand = onDemand; }
    bool IsLoadOnDemand() const { return m_LoadOnDemand; }
    void LoadSoundDeclarations(const CSoundsLoader& sounds);
    // The clock of every fade and admission interval.
    CGroupTimer* GetGroupTimer();
    bool IsAudioAvailable() const { return m_Available; }

    // By name.
    unsigned Play(const Name& name, float balance, float volume, int priority, int repeatCount, float speed);
    unsigned Play(const Name& name, const Name& group, float balance, float volume, int priority, int repeatCount,
                  float speed);
    bool IsSound(const Name& name) const;
    bool Stop(const Name& name, float fadeTime);
    bool SetVolume(const Name& name, float volume, float duration, float delay);
    float GetVolume(const Name& name) const;
    bool ChangeVolume(const Name& name, float delta, float duration, float delay);
    bool SetPriority(const Name& name, int priority);
    int GetPriority(const Name& name) const;
    bool SetRepeatCount(const Name& name, int count);
    int GetRepeatCount(const Name& name) const;
    bool SetBalance(const Name& name, float balance, float duration, float delay);
    float GetBalance(const Name& name) const;
    bool SetSpeed(const Name& name, float speed);
    float GetSpeed(const Name& name) const;
    bool SetPlayDelay(const Name& name, float ms);
    double GetLength(const Name& name) const;

    // By handle.
    bool IsSound(unsigned handle) const;
    bool Pause(unsigned handle, bool pause);
    bool Stop(unsigned handle, float fadeTime);
    bool SetVolume(unsigned handle, float volume, float duration, float delay);
    float GetVolume(unsigned handle) const;
    float GetMaxVolume(unsigned handle) const;
    bool ChangeVolume(unsigned handle, float delta, float duration, float delay);
    bool SetPriority(unsigned handle, int priority);
    int GetPriority(unsigned handle) const;
    bool SetRepeatCount(unsigned handle, int count);
    int GetRepeatCount(unsigned handle) const;
    bool SetBalance(unsigned handle, float balance, float duration, float delay);
    float GetBalance(unsigned handle) const;
    bool SetSpeed(unsigned handle, float speed);
    float GetSpeed(unsigned handle) const;
    double GetLength(unsigned handle) const;
    // In ms.
    double GetPosition(unsigned handle) const;
    // In seconds.
    bool SetPosition(unsigned handle, float position);

    // Every instance, groups, global.
    void PauseAll(bool pause);
    void PauseGroup(const Name& group, bool pause);
    void StopAll(float fadeTime);
    // Cuts the group's sounds after the fade time, without lowering their volume.
    void StopGroup(const Name& group, float fadeTime);
    void SetGroupVolume(const Name& group, float volume);
    // 100 for a group without an entry.
    float GetGroupVolume(const Name& group) const;
    void SetGlobalVolume(float volume);
    float GetGlobalVolume() const { return m_GlobalVolume; }
    // Ducking: while an instance of priority p plays, every instance of a lower priority is changed
    // by p's percent.
    void SetPriorityVolume(int priority, float percent);
    // The summed percents of the higher priorities that are playing.
    float GetPriorityVolume(int priority) const;
    void UnloadAllOnDemandSounds();
    // Discards stopped instances and steps the others; always true.
    bool Update();
    int GetSoundCount() const { return static_cast<int>(m_Sounds.size()); }
    // The live instance of a handle, for inspection; null when there is none.
    const sound::CSound* GetSound(unsigned handle) const { return Find(handle); }
    // Null for a sound type not held here.
    const char* GetSoundTypeName(const sound::CSoundType* type) const;

private:
    CAudioManager();
    ~CAudioManager();

    sound::CSound* Find(unsigned handle);
    const sound::CSound* Find(unsigned handle) const;
    sound::CSoundType* FindType(const Name& name);
    const sound::CSoundType* FindType(const Name& name) const;
    void EnsureGroup(const Name& group);
    void AddPriorityUser(int priority);
    void RemovePriorityUser(int priority);
    void ApplyDucking(int priority);
    void WriteStatistics();

    bool m_Available = false;
    float m_GlobalVolume = 100.0f;
    CGroupTimerWrapper m_GroupTimer;
    std::map<unsigned, sound::CSound> m_Sounds;
    std::map<int, std::pair<int32_t, float>> m_Priorities; // priority -> (users, percent)
    std::map<Name, float> m_Groups;
    int32_t m_LastHandle = 0;
    std::map<Name, sound::CSoundType> m_SoundTypes;
    bool m_LoadOnDemand = true;
    // Sound statistics (debug level 3 and above).
    bool m_StatNoted = false;
    uint32_t m_StatTime = 0;
};

} // namespace zq::core
