#pragma once

#include "engine/core/TimerWrapper.h"
#include "engine/sound/AudioLibrary.h"
#include "engine/sound/BaseSound.h"

#include <string>

namespace zq::sound {

// One declared sound: its library sample (or stream, when at most one may play), its declared
// parameters and its admission rules. The library handle is not freed by the destructor: the
// library releases everything when it is freed.
class CSoundType : public CBaseSound {
public:
    CSoundType();
    CSoundType(const CSoundType&) = default;
    CSoundType& operator=(const CSoundType&) = default;
    ~CSoundType() override = default;

    // Maximum 1 streams the file from memory; otherwise a sample, read now or, on demand, at the
    // first channel request. False (logged) when nothing can be made of the file.
    bool Load(const char* path, int maximum, bool onDemand);
    bool LoadSample(const char* path);
    // A channel to play on, 0 when none: the stream itself, or a channel of the sample.
    AudioHandle GetChannel();
    bool CanStart() const;
    void IncPlaying();
    void DecPlaying();
    void Free();
    void UnloadIfOnDemand();

    // In ms; -1 until loaded.
    double GetLength() const { return m_Length; }
    int GetMaxInstances() const { return m_Maximum; }
    void SetPlayDelay(float ms) { m_MinInterval = ms; }
    float GetPlayDelay() const { return m_MinInterval; }
    AudioHandle GetHandle() const { return m_Handle; }
    int GetPlaying() const { return m_Playing; }

private:
    float Now() const;
    // Base frequency and length from the loaded handle.
    void Measure(uint32_t rate);

    AudioHandle m_Handle = 0;
    std::string m_FilePath; // kept only for on-demand loading
    double m_Length = -1.0;
    int32_t m_Playing = 0;
    int32_t m_Maximum = -1;
    float m_LastStart = 0.0f;
    float m_MinInterval = -1.0f;
    core::CTimerWrapper m_Clock;
};

} // namespace zq::sound
