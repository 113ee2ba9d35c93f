#include "engine/core/TimerWrapper.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

namespace zq::core {

CTimerWrapper::CTimerWrapper(const CTimerWrapper& other) : m_Timer(CloneOf(other.m_Timer))
{
}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& other)
{
    if (this != &other) {
        Reset();
        m_Timer = CloneOf(other.m_Timer);
    }
    return *this;
}

CTimerWrapper::~CTimerWrapper()
{
    Reset();
}

void CTimerWrapper::Reset(CTimer* timer)
{
    if (timer == m_Timer)
        return;
    // Through the manager, not the timer: a timer removed with its group is already gone.
    if (m_Timer)
        CTimeManager::Instance().RemoveTimer(m_Timer);
    m_Timer = timer;
}

CTimer* CTimerWrapper::CloneOf(const CTimer* timer)
{
    if (!timer || !CTimeManager::Instance().HoldsTimer(timer))
        return nullptr;
    return timer->Clone();
}

} // namespace zq::core
