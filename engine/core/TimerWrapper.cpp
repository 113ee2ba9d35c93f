/*
 * Keeps one timer pointer together with the serial the time manager gave it, and counts the timer
 * as held only while the manager still holds that pointer with that serial. Take stores a timer
 * only when the manager holds it, and Get checks again on every call, so a timer removed elsewhere
 * reads as null. Copies clone the held timer, while Reset and the destructor remove the held timer
 * from the manager.
 */
#include "engine/core/TimerWrapper.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

namespace zq::core {

CTimerWrapper::CTimerWrapper(CTimer* timer)
{
    Take(timer);
}

CTimerWrapper::CTimerWrapper(const CTimerWrapper& other)
{
    // The copy gets its own clone of the other wrapper's held timer; a wrapper holding nothing
    // copies as empty.
    Take(CloneOf(other.Get()));
}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& other)
{
    if (this != &other) {
        Reset();
        Take(CloneOf(other.Get()));
    }
    return *this;
}

CTimerWrapper::~CTimerWrapper()
{
    Reset();
}

CTimer* CTimerWrapper::Get()
{
    // The serial is checked as well as the pointer, so a pointer whose serial no longer matches
    // reads as null.
    return m_Timer && CTimeManager::Instance().HoldsTimer(m_Timer, m_Serial) ? m_Timer : nullptr;
}

const CTimer* CTimerWrapper::Get() const
{
    return const_cast<CTimerWrapper*>(this)->Get();
}

void CTimerWrapper::Reset(CTimer* timer)
{
    CTimer* held = Get();
    // Resetting to the timer already held returns early; removing it first would hand Take a
    // removed timer.
    if (held && timer == held)
        return;
    // A timer removed with its group is gone already: only a held one is removed.
    if (held)
        CTimeManager::Instance().RemoveTimer(held);
    Take(timer);
}

void CTimerWrapper::Take(CTimer* timer)
{
    // A timer the manager does not hold is stored as null with serial 0.
    const bool held = timer && CTimeManager::Instance().HoldsTimer(timer);
    m_Timer = held ? timer : nullptr;
    m_Serial = held ? timer->GetSerial() : 0;
}

CTimer* CTimerWrapper::CloneOf(const CTimer* timer)
{
    return timer ? timer->Clone() : nullptr;
}

} // namespace zq::core
