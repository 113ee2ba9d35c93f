/*
 * Advances the clock only by positive steps, and only while not paused.
 */
#include "engine/platform/video/TheoraTimer.h"

namespace zq::platform::video {

void TheoraTimer::Update(float seconds)
{
    if (!m_Paused && seconds > 0.0f)
        m_Time += seconds;
}

} // namespace zq::platform::video
