#pragma once

#include "engine/core/TimerWrapper.h"
#include "qe/BaseEffect.h"
#include "qe/BaseSceneObject.h"

#include <boost/intrusive_ptr.hpp>

namespace zq::core {
class CGroupTimer;
}

namespace qe {

// Fades a scene object in or out, or holds it opaque, over a duration in milliseconds measured by a
// timer of its own in the given group (the root group for null), which starts at construction.
class CAlphaEffect : public CBaseEffect {
public:
    CAlphaEffect(boost::intrusive_ptr<CBaseSceneObject> target, bool fadeIn, bool hold, float duration,
                 zq::core::CGroupTimer* group);
    ~CAlphaEffect() override;

    // Sets the target's alpha factor for the time reached; past the duration the factor goes back
    // to -1 and the effect is finished.
    bool Update() override;
    const CBaseSceneObject* GetTarget() const override;
    // The factor goes back to -1, so a state whose fade was cut is drawn (or hidden) as its flags say.
    void End() override;

private:
    boost::intrusive_ptr<CBaseSceneObject> m_Target;
    float m_Duration;
    zq::core::CTimerWrapper m_Timer;
    bool m_FadeIn;
    bool m_Hold;
};

} // namespace qe
