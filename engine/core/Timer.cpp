/*
 * Hands pause counting, K storage and the time advance to shared rules, and creation and removal
 * to the time manager.
 */
#include "engine/core/Timer.h"

#include "engine/core/TimeManager.h"
#include "engine/core/TimerRules.h"

namespace zq::core {

void CTimer::SetK(float k)
{
    m_K = detail::StoreK(k);
}

void CTimer::Pause(bool pause)
{
    detail::NestPause(m_PauseCount, pause);
}

void CTimer::Destroy()
{
    CTimeManager::Instance().RemoveTimer(this);
}

CTimer* CTimer::Clone(CGroupTimer* target) const
{
    // Attaching through the manager means a target it no longer holds falls back to the root, with
    // a warning.
    CTimer* clone = CTimeManager::Instance().AttachTimer(target ? target : m_Group);
    clone->m_PauseCount = m_PauseCount;
    clone->m_Time = m_Time;
    clone->m_Step = m_Step;
    clone->m_K = m_K;
    return clone;
}

void CTimer::Update(int32_t step)
{
    detail::Advance(m_Time, m_Step, m_PauseCount, m_K, step);
}

} // namespace zq::core
