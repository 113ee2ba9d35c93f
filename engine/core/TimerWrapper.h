#pragma once

#include <cstdint>

namespace zq::core {

class CTimer;

// Holds one timer and owns it: destruction or Reset removes it from the time manager. Copies clone
// the timer into the same group, so objects holding timers can be copied by value. The manager may
// remove the timer first (with its group): the wrapper then holds nothing, and never mistakes a
// later timer made at the same address for its own.
class CTimerWrapper {
public:
    // Holds the timer when the manager holds it, else nothing.
    explicit CTimerWrapper(CTimer* timer = nullptr);
    CTimerWrapper(const CTimerWrapper& other);
    CTimerWrapper& operator=(const CTimerWrapper& other);
    ~CTimerWrapper();

    // Null once the timer is gone.
    CTimer* Get();
    const CTimer* Get() const;
    // Removes the held timer (if any) and holds the new one; resetting to the held timer keeps it.
    void Reset(CTimer* timer = nullptr);

private:
    void Take(CTimer* timer);
    // A clone of the timer beside it, or null when there is none or it is gone.
    static CTimer* CloneOf(const CTimer* timer);

    CTimer* m_Timer = nullptr;
    uint64_t m_Serial = 0;
};

} // namespace zq::core
