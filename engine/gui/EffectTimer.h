#pragma once

#include "engine/core/TimerWrapper.h"

namespace zq::core {
class CGroupTimer;
}

namespace zq::gui {

// The clock of a timed effect: a timer of its own in the given group (the root group for null), so
// that pausing the group pauses the effect.
class CEffectTimer {
public:
    explicit CEffectTimer(core::CGroupTimer* group);

    // The timer's time in milliseconds; 0 once the timer is gone with its group.
    float Now() const;

private:
    core::CTimerWrapper m_Timer;
};

} // namespace zq::gui
