/*
 * Fades a scene object through its alpha factor on a timer attached at construction. Each Update
 * reads the elapsed time and sets the factor for that time. Once the time passes the duration,
 * Update resets the factor to -1 and reports the effect finished. End resets it early.
 */
#include "qe/AlphaEffect.h"

#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

namespace qe {

CAlphaEffect::CAlphaEffect(boost::intrusive_ptr<CBaseSceneObject> target, bool fadeIn, bool hold, float duration,
                           zq::core::CGroupTimer* group)
    : m_Target(std::move(target)),
      m_Duration(duration),
      m_Timer(zq::core::CTimeManager::Instance().AttachTimer(group)),
      m_FadeIn(fadeIn),
      m_Hold(hold)
{
}

CAlphaEffect::~CAlphaEffect() = default;

bool CAlphaEffect::Update()
{
    // A timer whose group was removed counts as run out.
    const zq::core::CTimer* timer = m_Timer.Get();
    // With the timer gone, the time is set just past the duration, so the effect ends on this
    // call.
    const float t = timer ? static_cast<float>(timer->GetTime()) : m_Duration + 1.0f;
    // With no target the effect ends at once.
    if (!m_Target)
        return false;
    // Durations of 0.1 ms or less set no interpolated factor; the effect only waits to end.
    if (m_Duration > 0.1f) {
        float factor = 1.0f;
        if (!m_Hold)
            factor = m_FadeIn ? t / m_Duration : 1.0f - t / m_Duration;
        m_Target->SetAlphaFactor(factor);
    }
    if (t > m_Duration) {
        m_Target->SetAlphaFactor(-1.0f);
        return false;
    }
    return true;
}

const CBaseSceneObject* CAlphaEffect::GetTarget() const
{
    return m_Target.get();
}

void CAlphaEffect::End()
{
    if (m_Target)
        m_Target->SetAlphaFactor(-1.0f);
}

} // namespace qe
