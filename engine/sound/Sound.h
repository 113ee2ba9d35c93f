#pragma once

#include "engine/sound/AudioLibrary.h"
#include "engine/sound/BaseSound.h"

#include <cstdint>

namespace zq::sound {

class CSoundType;

// One playing instance of a declared sound: a copy of the type's parameters with a library channel.
// The setters that change what is heard apply at once. Not copyable: the channel is its own.
class CSound : public CBaseSound {
public:
    explicit CSound(CSoundType* type);
    ~CSound() override;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void ChangeVolume(float delta, float duration, float delay) override;
    void SetPriority(int priority) override;
    void SetBalance(float balance, float duration, float delay) override;
    void SetSpeed(float speed) override;

    // Plays from the start with these parameters (-2 keeps each); false without a channel.
    bool Start(float balance, float volume, int priority, int repeatCount, float speed);
    // Nested.
    void Pause();
    void Resume();
    // A fade time stops after that many ms (the sound keeps playing until then); 0 stops now.
    void Stop(float fadeTime);
    // Steps the fades once per frame.
    void Update();
    // When the channel is no longer playing (and not paused): replays while plays are left, else stops.
    void CheckEnd();

    // Sends rate, effective volume and pan to the channel, then checks for the end.
    void ApplyVolume();
    // Volume with ducking, group and global volume applied: a whole number 0 to 100.
    int GetEffectiveVolume() const;

    bool IsPaused() const { return m_PausedCount != 0; }
    double GetLength() const;
    // In ms.
    double GetPosition() const;
    // In seconds.
    bool SetPosition(float seconds);

    CSoundType* GetType() const { return m_Type; }
    AudioHandle GetChannel() const { return m_Channel; }

private:
    void SendAttributes();

    CSoundType* m_Type;
    AudioHandle m_Channel = 0;
    int32_t m_PausedCount = 0;
};

} // namespace zq::sound
