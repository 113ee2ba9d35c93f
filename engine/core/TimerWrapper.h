#pragma once

namespace zq::core {

class CTimer;

// Holds one timer and owns it: destruction or Reset removes it from the time manager. Copies clone
// the timer into the same group, so objects holding timers can be copied by value.
class CTimerWrapper {
public:
    explicit CTimerWrapper(CTimer* timer = nullptr) : m_Timer(timer) {}
    CTimerWrapper(const CTimerWrapper& other);
    CTimerWrapper& operator=(const CTimerWrapper& other);
    ~CTimerWrapper();

    CTimer* Get() { return m_Timer; }
    const CTimer* Get() const { return m_Timer; }
    // Removes the held timer (if any) and holds the new one; resetting to the held timer keeps it.
    void Reset(CTimer* timer = nullptr);

private:
    // A clone of the timer beside it, or null when there is none or the manager no longer holds it
    // (its group was removed).
    static CTimer* CloneOf(const CTimer* timer);

    CTimer* m_Timer;
};

} // namespace zq::core
