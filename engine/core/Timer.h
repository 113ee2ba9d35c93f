#pragma once

#include "engine/misc/TrackedObj.h"

#include <cstdint>

namespace zq::core {

class CGroupTimer;
class CTimeManager;

// A leaf of the time tree: integer milliseconds advanced by its group's step times its own speed
// factor K, standing still while paused (nested). The time manager creates, owns and deletes every
// timer; holders keep them in a CTimerWrapper.
class CTimer : public misc::CTrackedObj {
public:
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Truncated toward zero and kept as a signed 8-bit value (300 gives 44).
    void SetK(float k);
    float GetK() const { return static_cast<float>(m_K); }
    int GetTime() const { return m_Time; }
    void SetTime(int time) { m_Time = time; }
    // The scaled step of the last update.
    int GetFrameDelta() const { return m_Step; }
    // Nested: true adds a pause, false removes one (never below none).
    void Pause(bool pause);
    bool IsPaused() const { return m_PauseCount != 0; }
    int GetPauseCount() const { return m_PauseCount; }
    CGroupTimer* GetGroup() const { return m_Group; }

    // Removes the timer from the time manager; the object is gone afterwards.
    void Destroy();
    // A new timer in the target group (its own group when null) with this one's time, step, pauses
    // and K.
    CTimer* Clone(CGroupTimer* target = nullptr) const;

private:
    friend class CTimeManager;
    friend class CGroupTimer;

    explicit CTimer(CGroupTimer* group) : m_Group(group) {}
    ~CTimer() = default;

    void Update(int32_t step);

    int32_t m_Time = 0;
    int16_t m_Step = 0;
    uint8_t m_PauseCount = 0;
    int8_t m_K = 1;
    CGroupTimer* m_Group;
};

} // namespace zq::core
