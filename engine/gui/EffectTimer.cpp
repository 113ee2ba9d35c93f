/*
 * Attaches a timer of its own to the group through the time manager and reads it as float
 * milliseconds; Now gives 0 when the wrapper holds no timer.
 */
#include "engine/gui/EffectTimer.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

namespace zq::gui {

CEffectTimer::CEffectTimer(core::CGroupTimer* group)
    : m_Timer(core::CTimeManager::Instance().AttachTimer(group))
{
}

float CEffectTimer::Now() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

} // namespace zq::gui
